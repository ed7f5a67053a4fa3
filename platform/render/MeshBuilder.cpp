/*
 * Assembles one mesh by appending painted, transformed copies of parts to a growing vertex and
 * index list. The paint and frame setters only store state that later calls read, so they must
 * come before the part they should affect. The solid shapes turn their sizes into a matrix and go
 * through AddMesh, while quads and strips work out their own normals and go through AddVertex and
 * AddTriangle. Build hands the mesh over and starts a new one, but paint and frame carry on.
 */
#include "platform/render/MeshBuilder.h"

#include <cmath>

#include "platform/render/Primitives.h"

namespace kora {

// The cofactor matrix is the inverse transpose times the determinant, so nothing is divided and a
// surface flattened along its normal still gets a direction. With scale (2, 1, 1), the normal (1,
// 1, 0) becomes (1, 2, 0) before normalising, leaning away from the stretched axis.
Vector3 TransformNormal(const Matrix4& m, Vector3 n) {
    Vector3 a{m.At(0, 0), m.At(1, 0), m.At(2, 0)};
    Vector3 b{m.At(0, 1), m.At(1, 1), m.At(2, 1)};
    Vector3 c{m.At(0, 2), m.At(1, 2), m.At(2, 2)};
    Vector3 bc = Vector3::Cross(b, c), ca = Vector3::Cross(c, a), ab = Vector3::Cross(a, b);
    float det = Vector3::Dot(a, bc);
    // Cofactor matrix rows are bc, ca, ab as columns: n' = bc*n.x + ca*n.y + ab*n.z.
    Vector3 r = bc * n.x + ca * n.y + ab * n.z;
    // A mirroring matrix has a negative determinant, which leaves the cofactor result pointing to
    // the wrong side; the flip undoes that.
    if (det < 0) r = -r;
    return r.Normalized();
}

MeshBuilder& MeshBuilder::Paint(Color c) { paint_ = c; return *this; }
MeshBuilder& MeshBuilder::Emissive(Color c) { emissive_ = c; return *this; }
MeshBuilder& MeshBuilder::Gloss(float g) { gloss_ = Mathf::Clamp01(g); return *this; }
MeshBuilder& MeshBuilder::Metallic(float m) { metallic_ = Mathf::Clamp01(m); return *this; }
MeshBuilder& MeshBuilder::SetFrame(Vector3 p, Quaternion r, Vector3 s) { return SetFrameMatrix(Matrix4::TRS(p, r, s)); }
MeshBuilder& MeshBuilder::SetFrameMatrix(const Matrix4& frame) { frame_ = frame; return *this; }

MeshVertex MeshBuilder::Painted(Vector3 position, Vector3 normal, float u, float v) const {
    MeshVertex out;
    out.position = frame_.MultiplyPoint(position);
    out.normal = TransformNormal(frame_, normal);
    out.u = u, out.v = v;
    out.color = Mesh::PackColor(paint_);
    out.emissive = Mesh::PackColor({emissive_.r, emissive_.g, emissive_.b, 1});
    out.surface = Mesh::PackColor({gloss_, metallic_, 1, 0});
    return out;
}

void MeshBuilder::AddMesh(const Mesh& mesh, const Matrix4& transform) {
    Matrix4 m = frame_ * transform;
    auto base = static_cast<uint32_t>(mesh_.vertices.size());
    for (const MeshVertex& src : mesh.vertices) {
        // Painted supplies the UVs and the current gloss and metallic. Position, normal, colour
        // and glow are replaced below, so the source's own surface values are not kept.
        MeshVertex v = Painted({}, {0, 1, 0}, src.u, src.v);
        v.position = m.MultiplyPoint(src.position);
        v.normal = TransformNormal(m, src.normal);
        Color vc = Mesh::UnpackColor(src.color);
        v.color = Mesh::PackColor({vc.r * paint_.r, vc.g * paint_.g, vc.b * paint_.b, vc.a * paint_.a});
        // The source's own glow survives (a prebuilt lamp), on top of the paint's.
        Color se = Mesh::UnpackColor(src.emissive);
        v.emissive = Mesh::PackColor({se.r + emissive_.r, se.g + emissive_.g, se.b + emissive_.b, 1});
        mesh_.vertices.push_back(v);
    }
    // Source indices count from 0 and must be shifted past the vertices already here: with 24
    // present, index 2 becomes 26.
    for (uint32_t i : mesh.indices) mesh_.indices.push_back(base + i);
}

void MeshBuilder::AddBox(Vector3 center, Vector3 size, Quaternion rotation) {
    static const Mesh unit = Primitives::Box();
    AddMesh(unit, Matrix4::TRS(center, rotation, size));
}

// Built at its final size and placed with scale one, because scaling a unit shape to uneven sizes
// would distort the bevel.
void MeshBuilder::AddBevelBox(Vector3 center, Vector3 size, float bevel, Quaternion rotation) {
    AddMesh(Primitives::BevelBox(size, bevel), Matrix4::TRS(center, rotation, Vector3::One()));
}

void MeshBuilder::AddCylinder(Vector3 center, float radius, float height, Quaternion rotation, int segments) {
    AddMesh(Primitives::Cylinder(segments), Matrix4::TRS(center, rotation, {radius * 2, height, radius * 2}));
}

void MeshBuilder::AddSphere(Vector3 center, float radius, int segments, int rings) {
    AddMesh(Primitives::Sphere(segments, rings), Matrix4::TRS(center, {}, Vector3::One() * (radius * 2)));
}

void MeshBuilder::AddPlane(Vector3 center, float sizeX, float sizeZ, int divisions) {
    AddMesh(Primitives::Plane(divisions), Matrix4::TRS(center, {}, {sizeX, 1, sizeZ}));
}

void MeshBuilder::AddRamp(Vector3 center, Vector3 size, Quaternion rotation) {
    static const Mesh unit = Primitives::Ramp();
    AddMesh(unit, Matrix4::TRS(center, rotation, size));
}

// The axle is X, so width scales X and the diameter scales Y and Z: radius 0.3 and width 0.25 give
// (0.25, 0.6, 0.6).
void MeshBuilder::AddWheel(Vector3 center, float radius, float width, Quaternion rotation, int segments) {
    AddMesh(Primitives::Wheel(segments), Matrix4::TRS(center, rotation, {width, radius * 2, radius * 2}));
}

uint32_t MeshBuilder::AddVertex(Vector3 position, Vector3 normal, float u, float v) {
    mesh_.vertices.push_back(Painted(position, normal, u, v));
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) { mesh_.indices.insert(mesh_.indices.end(), {a, b, c}); }

// The normal comes from a, b and c alone, so d should lie in their plane.
void MeshBuilder::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float uScale, float vScale) {
    Vector3 n = Vector3::Cross(c - a, b - a).Normalized();
    uint32_t i0 = AddVertex(a, n, 0, 0), i1 = AddVertex(b, n, uScale, 0);
    uint32_t i2 = AddVertex(c, n, uScale, vScale), i3 = AddVertex(d, n, 0, vScale);
    AddTriangle(i0, i1, i2);
    AddTriangle(i0, i2, i3);
}

