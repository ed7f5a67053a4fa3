#pragma once
// Textures drawn by code, so the toy world needs no image files: "Checker", "Asphalt", "Grass",
// "RoadLines" (u across the road, v along it), "Kerb", "Dirt", "Bricks", plus the sprite atlas the
// particles, blob shadows and lens flares use. All tile seamlessly; RGBA8, rows top to bottom.

#include <cstdint>
#include <string_view>
#include <vector>

namespace kora::detail {

struct TextureImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// False for a name that is not procedural.
bool MakeProceduralTexture(std::string_view name, TextureImage& out);
bool IsProceduralTexture(std::string_view name);
// 512 x 256, 128 px cells in rows of four: soft disc, square, spark, ring, ground blob (white, shape
// in alpha; see SpriteShape).
TextureImage MakeSpriteAtlas();

}  // namespace kora::detail
