#include "platform/ui/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace kora {

struct Font::Info {
    stbtt_fontinfo font;
};

namespace {
// FromFile's message spells this limit out as 64 MiB, so change both together.
constexpr size_t kMaxFontBytes = 64u << 20;

// The built-in font is drawn in units of a tenth of the em: capitals stand 7 units tall on the
// baseline at y = 7, descenders reach y = 9.
constexpr float kBuiltInUnitsPerEm = 10;
constexpr float kBuiltInBaseline = 7;

char BuiltInChar(uint32_t cp) { return cp >= 32 && cp < 127 ? static_cast<char>(cp) : '?'; }

// Quads of one built-in character, in font units with y down from the top of the cell.
std::vector<float> BuiltInQuads(char c) {
    char text[2] = {c, 0};
    // Room for 64 quads of four 16-byte vertices, 4096 bytes in all.
    char buffer[16 * 4 * 64];
    int quads = stb_easy_font_print(0, 0, text, nullptr, buffer, sizeof buffer);
    std::vector<float> out;  // x0, y0, x1, y1 per quad
    for (int q = 0; q < quads; ++q) {
        // Vertices 0 and 2 are opposite corners, so their minimum and maximum give the whole
        // rectangle.
        const float* v0 = reinterpret_cast<const float*>(buffer + (q * 4 + 0) * 16);
        const float* v2 = reinterpret_cast<const float*>(buffer + (q * 4 + 2) * 16);
        out.insert(out.end(), {std::min(v0[0], v2[0]), std::min(v0[1], v2[1]), std::max(v0[0], v2[0]),
                               std::max(v0[1], v2[1])});
    }
    return out;
}
}  // namespace

// Defined here because destroying info_ needs the complete Info type, which the header only
// declares.
Font::~Font() = default;

std::unique_ptr<Font> Font::FromFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Font> {
        if (error) *error = path + ": " + why;
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 12) return fail("too short to be a TrueType font");
    if (data.size() > kMaxFontBytes) return fail("larger than 64 MiB");
    std::unique_ptr<Font> f(new Font());
    // stb_truetype keeps a pointer into these bytes instead of copying them, so they must be in
    // data_ before stbtt_InitFont and stay unchanged while the font lives.
    f->data_ = std::move(data);
    f->info_ = std::make_unique<Info>();
    int offset = stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->data_.data(), offset))
        return fail("not a TrueType font stb_truetype can read");
    stbtt_GetFontVMetrics(&f->info_->font, &f->ascentUnits_, &f->descentUnits_, &f->lineGapUnits_);
    // Ascent must lie above descent, or LineHeight could come out zero or negative.
    if (f->ascentUnits_ <= f->descentUnits_) return fail("has no usable vertical metrics");
    f->source_ = path;
    return f;
}

// info_ stays null here, so code that touches it must test builtIn_ first.
std::unique_ptr<Font> Font::BuiltIn() {
    std::unique_ptr<Font> f(new Font());
    f->builtIn_ = true;
    f->source_ = "built-in";
    return f;
}

float Font::Scale(float pixelSize) const {
    return builtIn_ ? pixelSize / kBuiltInUnitsPerEm : stbtt_ScaleForMappingEmToPixels(&info_->font, pixelSize);
}

// The returned reference stays valid as the cache grows, because unordered_map does not move its
// elements when it rehashes.
const Font::Glyph& Font::Lookup(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    Glyph g{0, 0};
    if (builtIn_) {
        char text[2] = {BuiltInChar(codepoint), 0};
        g.index = text[0];
        g.advanceUnits = stb_easy_font_width(text);
    } else {
        g.index = stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint));
        // Index 0 means the file lacks the character. '?' replaces it, and if that is missing too,
        // index 0 stays and the font's own missing-glyph shape is used.
        if (g.index == 0 && codepoint != '?') g.index = stbtt_FindGlyphIndex(&info_->font, '?');
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&info_->font, g.index, &g.advanceUnits, &lsb);
    }
    return glyphs_.emplace(codepoint, g).first->second;
}

