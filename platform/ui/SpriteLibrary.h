#pragma once
// Sprites by name for Image: the procedural ones (SpriteGenerator), packed once into one atlas
// texture so a whole HUD draws in few batches, and picture files <contentDir>/sprites/NAME.png
// loaded on first use. An unknown name logs one line and draws as a plain rectangle.

#include <cstddef>  // size_t, which DrawList2D.h uses without including
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/render/DrawList2D.h"

namespace kora {

struct Sprite {
    std::string name;
    TextureId texture;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // v0 is the top edge
    int width = 1, height = 1;              // pixels
    float borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;  // pixels kept unstretched
    // Every texel outside the four corners is opaque white (a rounded panel): the middle and the
    // edges of a sliced draw are then plain colour, which a software rasteriser fills for about
    // half the cost of sampling the atlas, with the same result.
    bool plainBetweenCorners = false;
    bool HasBorder() const { return borderLeft > 0 || borderTop > 0 || borderRight > 0 || borderBottom > 0; }
};

class SpriteLibrary {
public:
    static SpriteLibrary& Get();

    // nullptr for "" (a plain rectangle) and for names that are neither procedural nor a file.
    const Sprite* Find(std::string_view name);
    void UseContentDir(const std::string& contentDir) { contentDir_ = contentDir; }
    TextureId AtlasTexture();  // builds the atlas if needed

private:
    SpriteLibrary() = default;
    void BuildAtlas();
    const Sprite* LoadFile(const std::string& name);

    bool built_ = false;
    TextureId atlas_;
    std::string contentDir_;
    std::map<std::string, Sprite, std::less<>> sprites_;
    std::set<std::string, std::less<>> missing_;
};

}  // namespace kora
