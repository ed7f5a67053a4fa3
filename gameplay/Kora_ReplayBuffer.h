#pragma once
// The last seconds of a play, for the instant replay: every tracked object's pose at a fixed rate,
// in a ring that keeps `seconds` of them. Reset sizes it once per play; nothing after that
// allocates, so recording costs a few copies per sample and the memory is fixed:
// Bytes() = objects × (seconds / sampleSeconds + 1) × sizeof(Pose).

#include <cstddef>
#include <vector>

#include "platform/core/Math.h"

namespace kora {

class Kora_ReplayBuffer {
public:
    struct Pose {
        Vector3 position;     // world
        Quaternion rotation;  // world
        bool active = false;  // shown at that moment (a pooled car not yet on the road, a coin taken)
    };

    // Room for `objects` poses per sample and as many samples as `seconds` spans at `sampleSeconds`
    // (both ends included); empties the ring.
    void Reset(size_t objects, float seconds, float sampleSeconds);
    void Clear() { count_ = 0, next_ = 0; }

    // The slot of a new sample, ObjectCount() poses to fill; the oldest sample goes once full.
    Pose* Push();

    static constexpr float kJumpMetres = 20;  // between two samples: a placement, not driving

    size_t ObjectCount() const { return objects_; }
    size_t Capacity() const { return capacity_; }
    size_t SampleCount() const { return count_; }
    float SampleSeconds() const { return sampleSeconds_; }
    // Seconds from the oldest kept sample to the newest.
    float Seconds() const { return count_ > 1 ? static_cast<float>(count_ - 1) * sampleSeconds_ : 0; }
    size_t Bytes() const { return poses_.capacity() * sizeof(Pose); }

    // Sample `sample` (0 = the oldest kept) of object `object`.
    const Pose& At(size_t sample, size_t object) const;
    // The pose `seconds` after the oldest sample, blended between its two neighbours (clamped to
    // the kept span). A jump (a pooled car sent ahead, a reset) or a change of visibility is not
    // blended: the nearer sample wins.
    Pose Blend(float seconds, size_t object) const;

private:
    std::vector<Pose> poses_;  // capacity_ samples × objects_, sample-major
    size_t objects_ = 0;
    size_t capacity_ = 0;
    size_t count_ = 0;  // samples kept
    size_t next_ = 0;   // slot of the next Push
    float sampleSeconds_ = 0;
};

}  // namespace kora
