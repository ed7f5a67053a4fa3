#pragma once
// One typeface: metrics for layout and glyph bitmaps for the atlases. Either a TrueType file read
// through stb_truetype, or the built-in tiny stroke font used when no font file can be found, so
// text always shows something. Layout uses the unhinted (linear) metrics, so a string measures the
// same on every screen; bitmaps are rendered per whole pixel size.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kora {

class Font {
public:
    struct VerticalMetrics {
        float ascent;   // pixels above the baseline
        float descent;  // pixels below it, negative
        float lineGap;  // extra pixels between lines
        float LineHeight() const { return ascent - descent + lineGap; }
    };
    struct Bitmap {
        int width = 0, height = 0;
        int offsetX = 0, offsetY = 0;  // top-left relative to the pen on the baseline, pixels (y down)
        std::vector<uint8_t> alpha;    // width*height coverage, rows top to bottom
    };

    // Reads a TrueType file; nullptr (and *error naming the file) when it cannot be used.
    static std::unique_ptr<Font> FromFile(const std::string& path, std::string* error);
    static std::unique_ptr<Font> BuiltIn();
    ~Font();

    bool IsBuiltIn() const { return builtIn_; }
    const std::string& Source() const { return source_; }  // file path, or "built-in"

    VerticalMetrics Metrics(float pixelSize) const;
    float Advance(uint32_t codepoint, float pixelSize) const;
    float Kerning(uint32_t left, uint32_t right, float pixelSize) const;
    bool HasGlyph(uint32_t codepoint) const;
    Bitmap Rasterize(uint32_t codepoint, int pixelSize) const;

private:
    Font() = default;
    struct Glyph {
        int index;        // glyph index in the file (0: missing)
        int advanceUnits; // font units
    };
    const Glyph& Lookup(uint32_t codepoint) const;
    float Scale(float pixelSize) const;

    bool builtIn_ = false;
    std::string source_;
    std::vector<unsigned char> data_;
    struct Info;
    std::unique_ptr<Info> info_;  // stbtt_fontinfo, kept out of this header
    int ascentUnits_ = 0, descentUnits_ = 0, lineGapUnits_ = 0;
    mutable std::unordered_map<uint32_t, Glyph> glyphs_;
};

}  // namespace kora
