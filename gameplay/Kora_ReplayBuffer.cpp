/*
 * Stores samples back to back in a flat array used as a ring and reads them by age; Reset has to
 * come before the first Push, because the slot arithmetic takes remainders by capacity_.
 */
#include "gameplay/Kora_ReplayBuffer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kora {

void Kora_ReplayBuffer::Reset(size_t objects, float seconds, float sampleSeconds) {
    assert(sampleSeconds > 0 && seconds >= 0);
    objects_ = objects;
    sampleSeconds_ = sampleSeconds;
    // Both ends count: 8 s sampled every 0.5 s gives 16 + 1 = 17 samples.
    capacity_ = static_cast<size_t>(std::lround(seconds / sampleSeconds)) + 1;
    poses_.assign(capacity_ * objects_, Pose{});
    poses_.shrink_to_fit();
    Clear();
}

Kora_ReplayBuffer::Pose* Kora_ReplayBuffer::Push() {
    Pose* slot = poses_.data() + next_ * objects_;
    next_ = (next_ + 1) % capacity_;
    count_ = std::min(count_ + 1, capacity_);
    return slot;
}

const Kora_ReplayBuffer::Pose& Kora_ReplayBuffer::At(size_t sample, size_t object) const {
    assert(sample < count_ && object < objects_);
    // capacity_ is added before the subtraction so the unsigned value can't go below zero. With
    // capacity 5, count 3 and next_ 1, the oldest slot is (1 + 5 - 3) % 5 = 3.
    const size_t oldest = (next_ + capacity_ - count_) % capacity_;
    return poses_[((oldest + sample) % capacity_) * objects_ + object];
}

Kora_ReplayBuffer::Pose Kora_ReplayBuffer::Blend(float seconds, size_t object) const {
    if (count_ == 0) return {};
    const float at = std::clamp(seconds / sampleSeconds_, 0.0f, static_cast<float>(count_ - 1));
    const size_t i = std::min(static_cast<size_t>(at), count_ - 1);
    // At the newest sample j equals i, so At is never asked past the end.
    const size_t j = std::min(i + 1, count_ - 1);
    const float t = at - static_cast<float>(i);
    const Pose& a = At(i, object);
    const Pose& b = At(j, object);
    if (!a.active || !b.active || Vector3::Distance(a.position, b.position) > kJumpMetres) return t < 0.5f ? a : b;
    return {Vector3::Lerp(a.position, b.position, t), Quaternion::Slerp(a.rotation, b.rotation, t), true};
}

}  // namespace kora
