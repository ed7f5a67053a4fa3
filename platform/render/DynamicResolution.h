#pragma once
// Scales the 3D view between 50 % and 100 % of the window to hold a frame time. It steps down
// quickly when frames run long (far over the target, by up to 30 % a step) and climbs back slowly: straight away when there is clear headroom,
// otherwise by trying a step up now and then (with a display's vsync a frame that fits shows no
// headroom) and waiting twice as long after each try that did not hold. A try that plainly does not
// hold is undone after a few frames rather than a full settling time: each of its frames is a long
// one; so is the next step down when the first frames at a size are plainly over. Frames of a
// hitch (a scene load) are ignored.

namespace kora {

class DynamicResolution {
public:
    static constexpr float kMinScale = 0.5f, kMaxScale = 1.0f;
    static constexpr float kStep = 0.05f;  // a step up

    explicit DynamicResolution(float targetMs = 1000.0f / 60.0f) : targetMs_(targetMs) {}
    void SetTarget(float targetMs) { targetMs_ = targetMs > 0 ? targetMs : targetMs_; }
    // One finished frame's time (ms); returns the scale for the next one.
    float Update(float frameMs);
    float Scale() const { return scale_; }
    void Reset(float scale = kMaxScale);

private:
    float targetMs_;
    float scale_ = kMaxScale;
    float smoothedMs_ = -1;     // < 0 until the first frame after a change
    int framesSinceChange_ = 0;
    int probeWait_ = kFirstProbeWait;
    bool probing_ = false;      // the last change was a step up that has yet to prove itself
    float probeFrom_ = kMaxScale;  // the scale before that step
    float probeSumMs_ = 0;      // its first frames, judged on their plain mean
    int probeFrames_ = 0;
    static constexpr int kSkipAfterChange = 2;   // frames after a change that are not averaged
    static constexpr int kSettleFrames = 20;     // after a change, before judging again
    static constexpr int kFirstProbeWait = 180;  // frames at the target before trying a step up
    static constexpr int kProbeJudgeFrames = 5;  // frames of a try up that show it does not hold
    float firstMs_[kProbeJudgeFrames] = {};      // the first judged frames at the current size
};

}  // namespace kora
