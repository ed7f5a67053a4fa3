#pragma once
// The baked lightmaps of the scene it belongs to: a renderer's `lightmapIndex` counts into this list.
// The lightmap baker creates it (on an object named "Lightmaps") the first time it bakes in a scene,
// so the maps go with the scene; a renderer whose index has no map here is lit the ordinary way.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/DrawList2D.h"

namespace kora {

class BakedLightmaps final : public Component {
public:
    struct Map {
        uint64_t key = 0;          // the baked content's key: the same content reuses its map
        int width = 0, height = 0;
        TextureId texture;         // RGB lamp light (square-root encoded, 0..kLightmapRange), A the sun's share
        std::vector<std::array<float, 4>> cells;  // per renderer of the baked tree, in tree order: its scale and offset
    };

    static void Fields(FieldVisitor&, BakedLightmaps&) {}

    // The scene's set (created on first use when `create`), or nullptr.
    static BakedLightmaps* Of(World& world, bool create);
    // Index of the map with `key`, or -1.
    int Find(uint64_t key) const;
    // Adds a map (the pixels are copied to a texture) and returns its index.
    int Add(uint64_t key, int width, int height, const std::vector<uint8_t>& rgba,
            std::vector<std::array<float, 4>> cells);
    const std::vector<Map>& Maps() const { return maps_; }

    ~BakedLightmaps() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    std::vector<Map> maps_;
};

constexpr float kLightmapRange = 4.0f;  // linear light a lightmap texel can hold

}  // namespace kora
