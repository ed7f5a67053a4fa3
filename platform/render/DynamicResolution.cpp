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
    // The step down for a frame of `ms`. The pixel cost goes with the square of the scale; part of a
    // frame does not shrink with it (the interface, the stretch onto the window), so a frame far
    // over the target takes a big step at once and a slow device reaches the floor within a second
    // or two.
    auto stepDown = [&](float ms) {
        float k = std::sqrt(targetMs_ / ms);
        float to = scale_ * std::clamp(ms > targetMs_ * 1.5f ? k * 0.9f : k, 0.7f, 0.95f);
        // A view of exactly half the window is doubled onto it, which costs far less than the
        // filtered stretch any other size takes: a step that would land near the floor takes it.
        change(to < kMinScale + 2 * kStep ? kMinScale : to);
    };
    if (probing_ && probeFrames_ < kProbeJudgeFrames) {
        probeSumMs_ += frameMs;
        // It holds only if its frames fit the target. Frames just over it would be kept by the
        // steady rule below (which leaves room for a display's vsync), and each is a frame missed.
        if (++probeFrames_ == kProbeJudgeFrames && probeSumMs_ / kProbeJudgeFrames > targetMs_ * 1.02f) {
            probing_ = false;
            probeWait_ = std::min(probeWait_ * 2, 3600);
            change(probeFrom_);
            return scale_;
        }
    }
    // Frames plainly over the target at a new size (a scene's start, a slow device on its way down)
    // are each a long one: the median of the first few is enough to take the next step down, as a
    // try up that plainly does not hold is undone. The median, so that one late hitch of a scene's
    // start does not send a fast device to the floor.
    if (!probing_ && framesSinceChange_ <= kSkipAfterChange + kProbeJudgeFrames) {
        firstMs_[framesSinceChange_ - kSkipAfterChange - 1] = frameMs;
        if (framesSinceChange_ == kSkipAfterChange + kProbeJudgeFrames && scale_ > kMinScale) {
            float sorted[kProbeJudgeFrames];
            std::copy(firstMs_, firstMs_ + kProbeJudgeFrames, sorted);
            std::nth_element(sorted, sorted + kProbeJudgeFrames / 2, sorted + kProbeJudgeFrames);
            const float median = sorted[kProbeJudgeFrames / 2];
            if (median > targetMs_ * 1.15f) {
                stepDown(median);
                return scale_;
            }
        }
    }
    if (framesSinceChange_ < kSettleFrames) return scale_;

    if (smoothedMs_ > targetMs_ * 1.1f) {
        if (scale_ <= kMinScale) return scale_;
        if (probing_) probeWait_ = std::min(probeWait_ * 2, 3600);  // that step up did not hold
        probing_ = false;
        stepDown(smoothedMs_);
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
