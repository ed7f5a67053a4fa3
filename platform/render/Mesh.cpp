/*
 * Keeps a mesh's identity, version and derived data in step with its vertex and index lists.
 * Neither recalculation raises the version, so after editing geometry or normals the caller must
 * also call MarkChanged for GPU copies to refresh.
 */
#include "platform/render/Mesh.h"

#include <atomic>

namespace kora {

namespace {
std::atomic<uint64_t> gNextMeshId{1};
}

Mesh::Mesh() : id_(gNextMeshId++) {}
// A copy is a different mesh to the GPU cache.
Mesh::Mesh(const Mesh& o) : vertices(o.vertices), indices(o.indices), id_(gNextMeshId++), bounds_(o.bounds_) {}
// Keeps this mesh's own id and raises its version instead, so the id stays unique while its
// contents change.
Mesh& Mesh::operator=(const Mesh& o) {
    vertices = o.vertices;
    indices = o.indices;
    bounds_ = o.bounds_;
    MarkChanged();
    return *this;
}

void Mesh::MarkChanged() { ++version_; }

void Mesh::RecalculateBounds() {
    bounds_ = MeshBounds{};
    for (const auto& v : vertices) bounds_.Encapsulate(v.position);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> acc(vertices.size());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A triangle with an index out of range is skipped, so it cannot write outside the sums.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left-handed, counter-clockwise from the front seen with Y up: (c-a) x (b-a) points out.
        Vector3 n = Vector3::Cross(vertices[c].position - vertices[a].position,
                                   vertices[b].position - vertices[a].position);
        // The cross product is left unnormalized: its length is twice the triangle's area, which
        // gives larger faces more weight.
        acc[a] += n, acc[b] += n, acc[c] += n;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vector3 n = acc[i].Normalized();
        // A zero sum, as for a vertex in no triangle, leaves the old normal.
        if (n.SqrMagnitude() > 0) vertices[i].normal = n;
    }
}

bool Mesh::IsValid() const {
    if (indices.size() % 3 != 0) return false;
    for (uint32_t i : indices)
        if (i >= vertices.size()) return false;
    return true;
}

uint32_t Mesh::PackColor(Color c) {
    // Adding 0.5 rounds to nearest: 0.5 becomes 127.5, then 128.
    auto b = [](float f) { return static_cast<uint32_t>(Mathf::Clamp01(f) * 255.0f + 0.5f); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

Color Mesh::UnpackColor(uint32_t v) {
    return {(v & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 24) & 255) / 255.0f};
}

}  // namespace kora
