#include "platform/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace kora {

void DynamicResolution::Reset(float scale) {
    scale_ = std::clamp(scale, kMinScale, kMaxScale);
    smoothedMs_ = -1;
    framesSinceChange_ = 0;
    probeWait_ = kFirstProbeWait;
    probing_ = false;
}

float DynamicResolution::Update(float frameMs) {
    if (frameMs <= 0 || frameMs > 250) return scale_;  // a hitch, not the steady cost
    smoothedMs_ = smoothedMs_ < 0 ? frameMs : smoothedMs_ + (frameMs - smoothedMs_) * 0.1f;
    ++framesSinceChange_;
    if (framesSinceChange_ < kSettleFrames) return scale_;

    auto change = [&](float to) {
        scale_ = std::clamp(to, kMinScale, kMaxScale);
        smoothedMs_ = -1;
        framesSinceChange_ = 0;
    };
    if (smoothedMs_ > targetMs_ * 1.1f) {
        if (scale_ <= kMinScale) return scale_;
        if (probing_) probeWait_ = std::min(probeWait_ * 2, 3600);  // that step up did not hold
        probing_ = false;
        // The pixel cost goes with the square of the scale.
        change(scale_ * std::clamp(std::sqrt(targetMs_ / smoothedMs_), 0.8f, 0.95f));
        return scale_;
    }
    if (probing_ && framesSinceChange_ > 120) {
        probing_ = false;  // held: later tries come sooner again
        probeWait_ = kFirstProbeWait;
    }
    if (scale_ >= kMaxScale) return scale_;
    // A step of 0.05 costs up to a fifth more pixels: clear headroom is well under that.
    bool headroom = smoothedMs_ < targetMs_ * 0.7f && framesSinceChange_ > 60;
    if (headroom || framesSinceChange_ > probeWait_) {
        probing_ = !headroom;
        change(scale_ + 0.05f);
    }
    return scale_;
}

}  // namespace kora
