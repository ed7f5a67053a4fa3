#pragma once
// Turns UI shapes into screen-space triangles of a DrawList2D: plain and sprite rectangles, sliced
// (nine-patch) sprites, partial fills for bars and gauges, and laid-out text with its outline.

#include <cstddef>  // size_t, which DrawList2D.h uses without including

#include "platform/core/Math.h"
#include "platform/render/DrawList2D.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiRect.h"

namespace kora {

struct Sprite;

class UiPainter {
public:
    explicit UiPainter(DrawList2D& list) : list_(list) {}

    // A sprite (or, with nullptr, the plain colour) stretched over `rect`, cut to `clip` if given.
    void Stretched(const UiRect& rect, const Sprite* sprite, Color color, const UiRect* clip = nullptr);
    // Nine-patch: the sprite's borders stay `pixelsPerSpritePixel` screen pixels per sprite pixel
    // (shrunk together when the rectangle is smaller than both borders), the middle stretches.
    void Sliced(const UiRect& rect, const Sprite& sprite, Color color, float pixelsPerSpritePixel,
                const UiRect* clip = nullptr);
    // A pie of `amount` (0..1) of the rectangle, starting at `origin` (0 top, 1 right, 2 bottom,
    // 3 left) and sweeping clockwise or not.
    void Radial(const UiRect& rect, const Sprite* sprite, Color color, float amount, int origin, bool clockwise);
    // Laid-out text: an outline pass (when outlinePixels > 0) under the glyphs.
    void Glyphs(const TextLayout::Result& layout, float outlinePixels, Color outlineColor);

    DrawList2D& List() { return list_; }

private:
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, uint32_t rgba,
              TextureId texture, const UiRect* clip);
    void GlyphPass(const TextLayout::Result& layout, int outlinePixels, const Color* outlineColor);

    DrawList2D& list_;
};

uint32_t PackColor(Color c);

}  // namespace kora
