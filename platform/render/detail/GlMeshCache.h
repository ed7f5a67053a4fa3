#pragma once
// GPU copies of meshes: one vertex array per mesh (its vertices, indices, and the instance
// attributes read from the frame's instance buffer). Refreshed when a mesh's version changes;
// copies unused for a while are freed (merged static cells are replaced often when the road moves).

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace kora {
class Mesh;
}

namespace kora::detail {

class GlMeshCache {
public:
    struct Entry {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        unsigned version = 0;
        uint64_t lastUsedFrame = 0;
    };
    ~GlMeshCache();
    // The mesh's arrays, uploaded now if new or changed. Attributes 6..13 are enabled per instance
    // but point nowhere until BindInstances.
    const Entry& Get(const Mesh& mesh, uint64_t frame);
    // Points the instance attributes of the bound vertex array at `byteOffset` of `instanceBuffer`.
    static void BindInstances(unsigned instanceBuffer, size_t byteOffset);
    // Frees copies unused for `maxAgeFrames`.
    void Sweep(uint64_t frame, uint64_t maxAgeFrames = 240);
    void Clear();
    size_t Size() const { return entries_.size(); }

private:
    static void Free(Entry& e);
    std::unordered_map<uint64_t, Entry> entries_;
};

}  // namespace kora::detail
