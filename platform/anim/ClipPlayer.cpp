/*
 * Runs a playback clock over a bound clip: Start binds it and shows time 0, Advance adds scaled
 * time to an unwrapped clock, and WrappedTime folds that clock into the clip for each apply.
 */
#include "platform/anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>

namespace kora {

std::vector<std::string> ClipPlayer::Start(SceneObject& root, std::shared_ptr<const AnimationClip> clip,
                                           AnimationClip::WrapMode wrap, float speed) {
    // Must come before the move below, which empties the pointer.
    length_ = clip ? clip->Length() : 0;
    auto problems = binding_.Bind(root, std::move(clip));
    wrap_ = wrap;
    speed_ = std::isfinite(speed) ? std::max(0.0f, speed) : 0.0f;
    elapsed_ = 0;
    playing_ = binding_.Clip() != nullptr;
    if (playing_) binding_.Apply(0);
    return problems;
}

float ClipPlayer::WrappedTime() const {
    if (length_ <= 0) return 0;
    double t = elapsed_;
    switch (wrap_) {
        case AnimationClip::WrapMode::Once:
        case AnimationClip::WrapMode::ClampForever: t = std::min(t, static_cast<double>(length_)); break;
        case AnimationClip::WrapMode::Loop: t = std::fmod(t, static_cast<double>(length_)); break;
        case AnimationClip::WrapMode::PingPong: {
            double u = std::fmod(t, 2.0 * length_);
            // With length 2 and 3 seconds elapsed, u is 3 and the time runs back to 4 - 3 = 1.
            t = u <= length_ ? u : 2.0 * length_ - u;
            break;
        }
    }
    return static_cast<float>(t);
}

void ClipPlayer::Advance(float deltaSeconds) {
    if (!playing_) return;
    if (std::isfinite(deltaSeconds) && deltaSeconds > 0) elapsed_ += static_cast<double>(deltaSeconds) * speed_;
    binding_.Apply(WrappedTime());
    // Tested after the apply, so the clamped end pose is already written when playback stops.
    if (wrap_ == AnimationClip::WrapMode::Once && elapsed_ >= length_) playing_ = false;
}

}  // namespace kora
