/*
 * Turns a label's string and style into placed glyphs and hands them to the painter. Draw asks
 * Layout, which reuses the last result while its inputs are unchanged and otherwise calls
 * LayoutNow to parse tags, apply the tint and fit the size. PreferredSize takes a separate path
 * without the cache, the tint or bestFit.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiPainter.h"

namespace kora {

KORA_REGISTER_COMPONENT(Text);
KORA_UI_ACTION(Text, SetText);

void Text::Fields(FieldVisitor& f, Text& t) {
    f("text", t.text);
    f("fontSize", t.fontSize);
    f("bold", t.bold);
    GraphicFields(f, t);
    f("alignment", t.alignment);
    f("outlineColor", t.outlineColor);
    f("outlineWidth", t.outlineWidth);
    f("richText", t.richText);
    f("wrap", t.wrap);
    f("lineSpacing", t.lineSpacing);
    f("bestFit", t.bestFit);
    f("minFontSize", t.minFontSize);
}

std::string Text::VisibleText() const { return richText ? RichText::Strip(text) : text; }

const TextLayout::Result& Text::Layout(const UiRect& rect, float pixelsPerUnit) const {
    // Whatever LayoutNow reads must be in this key, or a change to it would leave the old layout
    // on screen. The outline is absent because Draw applies it afterwards. A NaN never equals
    // itself, so a NaN size is laid out again on each call.
    LayoutKey key{text,     rect, pixelsPerUnit, fontSize, lineSpacing, minFontSize, bold, richText, wrap, bestFit,
                  alignment, color, tint,        FontLibrary::Get().Generation()};
    if (cached_ && key == cacheKey_) return cache_;
    cache_ = LayoutNow(rect, pixelsPerUnit);
    cacheKey_ = std::move(key);
    cached_ = true;
    return cache_;
}

TextLayout::Result Text::LayoutNow(const UiRect& rect, float pixelsPerUnit) const {
    // Zero, negative, NaN and infinite sizes become 1, which also keeps the division by `size`
    // below valid.
    const float size = std::isfinite(fontSize) && fontSize > 0 ? std::min(fontSize, 1000.0f) : 1.0f;
    // Tag colours replace the authored colour; the tint (hover, fades) still applies to them.
    std::vector<StyledChar> chars = RichText::Parse(text, color, size, bold, richText);
    for (auto& ch : chars)
        ch.color = {ch.color.r * tint.r, ch.color.g * tint.g, ch.color.b * tint.b, ch.color.a * tint.a};
    TextLayout::Settings s{rect, pixelsPerUnit, alignment, wrap, lineSpacing};
    TextLayout::Result result = TextLayout::Layout(chars, s, FontLibrary::Get());
    if (!bestFit) return result;
    // Half a pixel of slack keeps tiny measuring differences from shrinking text that fits.
    auto fits = [&](const TextLayout::Result& r) { return r.width <= rect.w + 0.5f && r.height <= rect.h + 0.5f; };
    if (fits(result)) return result;
    // Shrink every character by the same factor (so <size> tags keep their proportions), by halving
    // the interval of factors between the floor and the authored size.
    const float floorFactor = std::clamp(minFontSize / size, 0.01f, 1.0f);
    // `lo` is the smallest factor allowed: a floor of 10 for size 40 gives 0.25. A floor above the
    // font size is clamped to 1, so bestFit never enlarges text.
    float lo = floorFactor, hi = 1;
    auto scaled = [&](float factor) {
        std::vector<StyledChar> c = chars;
        for (auto& ch : c) ch.size *= factor;
        return TextLayout::Layout(c, s, FontLibrary::Get());
    };
    TextLayout::Result best = scaled(lo);
    // Even the smallest size overflows, so it is used as it is.
    if (!fits(best)) return best;
    // `best` is always the layout at `lo`, which fits. Eight halvings narrow 0.25..1 to about
    // 0.003, or 0.12 units at size 40.
    for (int step = 0; step < 8; ++step) {
        float mid = (lo + hi) * 0.5f;
        TextLayout::Result r = scaled(mid);
        if (fits(r)) {
            lo = mid;
            best = std::move(r);
        } else {
            hi = mid;
        }
    }
    return best;
}

Vector2 Text::PreferredSize() const {
    const float size = std::isfinite(fontSize) && fontSize > 0 ? fontSize : 1.0f;
    std::vector<StyledChar> chars = RichText::Parse(text, color, size, bold, richText);
    // With wrapping off, the empty rectangle does not limit the width; a scale of 1 makes pixels
    // equal canvas units.
    TextLayout::Settings s{UiRect{0, 0, 0, 0}, 1, Alignment::UpperLeft, false, lineSpacing};
    TextLayout::Result r = TextLayout::Layout(chars, s, FontLibrary::Get());
    return {r.width, r.height};
}

void Text::Draw(UiPainter& painter, const UiRect& rect, float pixelsPerUnit) {
    if (text.empty()) return;
    const TextLayout::Result& layout = Layout(rect, pixelsPerUnit);
    float outlinePx = outlineWidth > 0 ? outlineWidth * pixelsPerUnit : 0;
    Color outline = outlineColor;
    // Fades the outline with the text: 0.85 at half alpha becomes 0.425.
    outline.a *= DrawColor().a;
    painter.Glyphs(layout, outlinePx, outline);
}

}  // namespace kora
