#pragma once
// Glyph bitmaps of one font at one pixel size, rendered on first use into texture pages. An
// outline atlas holds the same glyphs grown by `outlinePixels` (a round dilation), drawn under the
// plain glyphs in the outline colour: two quads per character instead of eight offset copies.
// Pages are coverage textures (a byte per texel) and no copy of them stays in memory: a new glyph's
// bitmap waits only until Upload sends it into its spot on the page.

#include <cstddef>  // size_t, which DrawList2D.h uses without including
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/DrawList2D.h"

namespace kora {

class Font;

class GlyphAtlas {
public:
    struct Glyph {
        int page = -1;                   // -1: nothing to draw (space)
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int width = 0, height = 0;       // pixels, outline included
        int offsetX = 0, offsetY = 0;    // top-left from the pen on the baseline
    };

    GlyphAtlas(const Font& font, int pixelSize, int outlinePixels);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    int PixelSize() const { return pixelSize_; }
    int OutlinePixels() const { return outline_; }
    const Glyph& Get(uint32_t codepoint);
    TextureId PageTexture(int page) const;
    // Sends the glyphs added since the last call to their pages; call once after drawing a frame's text.
    void Upload();
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Texels on a side of `page`: the first page holds a few glyphs, each further one twice the side
    // of the one before, up to MaxPageSize (most text uses a dozen glyphs of a size, not a hundred).
    int PageSize(int page) const;
    int MaxPageSize() const { return maxPageSize_; }

private:
    struct Page {
        TextureId texture;
        int size = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    struct NewGlyph {  // a bitmap placed but not sent yet
        int page = 0, x = 0, y = 0, width = 0, height = 0;
        std::vector<uint8_t> coverage;
    };
    bool Place(int w, int h, int& page, int& x, int& y);

    const Font& font_;
    int pixelSize_;
    int outline_;
    int firstPageSize_;
    int maxPageSize_;
    std::vector<Page> pages_;
    std::vector<NewGlyph> unsent_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
};

}  // namespace kora
