/*
 * Samples a curve at a given time. Segment picks the two keys around that time and an eased
 * weight, and the Sample methods blend their own key member with it. Sampling needs keys sorted by
 * time, as AnimationClip::Prepare leaves them; Length does not.
 */
#include "platform/anim/AnimationCurve.h"

#include <algorithm>

namespace kora {

void AnimationKey::Fields(FieldVisitor& f, AnimationKey& k) {
    f("time", k.time);
    f("value", k.value);
    f("vector", k.vector);
    f("color", k.color);
}

void AnimationCurve::Fields(FieldVisitor& f, AnimationCurve& c) {
    f("path", c.path);
    f("component", c.component);
    f("property", c.property);
    f("ease", c.ease);
    f("keys", c.keys);
}

float AnimationCurve::Length() const {
    float length = 0;
    for (const auto& k : keys) length = std::max(length, k.time);
    return length;
}

bool AnimationCurve::Segment(float t, size_t& a, size_t& b, float& fraction) const {
    if (keys.empty()) return false;
    // Outside the keys both indices name the same key, so the blend returns its value exactly,
    // whatever the ease.
    if (t <= keys.front().time) {
        a = b = 0;
        fraction = 0;
        return true;
    }
    if (t >= keys.back().time) {
        a = b = keys.size() - 1;
        fraction = 0;
        return true;
    }
    // First key strictly after t; the one before it starts the segment.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float time, const AnimationKey& k) { return time < k.time; });
    // The two early returns leave t strictly inside the range, so b is at least 1 and a valid
    // index. With keys at 0, 1 and 3 and t = 1.5, b is 2, a is 1 and the fraction before easing is
    // 0.5 / 2 = 0.25.
    b = static_cast<size_t>(it - keys.begin());
    a = b - 1;
    float span = keys[b].time - keys[a].time;
    fraction = span > 0 ? Ease::Apply(ease, (t - keys[a].time) / span) : 1.0f;
    return true;
}

// Unclamped so an overshooting ease (OutBack) can pass the key values.
float AnimationCurve::SampleValue(float t) const {
    size_t a, b;
    float f;
    if (!Segment(t, a, b, f)) return 0;
    return Mathf::LerpUnclamped(keys[a].value, keys[b].value, f);
}

Vector3 AnimationCurve::SampleVector(float t) const {
    size_t a, b;
    float f;
    if (!Segment(t, a, b, f)) return {};
    // Rotations are blended as plain degrees: halfway from 350 to 10 is 180, not 0.
    return keys[a].vector + (keys[b].vector - keys[a].vector) * f;
}

Color AnimationCurve::SampleColor(float t) const {
    size_t a, b;
    float f;
    if (!Segment(t, a, b, f)) return {};
    const Color& x = keys[a].color;
    const Color& y = keys[b].color;
    return {Mathf::LerpUnclamped(x.r, y.r, f), Mathf::LerpUnclamped(x.g, y.g, f),
            Mathf::LerpUnclamped(x.b, y.b, f), Mathf::LerpUnclamped(x.a, y.a, f)};
}

}  // namespace kora