void MeshBuilder::AddStrip(const std::vector<Vector3>& left, const std::vector<Vector3>& right, float vMetres) {
    size_t n = std::min(left.size(), right.size());
    if (n < 2) return;
    if (vMetres <= 0) vMetres = 1;
    float v = 0;
    uint32_t prevL = 0, prevR = 0;
    for (size_t i = 0; i < n; ++i) {
        // V follows the centre line: midpoints 3 m apart with vMetres 2 advance it by 1.5.
        if (i > 0) v += Vector3::Distance((left[i] + right[i]) * 0.5f, (left[i - 1] + right[i - 1]) * 0.5f) / vMetres;
        // Up is across (left to right) crossed with forward along the strip.
        Vector3 fwd = (i + 1 < n) ? (left[i + 1] + right[i + 1]) - (left[i] + right[i])
                                  : (left[i] + right[i]) - (left[i - 1] + right[i - 1]);
        Vector3 n0 = Vector3::Cross(fwd, right[i] - left[i]).Normalized();
        uint32_t l = AddVertex(left[i], n0, 0, v), r = AddVertex(right[i], n0, 1, v);
        if (i > 0) {
            AddTriangle(prevL, r, l);
            AddTriangle(prevL, prevR, r);
        }
        prevL = l, prevR = r;
    }
}

Mesh MeshBuilder::Build() {
    Mesh out = std::move(mesh_);
    // A moved-from mesh has no guaranteed contents, so a fresh one is assigned and new indices
    // start at 0 again.
    mesh_ = Mesh();
    out.RecalculateBounds();
    out.MarkChanged();
    return out;
}

}  // namespace kora
