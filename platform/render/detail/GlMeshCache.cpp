/*
 * Turns a mesh into GPU buffers the first time it is asked for and hands back the same entry until
 * the mesh's version changes. Callers use Get, bind the entry's vertex array, then call
 * BindInstances to aim the per-instance attributes at their slice of a shared buffer. Each Get
 * stamps the entry with the frame number, and Sweep goes by that stamp to drop old ones.
 */
#include "platform/render/detail/GlMeshCache.h"

#include "platform/render/FramePlan.h"
#include "platform/render/Mesh.h"
#include "platform/render/detail/GlApi.h"

#include <cstddef>

namespace kora::detail {

namespace {
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }
}  // namespace

GlMeshCache::~GlMeshCache() { Clear(); }

// Deleting needs GL functions, so without a loaded GL this leaves the entry as it is.
void GlMeshCache::Free(Entry& e) {
    if (!gl::Loaded()) return;
    if (e.vao) gl::DeleteVertexArrays(1, &e.vao);
    if (e.vbo) gl::DeleteBuffers(1, &e.vbo);
    if (e.ibo) gl::DeleteBuffers(1, &e.ibo);
    e = {};
}

const GlMeshCache::Entry& GlMeshCache::Get(const Mesh& mesh, uint64_t frame) {
    Entry& e = entries_[mesh.Id()];
    e.lastUsedFrame = frame;
    // A non-zero vao means the GL objects exist. A changed version keeps those objects and only
    // refills them.
    if (e.vao && e.version == mesh.Version()) return e;
    if (!e.vao) {
        gl::GenVertexArrays(1, &e.vao);
        gl::GenBuffers(1, &e.vbo);
        gl::GenBuffers(1, &e.ibo);
    }
    gl::BindVertexArray(e.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, e.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                   mesh.vertices.data(), GL_STATIC_DRAW);
    // The vertex array remembers this index buffer binding, so it must be made while e.vao is
    // bound.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                   mesh.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, normal)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, u)));
    gl::EnableVertexAttribArray(3);
    // GL_TRUE scales bytes to 0..1, so 255 reaches the shader as 1.0.
    gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(MeshVertex, color)));
    gl::EnableVertexAttribArray(4);
    gl::VertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(MeshVertex, emissive)));
    gl::EnableVertexAttribArray(5);
    gl::VertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(MeshVertex, surface)));
    for (GLuint loc = 6; loc <= 14; ++loc) {
        gl::EnableVertexAttribArray(loc);
        // Divisor 1 advances these attributes once per instance instead of once per vertex.
        gl::VertexAttribDivisor(loc, 1);
    }
    gl::BindVertexArray(0);
    e.indexCount = static_cast<int>(mesh.indices.size());
    e.version = mesh.Version();
    return e;
}

// Repoints the attributes for each draw, because the instanced draw call used has no
// first-instance argument. The vertex array to change must already be bound.
void GlMeshCache::BindInstances(unsigned instanceBuffer, size_t offset) {
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = sizeof(InstanceData);
    gl::VertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, Offset(offset + offsetof(InstanceData, row0)));
    gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, Offset(offset + offsetof(InstanceData, row1)));
    gl::VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, Offset(offset + offsetof(InstanceData, row2)));
    gl::VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, Offset(offset + offsetof(InstanceData, color)));
    gl::VertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, Offset(offset + offsetof(InstanceData, emissive)));
    gl::VertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, Offset(offset + offsetof(InstanceData, surface)));
    // The integer form keeps these bytes as whole numbers; eight of them are split over two
    // attributes.
    gl::VertexAttribIPointer(12, 4, GL_UNSIGNED_BYTE, stride, Offset(offset + offsetof(InstanceData, lights)));
    gl::VertexAttribIPointer(13, 4, GL_UNSIGNED_BYTE, stride, Offset(offset + offsetof(InstanceData, lights) + 4));
    gl::VertexAttribPointer(14, 4, GL_FLOAT, GL_FALSE, stride, Offset(offset + offsetof(InstanceData, lightmap)));
}

void GlMeshCache::Sweep(uint64_t frame, uint64_t maxAge) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With the default age of 240, an entry last used at frame 100 survives a sweep at 300 and
        // goes at 360. The subtraction is unsigned, so frame must not run backwards.
        if (frame - it->second.lastUsedFrame > maxAge) {
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlMeshCache::Clear() {
    for (auto& [id, e] : entries_) Free(e);
    entries_.clear();
}

}  // namespace kora::detail
