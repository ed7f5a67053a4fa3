#pragma once
// Triangle geometry on the CPU: what primitives, the mesh builder, the static batcher and the GPU
// upload share. Positions in metres in the mesh's own space; colours are sRGB bytes.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshBounds.h"

namespace kora {

struct MeshVertex {
    Vector3 position;
    Vector3 normal{0, 1, 0};
    float u = 0, v = 0;
    uint32_t color = 0xFFFFFFFFu;     // 0xAABBGGRR, multiplied with the renderer's colour
    uint32_t emissive = 0xFF000000u;  // 0x??BBGGRR, added to the lit result
    uint32_t surface = 0;             // bytes: gloss, metallic, receives shadows (255 yes, 0 no: static bakes), unused
};

class Mesh {
public:
    Mesh();
    Mesh(const Mesh& o);
    Mesh& operator=(const Mesh& o);
    Mesh(Mesh&&) noexcept = default;
    Mesh& operator=(Mesh&&) noexcept = default;

    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangle list, counter-clockwise seen from the front

    // Unique per mesh object; Version grows with every MarkChanged so GPU copies refresh.
    uint64_t Id() const { return id_; }
    unsigned Version() const { return version_; }
    void MarkChanged();

    const MeshBounds& GetBounds() const { return bounds_; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted); vertices shared by faces average them.
    void RecalculateNormals();
    size_t TriangleCount() const { return indices.size() / 3; }
    // False when an index points past the vertices or the index count is not a multiple of 3.
    bool IsValid() const;

    static uint32_t PackColor(Color c);  // clamps to 0..1
    static Color UnpackColor(uint32_t rgba);

private:
    uint64_t id_;
    unsigned version_ = 1;
    MeshBounds bounds_;
};

}  // namespace kora
