#include "platform/anim/Ease.h"

namespace kora {

float Ease::Apply(Kind kind, float t) {
    t = Mathf::Clamp01(t);
    switch (kind) {
        case Kind::Linear: return t;
        case Kind::In: return t * t;
        case Kind::Out: return t * (2 - t);
        case Kind::InOut: return t * t * (3 - 2 * t);  // smoothstep: flat at both ends
        case Kind::InCubic: return t * t * t;
        case Kind::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Kind::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = -2 * t + 2;
            return 1 - u * u * u / 2;
        }
        case Kind::OutBack: {
            // Overshoots by about 10% before settling, for pop-in panels and buttons.
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

}  // namespace kora
