/*
 * Measures clips and turns a declared clip into the sorted, shared form that is played.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

namespace kora {

void AnimationClip::Fields(FieldVisitor& f, AnimationClip& c) {
    f("name", c.name);
    f("curves", c.curves);
}

float AnimationClip::Length() const {
    float length = 0;
    for (const auto& c : curves) length = std::max(length, c.Length());
    return length;
}

std::shared_ptr<const AnimationClip> AnimationClip::Prepare(AnimationClip clip) {
    // AnimationCurve::Segment searches by halves and reads the first and last key as the time
    // limits, so it needs ascending times.
    for (auto& c : clip.curves)
        std::stable_sort(c.keys.begin(), c.keys.end(),
                         [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    return std::make_shared<const AnimationClip>(std::move(clip));
}

}  // namespace kora
