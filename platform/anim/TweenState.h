#pragma once
// One running tween, shared between the runner that advances it and the Tween handles game code
// keeps. Only the anim module includes this.

#include <functional>
#include <string>

#include "platform/anim/Ease.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace kora {

struct TweenState {
    enum class Phase { Running, Completed, Killed };

    Handle<Component> target;   // the tween ends quietly once this is destroyed
    bool targeted = false;      // whether `target` was ever set (a free tween has none)
    std::string field;          // with a target: a new tween on the same field replaces this one
    double durationSeconds = 0;
    double elapsedSeconds = 0;
    double delaySeconds = 0;
    bool realTime = false;      // real seconds instead of game seconds
    Ease::Kind ease = Ease::Kind::Linear;
    // Writes the value for an eased progress; `end` asks for the exact final value.
    std::function<void(float eased, bool end)> apply;
    std::function<void()> onComplete;
    long long createdFrame = -1;  // the frame it was made in does not advance it
    Phase phase = Phase::Running;

    // Ends the tween once; `complete` writes the final value and runs the completion callback.
    void Finish(bool complete) {
        if (phase != Phase::Running) return;
        phase = complete ? Phase::Completed : Phase::Killed;
        if (!complete) return;
        if (apply && (!targeted || target)) apply(1.0f, true);
        if (auto callback = std::move(onComplete)) callback();
    }
};

}  // namespace kora
