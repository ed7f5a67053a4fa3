#pragma once
// A text label. Sizes are canvas units (a 32-unit font is 32 pixels tall per em on the reference
// screen). Bold uses DejaVu Sans Bold (the game shows numbers in bold). With richText on, the
// string may carry <b>, <i>, <color=..>, <size=..> tags (see RichText.h). An outline of
// outlineWidth canvas units in outlineColor keeps text readable over the 3D view. bestFit shrinks
// the font (never below minFontSize) until the text fits the rectangle.
// Texts do not catch the pointer by default, so HUD labels never swallow a touch meant for the game.

#include <string>

#include "platform/core/Field.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace kora {

class Text final : public Graphic {
public:
    using Alignment = TextLayout::Alignment;

    std::string text;
    float fontSize = 32;                        // canvas units per em
    bool bold = false;
    Alignment alignment = Alignment::UpperLeft;
    Color outlineColor{0, 0, 0, 0.85f};
    float outlineWidth = 0;                     // canvas units; 0 draws no outline
    bool richText = true;
    bool wrap = true;                           // break lines at the rectangle's width
    float lineSpacing = 1;                      // multiple of the font's line height
    bool bestFit = false;
    float minFontSize = 10;                     // canvas units, the floor for bestFit

    Text() { raycastTarget = false; }
    static void Fields(FieldVisitor& f, Text& t);

    void SetText(const std::string& value) { text = value; }
    // What the player reads: the text without its markup.
    std::string VisibleText() const;
    // Lays the text out in `rect` as drawing would (bestFit applied); valid until the next call.
    const TextLayout::Result& Layout(const UiRect& rect, float pixelsPerUnit) const;
    // Width and height in canvas units the text needs on one line per '\n' (no wrapping).
    Vector2 PreferredSize() const;

    void Draw(UiPainter& painter, const UiRect& rect, float pixelsPerUnit) override;

private:
    TextLayout::Result LayoutNow(const UiRect& rect, float pixelsPerUnit) const;
    // The last layout and everything it depended on: a label that did not change is not laid out
    // again every frame.
    struct LayoutKey {
        std::string text;
        UiRect rect;
        float pixelsPerUnit = 0, fontSize = 0, lineSpacing = 0, minFontSize = 0;
        bool bold = false, richText = false, wrap = false, bestFit = false;
        Alignment alignment = Alignment::UpperLeft;
        Color color, tint;
        unsigned fonts = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    mutable LayoutKey cacheKey_;
    mutable TextLayout::Result cache_;
    mutable bool cached_ = false;
};

}  // namespace kora
