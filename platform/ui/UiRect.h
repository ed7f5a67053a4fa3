#pragma once
// A rectangle in window pixels, origin top-left, y down: what layout produces and what the pointer
// and the drawing use.

#include "platform/core/Math.h"

namespace kora {

struct UiRect {
    float x = 0, y = 0;  // top-left corner, pixels
    float w = 0, h = 0;  // pixels, never negative after layout

    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
    Vector2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    // Edges are inclusive at the top-left and exclusive at the bottom-right, so rectangles that
    // share an edge never both claim a point.
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    bool operator==(const UiRect&) const = default;
};

}  // namespace kora
