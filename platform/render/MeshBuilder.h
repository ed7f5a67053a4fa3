#pragma once
// Builds one mesh out of parts: how content code makes toy cars, roads, pickups and props. Every
// part takes the current paint (colour, emissive, gloss, metallic) and the current frame (SetFrame)
// on top of its own placement. Register the result with MeshLibrary under a name scene files use:
//
//   MeshBuilder b;
//   b.Paint(Color::Hex(0xE53935)).Gloss(0.8f);
//   b.AddBevelBox({0, 0.45f, 0}, {1.2f, 0.5f, 2.2f}, 0.12f);            // body
//   b.Paint(Color::Hex(0xFFF59D)).Emissive(Color::Hex(0xFFF59D));
//   b.AddBox({0.4f, 0.5f, 1.1f}, {0.25f, 0.12f, 0.04f});                // headlight
//   b.Paint(Color::White()).Emissive(Color::Black());
//   b.AddWheel({0.65f, 0.3f, 0.7f}, 0.3f, 0.25f);
//   MeshLibrary::Register("ToyCarRed", b.Build());
//
// Triangles are counter-clockwise seen from their front. Positions in metres.

#include <vector>

#include "platform/render/Mesh.h"

namespace kora {

class MeshBuilder {
public:
    // --- paint applied to the parts added next ---
    MeshBuilder& Paint(Color color);
    MeshBuilder& Emissive(Color color);  // black: none
    MeshBuilder& Gloss(float gloss01);   // 0 matte .. 1 shiny plastic
    MeshBuilder& Metallic(float metallic01);
    // A placement applied to the parts added next (identity by default), e.g. one per car part.
    MeshBuilder& SetFrame(Vector3 position, Quaternion rotation = {}, Vector3 scale = Vector3::One());
    MeshBuilder& SetFrameMatrix(const Matrix4& frame);
    MeshBuilder& ResetFrame() { return SetFrameMatrix(Matrix4{}); }

    // --- parts; sizes in metres, centred on `center` ---
    void AddBox(Vector3 center, Vector3 size, Quaternion rotation = {});
    void AddBevelBox(Vector3 center, Vector3 size, float bevel, Quaternion rotation = {});
    void AddCylinder(Vector3 center, float radius, float height, Quaternion rotation = {}, int segments = 20);  // axis Y
    void AddSphere(Vector3 center, float radius, int segments = 20, int rings = 12);
    void AddPlane(Vector3 center, float sizeX, float sizeZ, int divisions = 1);  // facing up
    void AddRamp(Vector3 center, Vector3 size, Quaternion rotation = {});  // rises toward +Z
    // A wheel with its axle along X; the tyre stays dark, the hub takes the paint.
    void AddWheel(Vector3 center, float radius, float width, Quaternion rotation = {}, int segments = 20);
    // Any mesh (a primitive or one built before), placed by `transform`; its vertex colours are
    // multiplied by the paint.
    void AddMesh(const Mesh& mesh, const Matrix4& transform);

    // --- raw geometry, in the current frame ---
    uint32_t AddVertex(Vector3 position, Vector3 normal, float u = 0, float v = 0);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // A flat quad a, b, c, d (counter-clockwise from the front) with UVs (0,0) (1,0) (1,1) (0,1)
    // scaled by uvScale.
    void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float uScale = 1, float vScale = 1);
    // A ribbon between matching left and right edge points (a road, a kerb, a rail): faces up when
    // the points run forward with left on the left. V grows by 1 every vMetres along the centre line.
    void AddStrip(const std::vector<Vector3>& left, const std::vector<Vector3>& right, float vMetres = 1);

    size_t VertexCount() const { return mesh_.vertices.size(); }
    // The mesh so far (bounds computed); the builder is left empty for the next one.
    Mesh Build();

private:
    MeshVertex Painted(Vector3 position, Vector3 normal, float u, float v) const;
    Mesh mesh_;
    Matrix4 frame_;
    Color paint_ = Color::White();
    Color emissive_ = Color::Black();
    float gloss_ = 0.5f;
    float metallic_ = 0;
};

// Normal of a transformed surface: the cofactor of the 3x3 part keeps it perpendicular under
// non-uniform scale.
Vector3 TransformNormal(const Matrix4& m, Vector3 n);

}  // namespace kora
