/*
 * Builds tweens and gives game code handles to them. Each field tween reads its start value at the
 * call, fills a TweenState with an apply function that writes one eased step, and passes it to
 * Start. From there the runner's OnFrameEnd calls apply, and the last write goes through
 * TweenState::Finish. The handle shares that same state, so settings chained after the start still
 * take effect. The apply function must be set before Start, because Start may finish the tween at
 * once.
 */
#include "platform/anim/Tween.h"

#include <cmath>
#include <set>

#include "platform/anim/FieldAccess.h"
#include "platform/anim/TextReveal.h"
#include "platform/anim/TweenRunner.h"
#include "platform/anim/TweenState.h"
#include "platform/core/Log.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace kora {

// ---------------- the handle ----------------

Tween& Tween::SetRealTime(bool realTime) {
    if (auto s = state_) s->realTime = realTime;
    return *this;
}

Tween& Tween::SetEase(Ease::Kind ease) {
    if (auto s = state_) s->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // A non-finite delay is ignored and a negative one becomes 0. The runner counts this field
    // down, so a call on a waiting tween replaces what is left of the wait.
    if (auto s = state_; s && std::isfinite(seconds)) s->delaySeconds = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    auto s = state_;
    if (!s || !callback) return *this;
    // Start may have completed the tween before the caller could chain this call, so a late
    // callback runs here. While the tween runs, a second callback replaces the first; on a killed
    // tween it is dropped.
    if (s->phase == TweenState::Phase::Completed)
        callback();
    else if (s->phase == TweenState::Phase::Running)
        s->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::LinkTo(Component& owner) {
    // A tween that already has a target keeps it. A linked one still has an empty field, so
    // TweenRunner::Add does not take it for a rival on the same field.
    if (auto s = state_; s && !s->targeted) {
        s->target = &owner;
        s->targeted = true;
    }
    return *this;
}

bool Tween::IsActive() const {
    auto s = state_;
    return s && s->phase == TweenState::Phase::Running;
}

bool Tween::IsCompleted() const {
    auto s = state_;
    return s && s->phase == TweenState::Phase::Completed;
}

void Tween::Kill(bool complete) {
    // The local copy keeps the state alive even if the completion callback reassigns this handle.
    if (auto s = state_) s->Finish(complete);
}

// ---------------- starting tweens ----------------

namespace Tweens {
namespace {

// NaN, infinity and negative times become 0, which the runner treats as progress 1.
float Seconds(float s) { return std::isfinite(s) && s > 0 ? s : 0.0f; }

// Hands the tween to the world's runner. Without one (Install was never called) the value jumps to
// its end at once, so the screen still ends right; the handle then reads completed.
Tween Start(World* world, std::shared_ptr<TweenState> state) {
    TweenRunner* runner = world ? TweenRunner::Of(*world) : nullptr;
    if (!runner) {
        static std::set<const World*> warned;
        // Logs once per world pointer; a null world counts as one more.
        if (warned.insert(world).second)
            Log("Tweens: no tween runner for this world (Tweens::Install was not called, or the target is a "
                "template); tweens jump to their end");
        state->Finish(true);
        return Tween(std::move(state));  // completed: an OnComplete set now runs at once
    }
    return Tween(runner->Add(std::move(state)));
}

// Target and field together are the key by which a newer tween stops an older one. The caller
// still has to set apply.
std::shared_ptr<TweenState> Targeted(Component& target, std::string field, float seconds, bool realTime,
                                     Ease::Kind ease) {
    auto s = std::make_shared<TweenState>();
    s->target = &target;
    s->targeted = true;
    s->field = std::move(field);
    s->durationSeconds = Seconds(seconds);
    s->realTime = realTime;
    s->ease = ease;
    return s;
}

// A null result is handled like a world with no runner.
World* WorldOf(Component& c) { return c.Owner().GetWorld(); }

// The empty handle returned here ignores chained settings, and a callback given to it is dropped.
Tween Missing(Component& target, const std::string& field, const char* what) {
    Logf("Tweens: %s on %s has no %s field \"%s\"; nothing to tween", target.Type().name.c_str(),
         target.Owner().Path().c_str(), what, field.c_str());
    return {};
}

}  // namespace

std::unique_ptr<TweenRunner> Install(World& world) {
    if (TweenRunner::Of(world)) {
        Log("Tweens::Install: this world has a tween runner already");
        return nullptr;
    }
    return std::make_unique<TweenRunner>(world);
}

Tween Slider(Component& slider, float to, float seconds, bool snapWholeNumbers) {
    float from = 0;
    if (!FieldAccess::GetFloat(slider, "value", from)) return Missing(slider, "value", "number");
    bool whole = false;
    FieldAccess::GetBool(slider, "wholeNumbers", whole);
    bool snap = snapWholeNumbers || whole;
    float lo = 0, hi = 0;
    bool ranged = FieldAccess::GetFloat(slider, "minValue", lo) && FieldAccess::GetFloat(slider, "maxValue", hi) &&
                  lo <= hi;
    // With a range of 0 to 10 and snapping, a move from 2 to 12 ends at 10, and eased 0.3 gives
    // 4.4, written as 4.
    auto fit = [=](float v) {
        if (ranged) v = Mathf::Clamp(v, lo, hi);
        if (snap) v = std::round(v);
        return v;
    };
    if (!std::isfinite(to)) to = from;
    // The last step writes this value without calling fit again, so it has to be fitted here.
    to = fit(to);
    auto s = Targeted(slider, "value", seconds, true, Ease::Kind::Linear);
    Handle<Component> target(&slider);
    s->apply = [target, from, to, fit](float eased, bool end) {
        if (Component* c = target.Get()) FieldAccess::SetFloat(*c, "value", end ? to : fit(Mathf::LerpUnclamped(from, to, eased)));
    };
    return Start(WorldOf(slider), std::move(s));
}

Tween Text(Component& text, std::string to, float seconds, bool scrambleDigits, bool richText) {
    std::string current;
    // The text read is not used; the call only tests that the field exists.
    if (!FieldAccess::GetText(text, "text", current)) return Missing(text, "text", "text");
    World* world = WorldOf(text);
    TweenRunner* runner = world ? TweenRunner::Of(*world) : nullptr;
    Random* random = runner ? &runner->ScrambleRandom() : nullptr;  // the runner outlives its tweens
    auto s = Targeted(text, "text", seconds, true, Ease::Kind::Linear);
    Handle<Component> target(&text);
    s->apply = [target, to = std::move(to), scrambleDigits, richText, random](float eased, bool end) {
        Component* c = target.Get();
        if (!c) return;
        // Without a runner random is null, but Start then finishes the tween at once and only the
        // end step is written.
        if (end || !random)
            FieldAccess::SetText(*c, "text", to);
        else
            FieldAccess::SetText(*c, "text", TextReveal::Frame(to, eased, scrambleDigits, richText, *random));
    };
    return Start(world, std::move(s));
}

// The start value is read now, not when a delay runs out. If an older tween is moving the field,
// this one goes on from where that one stands.
Tween Field(Component& target, std::string field, float to, float seconds, Ease::Kind ease) {
    float from = 0;
    if (!FieldAccess::GetFloat(target, field, from)) return Missing(target, field, "number");
    // A non-finite goal gives a tween that holds the start value for its duration and still
    // completes.
    if (!std::isfinite(to)) to = from;
    auto s = Targeted(target, field, seconds, false, ease);
    Handle<Component> h(&target);
    s->apply = [h, field, from, to](float eased, bool end) {
        if (Component* c = h.Get()) FieldAccess::SetFloat(*c, field, end ? to : Mathf::LerpUnclamped(from, to, eased));
    };
    return Start(WorldOf(target), std::move(s));
}

Tween Field(Component& target, std::string field, Vector3 to, float seconds, Ease::Kind ease) {
    Vector3 from;
    if (!FieldAccess::GetVector3(target, field, from)) return Missing(target, field, "vector");
    if (!to.IsFinite()) to = from;
    auto s = Targeted(target, field, seconds, false, ease);
    Handle<Component> h(&target);
    s->apply = [h, field, from, to](float eased, bool end) {
        // An eased value outside 0..1 carries past the ends; only the end step is pinned to the
        // goal.
        if (Component* c = h.Get()) FieldAccess::SetVector3(*c, field, end ? to : from + (to - from) * eased);
    };
    return Start(WorldOf(target), std::move(s));
}

Tween Field(Component& target, std::string field, Color to, float seconds, Ease::Kind ease) {
    Color from;
    if (!FieldAccess::GetColor(target, field, from)) return Missing(target, field, "colour");
    auto s = Targeted(target, field, seconds, false, ease);
    Handle<Component> h(&target);
    s->apply = [h, field, from, to](float eased, bool end) {
        Component* c = h.Get();
        if (!c) return;
        auto mix = [eased](float a, float b) { return Mathf::LerpUnclamped(a, b, eased); };
        // Alpha is mixed like the other channels. Red going from 0.2 to 1 at eased 0.5 gives 0.6.
        Color v = end ? to : Color(mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a));
        FieldAccess::SetColor(*c, field, v);
    };
    return Start(WorldOf(target), std::move(s));
}

// With no target, nothing stops this tween early unless it is killed or linked, so whatever the
// setter captures must live that long.
Tween Float(std::function<void(float)> setter, float from, float to, float seconds, Ease::Kind ease) {
    if (!setter) return {};
    auto s = std::make_shared<TweenState>();
    s->durationSeconds = Seconds(seconds);
    s->ease = ease;
    s->apply = [setter = std::move(setter), from, to](float eased, bool end) {
        setter(end ? to : Mathf::LerpUnclamped(from, to, eased));
    };
    // With no current world, the setter receives the goal before this call returns.
    return Start(World::CurrentOrNull(), std::move(s));
}

Tween Float(std::function<float()> getter, std::function<void(float)> setter, float to, float seconds,
            Ease::Kind ease) {
    // The getter is called once, here. Without one the tween starts at its goal and the value does
    // not move.
    float from = getter ? getter() : to;
    return Float(std::move(setter), from, to, seconds, ease);
}

void Kill(Component& target, bool complete) {
    // Also reaches free tweens linked to this component. Without a runner there is nothing to end,
    // since Start finishes such tweens itself.
    if (World* world = WorldOf(target))
        if (TweenRunner* runner = TweenRunner::Of(*world)) runner->Kill(target, complete);
}

}  // namespace Tweens
}  // namespace kora
