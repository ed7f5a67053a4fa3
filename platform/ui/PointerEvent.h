#pragma once
// What the UI tells an element about a pointer: the mouse (id -1) or one touch (its id).

#include "platform/core/Math.h"

namespace kora {

struct PointerEvent {
    static constexpr int kMouse = -1;
    int pointerId = kMouse;
    Vector2 position;       // window pixels now
    Vector2 pressPosition;  // where it went down
};

}  // namespace kora
