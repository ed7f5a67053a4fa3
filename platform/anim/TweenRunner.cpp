#include "platform/anim/TweenRunner.h"

#include <algorithm>
#include <map>

#include "platform/anim/TweenState.h"
#include "platform/core/Log.h"

namespace kora {
namespace {
std::map<const World*, TweenRunner*>& Runners() {
    static std::map<const World*, TweenRunner*> runners;
    return runners;
}
}  // namespace

TweenRunner::TweenRunner(World& world) : world_(world) {
    world_.AddSystem(this);
    Runners().emplace(&world_, this);  // Install refuses a second runner, so this is the first
}

TweenRunner::~TweenRunner() {
    world_.RemoveSystem(this);
    auto& runners = Runners();
    if (auto it = runners.find(&world_); it != runners.end() && it->second == this) runners.erase(it);
    // Handles still held by game code read inactive from here on.
    for (auto& t : tweens_) t->phase = TweenState::Phase::Killed;
}

TweenRunner* TweenRunner::Of(World& world) {
    auto& runners = Runners();
    auto it = runners.find(&world);
    return it == runners.end() ? nullptr : it->second;
}

std::shared_ptr<TweenState> TweenRunner::Add(std::shared_ptr<TweenState> tween) {
    tween->createdFrame = world_.time.frameCount;
    if (tween->targeted && !tween->field.empty())
        for (auto& t : tweens_)
            if (t->phase == TweenState::Phase::Running && t->targeted && t->target == tween->target &&
                t->field == tween->field)
                t->Finish(false);
    tweens_.push_back(tween);
    return tween;
}

void TweenRunner::Kill(const Component& target, bool complete) {
    // By index: a completion callback may start new tweens.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        auto t = tweens_[i];
        if (t->targeted && t->target.Get() == &target) t->Finish(complete);
    }
}

void TweenRunner::KillAll(bool complete) {
    for (size_t i = 0; i < tweens_.size(); ++i) {
        auto t = tweens_[i];
        t->Finish(complete);
    }
}

size_t TweenRunner::ActiveCount() const {
    size_t n = 0;
    for (const auto& t : tweens_) n += t->phase == TweenState::Phase::Running;
    return n;
}

void TweenRunner::OnFrameEnd(World& world) {
    const TimeState& time = world.time;
    // By index, and only those present at the start: callbacks may add tweens, which wait a frame.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<TweenState> t = tweens_[i];  // kept alive through its own callback
        if (t->phase != TweenState::Phase::Running) continue;
        if (t->targeted && !t->target) {
            t->phase = TweenState::Phase::Killed;  // its component is gone: nothing to write, no callback
            continue;
        }
        double dt = t->realTime ? time.unscaledDeltaTime : time.deltaTime;
        if (t->createdFrame == time.frameCount || !(dt > 0)) dt = 0;
        if (t->delaySeconds > 0) {
            t->delaySeconds -= dt;
            if (t->delaySeconds > 0) continue;
            dt = -t->delaySeconds;  // the part of the step past the delay
            t->delaySeconds = 0;
        }
        t->elapsedSeconds += dt;
        double progress = t->durationSeconds > 0 ? t->elapsedSeconds / t->durationSeconds : 1.0;
        if (progress >= 1) {
            t->Finish(true);
        } else if (t->apply) {
            t->apply(Ease::Apply(t->ease, static_cast<float>(progress)), false);
        }
    }
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& t) { return t->phase != TweenState::Phase::Running; });
}

}  // namespace kora
