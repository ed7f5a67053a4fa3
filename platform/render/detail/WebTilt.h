#pragma once
// The page's device orientation as the tilt source: gravity in g in the screen's frame, the way
// Input::Acceleration reports it ((0, 0, -1) lying flat, +x towards the screen's right edge).
// Only in the browser, and only once the page has reported an orientation (phones; a desktop
// browser never does, and the mouse stands in as before).

#include "platform/core/Math.h"

namespace kora::detail {

// True (and `g` set) when the page has an orientation reading.
bool ReadWebTilt(Vector3& g);

}  // namespace kora::detail
