#pragma once
// Plays one clip on one object: the playback clock, the wrap mode and the bound curves. Shared by
// SimpleAnimation and Animator; the owner chooses game or real time and passes each frame's step.

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/ClipBinding.h"

namespace kora {

class SceneObject;

class ClipPlayer {
public:
    // Binds `clip` to `root` and applies its first keys at once; returns the curves that could not
    // be bound. A negative speed counts as 0.
    std::vector<std::string> Start(SceneObject& root, std::shared_ptr<const AnimationClip> clip,
                                   AnimationClip::WrapMode wrap, float speed);
    // Moves the clock by `deltaSeconds` times the speed and applies the clip there. A Once clip that
    // reaches its end applies its last keys exactly and stops.
    void Advance(float deltaSeconds);
    void Stop() { playing_ = false; }

    bool IsPlaying() const { return playing_; }
    const AnimationClip* Clip() const { return binding_.Clip(); }
    float Length() const { return length_; }
    // Seconds played since Start, not wrapped (a loop keeps counting).
    double ElapsedSeconds() const { return elapsed_; }
    // Elapsed over length: 1 at the end of the first pass; a clip without length reads 1.
    double NormalizedTime() const { return length_ > 0 ? elapsed_ / length_ : 1.0; }

private:
    float WrappedTime() const;

    ClipBinding binding_;
    AnimationClip::WrapMode wrap_ = AnimationClip::WrapMode::Once;
    float speed_ = 1;
    float length_ = 0;
    double elapsed_ = 0;  // double: menus loop for hours
    bool playing_ = false;
};

}  // namespace kora
