/*
 * Resolves sprite names to texture areas from two sources that share one map. The first lookup
 * packs the generated sprites into an atlas; a name not found there is tried as a PNG file and
 * gets its own texture. Generated sprites are looked up first, so they win over a file of the same
 * name. Failures are remembered as well. No lock guards this state, so calls that may build or
 * load must not overlap.
 */
#include "platform/ui/SpriteLibrary.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/SpriteGenerator.h"

namespace kora {
namespace {
constexpr int kAtlasSize = 1024;
constexpr int kGutter = 2;  // edge pixels repeated around each sprite so filtering never reaches a neighbour
// Bounds the encoded file and keeps its size within the int that stb takes. The side limit below
// bounds the decoded picture: 4096 x 4096 x 4 bytes is 64 MiB.
constexpr size_t kMaxPictureBytes = 16u << 20;
constexpr int kMaxPictureSide = 4096;

// Skips the four corner rectangles and requires 255 in all four channels everywhere else. For a
// 64x64 picture with borders of 20, columns and rows 0-19 and 44-63 form the corners. Shadow fails
// because its colour is black.
bool PlainBetweenCorners(const SpriteGenerator::Image& img) {
    for (int y = 0; y < img.height; ++y) {
        const bool cornerRow = y < img.borderTop || y >= img.height - img.borderBottom;
        for (int x = 0; x < img.width; ++x) {
            if (cornerRow && (x < img.borderLeft || x >= img.width - img.borderRight)) continue;
            const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            if (p[0] != 255 || p[1] != 255 || p[2] != 255 || p[3] != 255) return false;
        }
    }
    return true;
}
}  // namespace

SpriteLibrary& SpriteLibrary::Get() {
    static SpriteLibrary library;
    return library;
}

TextureId SpriteLibrary::AtlasTexture() {
    if (!built_) BuildAtlas();
    return atlas_;
}

void SpriteLibrary::BuildAtlas() {
    built_ = true;
    std::vector<uint8_t> pixels(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
    // Sprites fill shelves from left to right, and a shelf is as tall as its tallest sprite. A
    // 128-pixel sprite takes 132 with its gutters, so seven fit across 1024.
    int shelfX = 0, shelfY = 0, shelfH = 0;
    std::vector<std::pair<Sprite, SpriteGenerator::Image>> placed;
    for (SpriteGenerator::Image& img : SpriteGenerator::All()) {
        int w = img.width + 2 * kGutter, h = img.height + 2 * kGutter;
        if (shelfX + w > kAtlasSize) {
            shelfY += shelfH;
            shelfX = 0;
            shelfH = 0;
        }
        if (shelfY + h > kAtlasSize) {
            Logf("Sprite atlas full; sprite %s left out", img.name.c_str());
            // The shelf position is left as it was, so a later, shorter sprite may still fit.
            continue;
        }
        int ox = shelfX + kGutter, oy = shelfY + kGutter;
        for (int y = -kGutter; y < img.height + kGutter; ++y)
            for (int x = -kGutter; x < img.width + kGutter; ++x) {
                // Clamping sends gutter coordinates to the nearest edge pixel: x = -2 and -1 both
                // read column 0.
                int sx = std::clamp(x, 0, img.width - 1), sy = std::clamp(y, 0, img.height - 1);
                const uint8_t* src = &img.rgba[(static_cast<size_t>(sy) * img.width + sx) * 4];
                uint8_t* dst = &pixels[(static_cast<size_t>(oy + y) * kAtlasSize + ox + x) * 4];
                std::copy(src, src + 4, dst);
            }
        Sprite s;
        s.name = img.name;
        s.u0 = static_cast<float>(ox) / kAtlasSize;
        s.v0 = static_cast<float>(oy);  // texels until the atlas's height is known
        s.u1 = static_cast<float>(ox + img.width) / kAtlasSize;
        s.v1 = static_cast<float>(oy + img.height);
        s.width = img.width;
        s.height = img.height;
        s.borderLeft = static_cast<float>(img.borderLeft);
        s.borderTop = static_cast<float>(img.borderTop);
        s.borderRight = static_cast<float>(img.borderRight);
        s.borderBottom = static_cast<float>(img.borderBottom);
        s.plainBetweenCorners = s.HasBorder() && PlainBetweenCorners(img);
        sprites_[s.name] = s;
        shelfX += w;
        shelfH = std::max(shelfH, h);
    }
    // The texture is only as tall as the shelves filled (about half of it today).
    const int height = std::clamp(shelfY + shelfH, 1, kAtlasSize);
    // Rows span the full atlas width, so the first `height` rows are contiguous and the buffer
    // needs no repacking.
    atlas_ = Textures::Create(kAtlasSize, height, pixels.data());
    for (auto& [name, s] : sprites_) {
        if (s.texture.value != 0) continue;  // a picture file's own texture
        s.texture = atlas_;
        // Completes the v coordinates left in texels: with a height of 536, texel 134 becomes
        // 0.25.
        s.v0 /= static_cast<float>(height);
        s.v1 /= static_cast<float>(height);
    }
}

// The returned pointer stays valid for the library's lifetime: std::map does not move its
// elements, and nothing here erases them.
const Sprite* SpriteLibrary::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    if (!built_) BuildAtlas();
    if (auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
    // A failed name is not tried again, so it costs one log line and no repeated disk access. A
    // file added later, or a content folder set later, does not revive it.
    if (missing_.count(name)) return nullptr;
    return LoadFile(std::string(name));
}

const Sprite* SpriteLibrary::LoadFile(const std::string& name) {
    auto missing = [&](const std::string& why) -> const Sprite* {
        missing_.insert(name);
        Logf("Sprite \"%s\": %s; drawn as a plain rectangle", name.c_str(), why.c_str());
        return nullptr;
    };
    // Names are plain file names: no folders, so a scene cannot read outside the sprites folder.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name.find("..") != std::string::npos)
        return missing("not a procedural sprite, and not a valid file name");
    std::string path = contentDir_.empty() ? std::string() : contentDir_ + "/sprites/" + name + ".png";
    // With an error code, the file check reports failure as false instead of throwing.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return missing("not a procedural sprite and no file " + (path.empty() ? "sprites/" + name + ".png" : path));
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > kMaxPictureBytes) return missing(path + " is empty or larger than 16 MiB");
    int w = 0, h = 0, channels = 0;
    // Reads only the header first, so an oversized picture is refused before memory is allocated
    // for its pixels.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) || w <= 0 || h <= 0 ||
        w > kMaxPictureSide || h > kMaxPictureSide)
        return missing(path + " is not a readable picture up to 4096x4096");
    // The final 4 asks for RGBA whatever the file holds; `channels` still receives the file's own
    // count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) return missing(path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable"));
    Sprite s;
    s.name = name;
    s.width = w;
    s.height = h;
    s.texture = Textures::Create(w, h, data);
    stbi_image_free(data);
    // Returns the stored copy, not the local one. Its default coordinates cover the whole picture,
    // and its zero borders mean HasBorder() is false.
    return &(sprites_[name] = s);
}

}  // namespace kora
