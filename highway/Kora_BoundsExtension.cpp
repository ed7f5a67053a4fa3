#include "highway/Kora_BoundsExtension.h"

#include <algorithm>

#include "platform/core/Transform.h"

namespace kora {

bool Kora_BoundsExtension::ContainBounds(const Transform& t, const Bounds& bounds, const Bounds& target) {
    const Vector3 p = t.Position();
    const Vector3 lo = target.Min();
    const Vector3 hi = target.Max();
    // max(lo, min(p, hi)) rather than std::clamp, which has no defined result for an inverted box.
    auto nearest = [](float v, float a, float b) { return std::max(a, std::min(v, b)); };
    const Vector3 closest{nearest(p.x, lo.x, hi.x), nearest(p.y, lo.y, hi.y), nearest(p.z, lo.z, hi.z)};
    const Vector3 bLo = bounds.Min();
    const Vector3 bHi = bounds.Max();
    return closest.x >= bLo.x && closest.x <= bHi.x && closest.y >= bLo.y && closest.y <= bHi.y &&
           closest.z >= bLo.z && closest.z <= bHi.z;
}

}  // namespace kora
