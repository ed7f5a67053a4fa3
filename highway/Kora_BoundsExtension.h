#pragma once
// Box helpers on transforms, for the traffic pool's overlap test.

#include "platform/physics/Collider.h"

namespace kora {

class Transform;

class Kora_BoundsExtension {
public:
    // Takes the point of `target` closest to t's world position (the position itself when inside)
    // and tells whether it lies inside `bounds`. Both are axis-aligned world boxes. For two trigger
    // volumes this is an approximate overlap test seen from t.
    static bool ContainBounds(const Transform& t, const Bounds& bounds, const Bounds& target);
};

}  // namespace kora
