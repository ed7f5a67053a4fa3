/*
 * Keeps merged world-space meshes in step with the static renderers by comparing a snapshot of
 * each with the one from the last pass. Update assigns renderers to cells and marks the cells
 * whose members differ, then drops renderers it did not meet, and rebuilds marked cells last, when
 * the keys are final. Rebuild reads the snapshots in items_, not the live renderers, and writes
 * the result into cells_.
 */
#include "platform/render/StaticBatcher.h"

#include <cmath>
#include <cstring>

#include "platform/core/SceneObject.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

namespace kora {

// Blended surfaces need drawing in depth order, which a merged mesh with its fixed index order
// cannot give.
bool StaticBatcher::Takes(const MeshRenderer& r) { return r.isStatic && !r.transparent; }

// Holds what Rebuild bakes into the vertices. A new baked property must be added here too, or
// changing it would leave the cell stale. Layer, texture and castShadows are compared through the
// cell key instead.
StaticBatcher::Signature StaticBatcher::SignatureOf(const MeshRenderer& r, const Mesh& mesh) {
    Signature s{};
    Matrix4 m = r.GetTransform().LocalToWorld();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) s.matrix[row * 4 + col] = m.At(row, col);
    s.color[0] = r.color.r, s.color[1] = r.color.g, s.color[2] = r.color.b, s.color[3] = r.color.a;
    s.emissive[0] = r.emissiveColor.r, s.emissive[1] = r.emissiveColor.g, s.emissive[2] = r.emissiveColor.b;
    s.gloss = r.gloss, s.metallic = r.metallic, s.tilingU = r.tilingU, s.tilingV = r.tilingV;
    s.meshId = mesh.Id();
    s.meshVersion = mesh.Version();
    s.receiveShadows = r.receiveShadows;
    return s;
}

void StaticBatcher::Update(const std::vector<MeshRenderer*>& renderers) {
    ++frame_;
    rebuilt_ = 0;
    auto markDirty = [&](const CellKey& k) {
        auto it = cells_.find(k);
        if (it != cells_.end()) it->second.dirty = true;
    };
    for (MeshRenderer* r : renderers) {
        // Renderers skipped here, or below for want of a mesh, get no new seen mark, so the sweep
        // after this loop drops them from their old cell.
        if (!Takes(*r)) continue;
        std::shared_ptr<const Mesh> mesh = r->ResolvedMeshShared();
        if (!mesh) continue;
        Signature sig = SignatureOf(*r, *mesh);
        Vector3 c = mesh->GetBounds().Transformed(r->GetTransform().LocalToWorld()).Center();
        // The centre of the bounds decides the cell, so a mesh may reach past its edges. floor
        // keeps cells equally wide across zero: x = -5 gives -1 and x = 70 gives 2, where a plain
        // cast would put -5 into cell 0.
        CellKey key{static_cast<int>(std::floor(c.x / kCellMetres)), static_cast<int>(std::floor(c.z / kCellMetres)),
                    r->Owner().layer, r->texture, r->castShadows};
        auto it = items_.find(r);
        if (it == items_.end()) {
            items_.emplace(r, Item{sig, key, mesh, frame_});
            Cell& cell = cells_[key];
            cell.key = key;
            cell.dirty = true;
        } else {
            Item& item = it->second;
            item.seen = frame_;
            if (!(item.sig == sig) || !(item.key == key) || item.mesh != mesh) {
                // Must come before item.key is overwritten; afterwards nothing would tell which
                // cell still holds the old geometry.
                markDirty(item.key);
                item.sig = sig;
                item.key = key;
                item.mesh = mesh;
                Cell& cell = cells_[key];
                cell.key = key;
                cell.dirty = true;
            }
        }
    }
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->second.seen != frame_) {
            markDirty(it->second.key);
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (it->second.dirty) {
            Rebuild(it->second);
            ++rebuilt_;
        }
        // A cell whose last member left was marked dirty, so its count has just been recomputed to
        // zero.
        if (it->second.memberCount == 0)
            it = cells_.erase(it);
        else
            ++it;
    }
}

void StaticBatcher::Rebuild(Cell& cell) {
    cell.dirty = false;
    cell.mesh = Mesh();  // a new id: the GPU copy of the old one ages out
    cell.memberBounds.clear();
    cell.memberCount = 0;
    Mesh& out = cell.mesh;
    for (const auto& [renderer, item] : items_) {
        if (!(item.key == cell.key)) continue;
        const Mesh& src = *item.mesh;
        const Signature& s = item.sig;
        Matrix4 m;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) m.At(row, col) = s.matrix[row * 4 + col];
        // Taken before the vertices are appended: after a first member with 24 vertices, the next
        // one's index 0 becomes 24.
        auto base = static_cast<uint32_t>(out.vertices.size());
        Color tint{s.color[0], s.color[1], s.color[2], s.color[3]};
        uint32_t surface = Mesh::PackColor({s.gloss, s.metallic, s.receiveShadows ? 1.0f : 0.0f, 0});
        for (const MeshVertex& v : src.vertices) {
            MeshVertex w = v;
            w.position = m.MultiplyPoint(v.position);
            w.normal = TransformNormal(m, v.normal);
            w.u = v.u * s.tilingU, w.v = v.v * s.tilingV;
            Color vc = Mesh::UnpackColor(v.color);
            // Tint multiplies and emission adds per vertex, so renderers of different colours can
            // share one draw.
            w.color = Mesh::PackColor({vc.r * tint.r, vc.g * tint.g, vc.b * tint.b, vc.a * tint.a});
            Color ve = Mesh::UnpackColor(v.emissive);
            w.emissive = Mesh::PackColor({ve.r + s.emissive[0], ve.g + s.emissive[1], ve.b + s.emissive[2], 1});
            // The renderer's gloss and metallic win over the vertex's unless the mesh painted more.
            Color vs = Mesh::UnpackColor(v.surface);
            Color rs = Mesh::UnpackColor(surface);
            w.surface = Mesh::PackColor({std::max(vs.r, rs.r), std::max(vs.g, rs.g), rs.b, 0});
            out.vertices.push_back(w);
        }
        for (uint32_t i : src.indices) out.indices.push_back(base + i);
        MeshBounds b = src.GetBounds().Transformed(m);
        cell.memberBounds.push_back(b);
        ++cell.memberCount;
    }
    out.RecalculateBounds();
    cell.bounds = out.GetBounds();
}

// The next Update meets its renderers as new and builds their cells from scratch.
void StaticBatcher::Clear() {
    items_.clear();
    cells_.clear();
}

}  // namespace kora
