#pragma once
// Breaks styled characters into lines inside a pixel rectangle and places every glyph: word wrap at
// spaces (a word longer than the line is broken between characters), explicit '\n', nine-way
// alignment, lines as tall as their largest character. Positions are window pixels; line starts and
// baselines sit on whole pixels so glyphs stay crisp.

#include <cstdint>
#include <vector>

#include "platform/core/Field.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UiRect.h"

namespace kora {

class FontLibrary;

class TextLayout {
public:
    enum class Alignment {
        UpperLeft, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight,
    };

    struct Settings {
        UiRect rect;                             // pixels
        float pixelsPerUnit = 1;                 // canvas scale: character sizes are canvas units
        Alignment alignment = Alignment::UpperLeft;
        bool wrap = true;                        // false: lines only break at '\n'
        float lineSpacing = 1;                   // multiple of the font's line height
    };

    struct Glyph {
        uint32_t codepoint;
        float x, baseline;   // pen position, pixels
        float pixelSize;
        bool bold;
        Color color;
        int line;
    };
    struct Line {
        size_t firstGlyph = 0, glyphCount = 0;
        float x = 0, width = 0;  // left edge and width of the visible characters (no trailing spaces)
        float baseline = 0;
        float ascent = 0, descent = 0;
    };
    struct Result {
        std::vector<Glyph> glyphs;  // every character except '\n', spaces included
        std::vector<Line> lines;
        float width = 0;   // widest line, pixels
        float height = 0;  // top of the first line to the bottom of the last
    };

    static Result Layout(const std::vector<StyledChar>& text, const Settings& settings, FontLibrary& fonts);
};

}  // namespace kora

KORA_ENUM_NAMES(kora::TextLayout::Alignment, "upperLeft", "upperCenter", "upperRight", "middleLeft",
                "middleCenter", "middleRight", "lowerLeft", "lowerCenter", "lowerRight");
