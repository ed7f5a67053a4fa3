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
    probeFrames_ = 0;
}

float DynamicResolution::Update(float frameMs) {
    if (frameMs <= 0 || frameMs > 250) return scale_;  // a hitch, not the steady cost
    // The first frames at a new size also make its target: not the steady cost either.
    if (++framesSinceChange_ <= kSkipAfterChange) return scale_;
    smoothedMs_ = smoothedMs_ < 0 ? frameMs : smoothedMs_ + (frameMs - smoothedMs_) * 0.1f;

    auto change = [&](float to) {
        scale_ = std::clamp(to, kMinScale, kMaxScale);
        smoothedMs_ = -1;
        framesSinceChange_ = 0;
    };
    if (probing_ && probeFrames_ < kProbeJudgeFrames) {
        probeSumMs_ += frameMs;
        if (++probeFrames_ == kProbeJudgeFrames && probeSumMs_ / kProbeJudgeFrames > targetMs_ * 1.1f) {
            probing_ = false;
            probeWait_ = std::min(probeWait_ * 2, 3600);
            change(probeFrom_);
            return scale_;
        }
    }
    if (framesSinceChange_ < kSettleFrames) return scale_;

    if (smoothedMs_ > targetMs_ * 1.1f) {
        if (scale_ <= kMinScale) return scale_;
        if (probing_) probeWait_ = std::min(probeWait_ * 2, 3600);  // that step up did not hold
        probing_ = false;
        // The pixel cost goes with the square of the scale; part of a frame does not shrink with
        // it (the interface, the stretch onto the window), so a frame far over the target takes a
        // big step at once and a slow device reaches the floor within a second or two.
        float k = std::sqrt(targetMs_ / smoothedMs_);
        float to = scale_ * std::clamp(smoothedMs_ > targetMs_ * 1.5f ? k * 0.9f : k, 0.7f, 0.95f);
        // A view of exactly half the window is doubled onto it, which costs less than the filtered
        // stretch any other size takes: a step that would land just above the floor takes it.
        change(to < kMinScale + kStep ? kMinScale : to);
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
        probeFrom_ = scale_;
        probeSumMs_ = 0;
        probeFrames_ = 0;
        change(scale_ + kStep);
    }
    return scale_;
}

}  // namespace kora
