#pragma once
// Tweens: values moved smoothly over time by the world's TweenRunner, for UI (a slider filling, a
// score counting up) and anything with a getter and setter.
//
//   auto runner = Tweens::Install(world);               // once per world; keep it, destroy it first
//   Tweens::Slider(*slider, 12, 0.5f, true);             // the component's "value" field, whole numbers
//   Tweens::Text(*label, "<b>Score</b> 1250", 1.0f, true, true).OnComplete([] { ... });
//   Tweens::Float([&] { return volume; }, [&](float v) { volume = v; }, 0, 2.0f, Ease::Kind::Out)
//       .LinkTo(*this);                                  // stops if this component is destroyed
//
// Slider and Text run on real time by default (they must move while the game is frozen at time
// scale 0); the others on game time. A tween on a component's field replaces one already running
// on the same field, which stops where it is. A tween whose component is destroyed ends quietly,
// without its callback. Completion writes the exact target value before the callback runs.

#include <functional>
#include <memory>
#include <string>

#include "platform/anim/Ease.h"
#include "platform/core/Math.h"

namespace kora {

class Component;
class World;
class TweenRunner;
struct TweenState;

// A handle on a tween; cheap to copy, safe to keep after the tween ends (it then reads inactive, and
// keeps only the tween's small record alive).
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> state) : state_(std::move(state)) {}

    Tween& SetRealTime(bool realTime = true);  // real seconds, unaffected by the time scale
    Tween& SetEase(Ease::Kind ease);
    Tween& SetDelay(float seconds);            // waits before moving, on the tween's own clock
    // Runs once the tween completes (not when killed). On a tween already completed it runs at once.
    Tween& OnComplete(std::function<void()> callback);
    // Ends the tween quietly when `owner` is destroyed (for free tweens capturing its members).
    Tween& LinkTo(Component& owner);

    bool IsActive() const;
    bool IsCompleted() const;
    // Ends the tween now; with `complete` it first jumps to the end and runs its callback.
    void Kill(bool complete = false);

private:
    std::shared_ptr<TweenState> state_;
};

namespace Tweens {

// Creates the world's tween runner and plugs it into the frame (after every OnAfterFrame). The
// caller owns it and must destroy it before the world. Returns nullptr if the world has one already.
std::unique_ptr<TweenRunner> Install(World& world);

// Moves a component's "value" field to `to` (clamped into its "minValue".."maxValue" when it
// declares them). Rounds to whole numbers when `snapWholeNumbers` or its "wholeNumbers" field is set.
Tween Slider(Component& slider, float to, float seconds, bool snapWholeNumbers = false);

// Moves a component's "text" field to `to` (see TextReveal for the in-between texts); it always ends
// on exactly `to`.
Tween Text(Component& text, std::string to, float seconds, bool scrambleDigits = true, bool richText = true);

// Any named field of a component: a number, vector or colour ("fillAmount", "anchoredPosition",
// "color"). Game time by default.
Tween Field(Component& target, std::string field, float to, float seconds, Ease::Kind ease = Ease::Kind::Linear);
Tween Field(Component& target, std::string field, Vector3 to, float seconds, Ease::Kind ease = Ease::Kind::Linear);
Tween Field(Component& target, std::string field, Color to, float seconds, Ease::Kind ease = Ease::Kind::Linear);

// A free value through a setter, in the current world; game time by default.
Tween Float(std::function<void(float)> setter, float from, float to, float seconds,
            Ease::Kind ease = Ease::Kind::Linear);
// The same, starting from the getter's value now.
Tween Float(std::function<float()> getter, std::function<void(float)> setter, float to, float seconds,
            Ease::Kind ease = Ease::Kind::Linear);

// Ends every tween on `target` (without callbacks, or completed with `complete`).
void Kill(Component& target, bool complete = false);

}  // namespace Tweens

}  // namespace kora
