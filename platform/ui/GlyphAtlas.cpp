/*
 * Rasterizes a glyph the first time it is asked for, thickens it if the atlas has an outline, and
 * packs it into texture pages. Get caches the result, Place finds the spot, and the pixels wait in
 * unsent_ until Upload sends them to the texture. Texture coordinates are valid at once but the
 * texels arrive only with Upload, so it has to run after a frame's Get calls and before the pages
 * are rendered.
 */
#include "platform/ui/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Font.h"

namespace kora {
namespace {
constexpr int kGap = 1;  // empty pixels around every glyph so linear filtering never bleeds

// Grows coverage by `radius` pixels with a round, anti-aliased edge.
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& src, int w, int h, int radius, int& outW, int& outH) {
    outW = w + 2 * radius;
    outH = h + 2 * radius;
    std::vector<uint8_t> dst(static_cast<size_t>(outW) * outH, 0);
    struct Tap {
        int dx, dy;
        float weight;  // 1 inside the disc, fading over its last pixel
    };
    std::vector<Tap> taps;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            // With radius 2, a tap 2 pixels away weighs 0.5, one at (1, 2) about 0.26 and the
            // corner (2, 2) nothing.
            float weight = std::clamp(static_cast<float>(radius) + 0.5f - d, 0.0f, 1.0f);
            if (weight > 0) taps.push_back({dx, dy, weight});
        }
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            float best = 0;
            for (const Tap& t : taps) {
                int sx = x - radius + t.dx, sy = y - radius + t.dy;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                // Takes the strongest tap instead of a sum, so soft edges do not pile up into
                // solid ones.
                best = std::max(best, src[static_cast<size_t>(sy) * w + sx] * t.weight);
                if (best >= 255) break;
            }
            dst[static_cast<size_t>(y) * outW + x] = static_cast<uint8_t>(best + 0.5f);
        }
    return dst;
}
}  // namespace

// The font is held by reference and must outlive the atlas, which is why FontLibrary clears its
// atlases before dropping its faces.
GlyphAtlas::GlyphAtlas(const Font& font, int pixelSize, int outlinePixels)
    : font_(font), pixelSize_(std::max(pixelSize, 1)), outline_(std::max(outlinePixels, 0)) {
    // Pages stay square powers of two: the first one about four glyphs on a side, the largest about
    // ten (fewer for huge text), 1 MiB at most.
    int cell = pixelSize_ + 2 * outline_ + 2 * kGap;
    maxPageSize_ = 256;
    while (maxPageSize_ < cell * 10 && maxPageSize_ < 1024) maxPageSize_ *= 2;
    // A 24 pixel atlas without outline has cells of 26, giving pages of 128, 256, 512 and then 512
    // again.
    firstPageSize_ = 64;
    while (firstPageSize_ < cell * 4 && firstPageSize_ < maxPageSize_) firstPageSize_ *= 2;
}

int GlyphAtlas::PageSize(int page) const {
    if (page < 0) return firstPageSize_;
    if (page < static_cast<int>(pages_.size())) return pages_[static_cast<size_t>(page)].size;
    int size = firstPageSize_;
    for (int i = 0; i < page && size < maxPageSize_; ++i) size *= 2;
    return size;
}

GlyphAtlas::~GlyphAtlas() {
    for (auto& p : pages_) Textures::Destroy(p.texture);
}

bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
    if (w + 2 * kGap > maxPageSize_ || h + 2 * kGap > maxPageSize_) return false;
    // Only the newest page is tried. A large glyph may need several fresh pages before one is big
    // enough; sizes double from at least 64 to at most 1024, so eight attempts suffice.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!pages_.empty()) {
            Page& p = pages_.back();
            // On a 128 page with shelfX at 104, a glyph 24 wide needs 26 and starts a new shelf.
            if (p.shelfX + w + 2 * kGap > p.size) {  // next shelf
                p.shelfY += p.shelfHeight;
                p.shelfX = 0;
                p.shelfHeight = 0;
            }
            if (p.shelfX + w + 2 * kGap <= p.size && p.shelfY + h + 2 * kGap <= p.size) {
                page = static_cast<int>(pages_.size()) - 1;
                x = p.shelfX + kGap;
                y = p.shelfY + kGap;
                p.shelfX += w + 2 * kGap;
                p.shelfHeight = std::max(p.shelfHeight, h + 2 * kGap);
                return true;
            }
        }
        Page fresh;
        fresh.size = PageSize(static_cast<int>(pages_.size()));
        fresh.texture = Textures::CreateCoverage(fresh.size, fresh.size);
        pages_.push_back(fresh);
    }
    return false;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(uint32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    Font::Bitmap bm = font_.Rasterize(codepoint, pixelSize_);
    if (bm.width > 0 && bm.height > 0) {
        int w = bm.width, h = bm.height;
        std::vector<uint8_t> alpha = std::move(bm.alpha);
        if (outline_ > 0) alpha = Dilate(alpha, bm.width, bm.height, outline_, w, h);
        int page = 0, x = 0, y = 0;
        if (Place(w, h, page, x, y)) {
            unsent_.push_back({page, x, y, w, h, std::move(alpha)});
            const float inv = 1.0f / static_cast<float>(pages_[static_cast<size_t>(page)].size);
            g.page = page;
            g.u0 = x * inv;
            g.v0 = y * inv;
            g.u1 = (x + w) * inv;
            g.v1 = (y + h) * inv;
            g.width = w;
            g.height = h;
            // The outline grew the bitmap on the left and top too, so the corner moves back by as
            // much and the plain glyph sits centred over it.
            g.offsetX = bm.offsetX - outline_;
            g.offsetY = bm.offsetY - outline_;
        }
    }
    // Blank glyphs and those Place refuses are cached too, with page -1, so they are not
    // rasterized again.
    return glyphs_.emplace(codepoint, g).first->second;
}

TextureId GlyphAtlas::PageTexture(int page) const {
    if (page < 0 || page >= static_cast<int>(pages_.size())) return {};
    return pages_[static_cast<size_t>(page)].texture;
}

void GlyphAtlas::Upload() {
    for (const NewGlyph& g : unsent_)
        Textures::UpdateCoverage(pages_[static_cast<size_t>(g.page)].texture, g.x, g.y, g.width, g.height,
                                 g.coverage.data());
    unsent_.clear();
}

}  // namespace kora