Font::VerticalMetrics Font::Metrics(float pixelSize) const {
    if (builtIn_) {
        float u = Scale(pixelSize);
        // At 20 pixels this gives 16, -5 and 3, a line height of 24.
        return {8 * u, -2.5f * u, 1.5f * u};
    }
    float s = Scale(pixelSize);
    return {ascentUnits_ * s, descentUnits_ * s, lineGapUnits_ * s};
}

float Font::Advance(uint32_t codepoint, float pixelSize) const {
    return static_cast<float>(Lookup(codepoint).advanceUnits) * Scale(pixelSize);
}

float Font::Kerning(uint32_t left, uint32_t right, float pixelSize) const {
    if (builtIn_) return 0;
    int k = stbtt_GetGlyphKernAdvance(&info_->font, Lookup(left).index, Lookup(right).index);
    return static_cast<float>(k) * Scale(pixelSize);
}

bool Font::HasGlyph(uint32_t codepoint) const {
    if (builtIn_) return codepoint >= 32 && codepoint < 127;
    return stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint)) != 0;
}

Font::Bitmap Font::Rasterize(uint32_t codepoint, int pixelSize) const {
    Bitmap b;
    if (pixelSize <= 0) return b;
    if (!builtIn_) {
        float s = Scale(static_cast<float>(pixelSize));
        int index = Lookup(codepoint).index;
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBox(&info_->font, index, s, s, &x0, &y0, &x1, &y1);
        if (x1 <= x0 || y1 <= y0) return b;  // a space
        b.width = x1 - x0;
        b.height = y1 - y0;
        b.offsetX = x0;
        b.offsetY = y0;
        b.alpha.assign(static_cast<size_t>(b.width) * b.height, 0);
        stbtt_MakeGlyphBitmap(&info_->font, b.alpha.data(), b.width, b.height, b.width, s, s, index);
        return b;
    }
    // Built-in: cover each pixel by the area of the character's quads over it.
    const float u = Scale(static_cast<float>(pixelSize));
    std::vector<float> quads = BuiltInQuads(BuiltInChar(codepoint));
    if (quads.empty()) return b;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (size_t q = 0; q < quads.size(); q += 4) {
        minX = std::min(minX, quads[q] * u);
        // Subtracting the baseline puts y = 0 at the pen: at 20 pixels a quad top at 0 lands at
        // -14.
        minY = std::min(minY, (quads[q + 1] - kBuiltInBaseline) * u);
        maxX = std::max(maxX, quads[q + 2] * u);
        maxY = std::max(maxY, (quads[q + 3] - kBuiltInBaseline) * u);
    }
    // Rounding outward keeps partly covered edge pixels: 1.5 to 4.2 becomes offset 1 and width 4.
    b.offsetX = static_cast<int>(std::floor(minX));
    b.offsetY = static_cast<int>(std::floor(minY));
    b.width = static_cast<int>(std::ceil(maxX)) - b.offsetX;
    b.height = static_cast<int>(std::ceil(maxY)) - b.offsetY;
    b.alpha.assign(static_cast<size_t>(b.width) * b.height, 0);
    for (int py = 0; py < b.height; ++py)
        for (int px = 0; px < b.width; ++px) {
            float cx0 = static_cast<float>(px + b.offsetX), cy0 = static_cast<float>(py + b.offsetY);
            float cover = 0;
            for (size_t q = 0; q < quads.size(); q += 4) {
                float ox = std::min(cx0 + 1, quads[q + 2] * u) - std::max(cx0, quads[q] * u);
                float oy = std::min(cy0 + 1, (quads[q + 3] - kBuiltInBaseline) * u) -
                           std::max(cy0, (quads[q + 1] - kBuiltInBaseline) * u);
                // Both must be positive, since two negative overlaps would multiply to a positive
                // area.
                if (ox > 0 && oy > 0) cover += ox * oy;
            }
            // Quads that overlap can add up to more than a full pixel, hence the cap; half
            // coverage rounds to 128.
            b.alpha[static_cast<size_t>(py) * b.width + px] =
                static_cast<uint8_t>(std::min(cover, 1.0f) * 255.0f + 0.5f);
        }
    return b;
}

}  // namespace kora
