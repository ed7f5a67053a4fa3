/*
 * Places styled characters in a rectangle, in pixels. It measures each character, breaks the text
 * into spans, finds each line's height and width, and only then positions glyphs, because vertical
 * alignment needs the height of the whole block. The passes share character indexes, so the
 * measurements must stay parallel to the text. No state is kept between calls.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/FontLibrary.h"

namespace kora {
namespace {

// Marks where a line may break; 0x3000 is Unicode's ideographic space. Newlines are handled
// separately.
bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// Descent is zero or negative, measured from the baseline, so a line's extent is ascent minus
// descent.
struct Measured {
    float advance;
    float kern;  // adjustment before this character when it follows the previous one on a line
    float ascent, descent, lineHeight;
};

}  // namespace

TextLayout::Result TextLayout::Layout(const std::vector<StyledChar>& text, const Settings& s, FontLibrary& fonts) {
    Result out;
    const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 1;
    const float maxWidth = s.rect.w;
    const bool wrap = s.wrap && maxWidth > 0;

    // Advance of each character, kerned against the one before it on the same line.
    std::vector<Measured> m(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const StyledChar& c = text[i];
        float px = std::max(c.size * ppu, 1.0f);
        const Font& face = fonts.Face(c.bold);
        Font::VerticalMetrics vm = face.Metrics(px);
        float advance = c.codepoint == '\n' ? 0 : face.Advance(c.codepoint == '\t' ? ' ' : c.codepoint, px);
        if (c.codepoint == '\t') advance *= 4;
        // Kerning applies only between neighbours of the same weight and size, since the pair is
        // looked up in one face at one size.
        float kern = 0;
        if (i > 0 && text[i - 1].codepoint != '\n' && text[i - 1].bold == c.bold && text[i - 1].size == c.size)
            kern = face.Kerning(text[i - 1].codepoint, c.codepoint, px);
        m[i] = {advance, kern, vm.ascent, vm.descent, vm.LineHeight()};
    }

    // Greedy line breaking: [start, end) of each line, `next` where the following line begins.
    struct Span {
        size_t start, end;
    };
    std::vector<Span> spans;
    size_t start = 0;
    // The <= lets empty text produce one span and a trailing newline produce a last empty line:
    // for "a\n" the second pass starts at 2, equal to the size.
    while (start <= text.size()) {
        float pen = 0;
        // One past the size marks that no line follows.
        size_t i = start, end = text.size(), next = text.size() + 1;
        for (; i < text.size(); ++i) {
            if (text[i].codepoint == '\n') {
                end = i;
                next = i + 1;
                break;
            }
            float advance = (i == start ? 0 : m[i].kern) + m[i].advance;
            // Spaces never force a break, so they may hang past the edge. Requiring i > start puts
            // at least one character on each line, so the loop always advances.
            if (wrap && !IsSpace(text[i].codepoint) && i > start && pen + advance > maxWidth + 0.01f) {
                // Walks back to just after the last space. In "ab cd", overflowing at 'd' (index
                // 4) gives space = 3, so the line ends at 2 and the next begins at 3.
                size_t space = i;
                while (space > start && !IsSpace(text[space - 1].codepoint)) --space;
                if (space > start) {  // break at the last space, which is dropped
                    end = space - 1;
                    next = space;
                } else {  // one word wider than the line: break inside it
                    end = i;
                    next = i;
                }
                break;
            }
            pen += advance;
        }
        spans.push_back({start, end});
        if (next > text.size()) break;
        start = next;
    }

    // Vertical metrics per line; an empty line is as tall as the text's first character.
    const float fallbackPx = std::max((text.empty() ? 0 : text[0].size) * ppu, 1.0f);
    Font::VerticalMetrics base = fonts.Face(!text.empty() && text[0].bold).Metrics(fallbackPx);
    struct LineMetrics {
        float ascent, descent, height, width;
    };
    std::vector<LineMetrics> lm;
    for (const Span& sp : spans) {
        LineMetrics l{0, 0, 0, 0};
        float pen = 0;
        for (size_t i = sp.start; i < sp.end; ++i) {
            l.ascent = std::max(l.ascent, m[i].ascent);
            l.descent = std::min(l.descent, m[i].descent);
            l.height = std::max(l.height, m[i].lineHeight);
            pen += (i == sp.start ? 0 : m[i].kern) + m[i].advance;
            // Updated only at visible characters, so trailing spaces do not shift centred or
            // right-aligned lines.
            if (!IsSpace(text[i].codepoint)) l.width = pen;
        }
        if (sp.end == sp.start) l = {base.ascent, base.descent, base.LineHeight(), 0};
        lm.push_back(l);
    }
    if (text.empty()) return out;

    const float spacing = s.lineSpacing > 0 ? s.lineSpacing : 1;
    // Spacing counts between lines, not after the last, which adds only its ascent minus descent.
    // Three lines of height 40, ascent 30 and descent -8 give 40 + 40 + 38 = 118.
    float blockHeight = 0;
    for (size_t k = 0; k < lm.size(); ++k)
        blockHeight += k + 1 < lm.size() ? lm[k].height * spacing : lm[k].ascent - lm[k].descent;
    out.height = blockHeight;

    // Relies on the enum's order, three columns per row: value 4 gives column 1 and row 1, centred
    // both ways.
    int column = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
    float top = s.rect.y;
    // Text taller than the rectangle makes this negative, so it overflows equally above and below.
    if (row == 1) top += (s.rect.h - blockHeight) * 0.5f;
    if (row == 2) top += s.rect.h - blockHeight;

    float lineTop = top;
    for (size_t k = 0; k < spans.size(); ++k) {
        const Span& sp = spans[k];
        Line line;
        line.width = lm[k].width;
        line.ascent = lm[k].ascent;
        line.descent = lm[k].descent;
        // Rounds the baseline to a whole pixel but leaves lineTop unrounded, so rounding errors do
        // not add up from line to line.
        line.baseline = std::round(lineTop + lm[k].ascent);
        float x = s.rect.x;
        if (column == 1) x += (s.rect.w - line.width) * 0.5f;
        if (column == 2) x += s.rect.w - line.width;
        line.x = std::round(x);
        line.firstGlyph = out.glyphs.size();
        float pen = line.x;
        for (size_t i = sp.start; i < sp.end; ++i) {
            const StyledChar& c = text[i];
            if (i != sp.start) pen += m[i].kern;
            // Spaces get a glyph entry too, so the count for a line equals the length of its span.
            out.glyphs.push_back({c.codepoint, pen, line.baseline, std::max(c.size * ppu, 1.0f), c.bold, c.color,
                                  static_cast<int>(k)});
            pen += m[i].advance;
        }
        line.glyphCount = out.glyphs.size() - line.firstGlyph;
        out.width = std::max(out.width, line.width);
        out.lines.push_back(line);
        lineTop += lm[k].height * spacing;
    }
    return out;
}

}  // namespace kora
