#pragma once
// Merges the opaque renderers marked isStatic into one mesh per cell of the ground grid, per layer,
// texture and shadow casting, so a street of props costs a draw or two. Watches its members every
// frame and rebuilds a cell only when something in it moved, changed or left (the road pool moves
// static segments when it recycles them).

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/render/MeshBounds.h"
#include "platform/render/Mesh.h"

namespace kora {

class MeshRenderer;

class StaticBatcher {
public:
    static constexpr float kCellMetres = 32;

    struct CellKey {
        int x = 0, z = 0;
        int layer = 0;
        std::string texture;
        bool castShadows = true;
        bool operator==(const CellKey&) const = default;
        bool operator<(const CellKey& o) const {  // spelled out: not every C++ library orders strings with <=>
            return std::tie(x, z, layer, texture, castShadows) < std::tie(o.x, o.z, o.layer, o.texture, o.castShadows);
        }
    };
    struct Cell {
        CellKey key;
        Mesh mesh;                        // world-space vertices, colours baked in
        MeshBounds bounds;
        std::vector<MeshBounds> memberBounds;  // for lens-flare occlusion
        size_t memberCount = 0;
        bool dirty = true;
    };

    // Brings the cells up to date with these renderers (the static, opaque ones are taken).
    void Update(const std::vector<MeshRenderer*>& renderers);
    void Clear();
    // Cells with at least one member.
    const std::map<CellKey, Cell>& Cells() const { return cells_; }
    bool IsBatched(const MeshRenderer* r) const { return items_.count(r) != 0; }
    // Cells rebuilt by the last Update (for tests and the stats line).
    size_t RebuiltLastUpdate() const { return rebuilt_; }

    static bool Takes(const MeshRenderer& r);

private:
    struct Signature {
        float matrix[12];
        float color[4], emissive[3];
        float gloss, metallic, tilingU, tilingV;
        uint64_t meshId;
        unsigned meshVersion;
        bool receiveShadows;
        bool operator==(const Signature&) const = default;
    };
    struct Item {
        Signature sig;
        CellKey key;
        std::shared_ptr<const Mesh> mesh;
        unsigned seen = 0;
    };
    static Signature SignatureOf(const MeshRenderer& r, const Mesh& mesh);
    void Rebuild(Cell& cell);

    std::unordered_map<const MeshRenderer*, Item> items_;
    std::map<CellKey, Cell> cells_;
    unsigned frame_ = 0;
    size_t rebuilt_ = 0;
};

}  // namespace kora
