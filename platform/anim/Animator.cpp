/*
 * Runs a state machine in which the current state is held by name and its clip plays in player_.
 * Enabling or Play enters a state, which resolves the clip and starts the player; each frame then
 * advances the clock and tests the transitions against the clip time before and after that step.
 * Parameters set at run time are kept apart from their declarations. Faulty data is logged and
 * play goes on.
 */
#include "platform/anim/Animator.h"

#include <cmath>

#include "platform/anim/AnimationLibrary.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT_ORDER(Animator, 100);

void Animator::Parameter::Fields(FieldVisitor& f, Parameter& p) {
    f("name", p.name);
    f("value", p.value);
}

void Animator::Condition::Fields(FieldVisitor& f, Condition& c) {
    f("parameter", c.parameter);
    f("value", c.value);
}

void Animator::State::Fields(FieldVisitor& f, State& s) {
    f("name", s.name);
    f("clip", s.clip);
    f("speed", s.speed);
    f("loop", s.loop);
}

void Animator::Transition::Fields(FieldVisitor& f, Transition& t) {
    f("from", t.from);
    f("anyState", t.anyState);
    f("to", t.to);
    f("conditions", t.conditions);
    f("hasExitTime", t.hasExitTime);
    f("exitTime", t.exitTime);
    f("canTransitionToSelf", t.canTransitionToSelf);
}

void Animator::Fields(FieldVisitor& f, Animator& a) {
    f("parameters", a.parameters);
    f("states", a.states);
    f("transitions", a.transitions);
    f("clips", a.clips);
    f("defaultState", a.defaultState);
    f("speed", a.speed);
    f("useRealTime", a.useRealTime);
}

void Animator::Report(const std::string& key, const std::string& message) {
    // The key, not the message, decides what counts as a repeat, so a problem met every frame is
    // logged once.
    if (!warned_.insert(key).second) return;
    Logf("Animator on %s: %s", Owner().Path().c_str(), message.c_str());
}

// ---------------- parameters ----------------

void Animator::SetBool(std::string_view name, bool value) {
    // Without any declared parameters there is nothing to compare with, and each name is accepted
    // silently.
    if (!parameters.empty()) {
        bool declared = false;
        for (const auto& p : parameters) declared = declared || p.name == name;
        if (!declared)
            Report("param|" + std::string(name), "parameter \"" + std::string(name) +
                                                     "\" is not declared in its parameters; set anyway");
    }
    values_[std::string(name)] = value;
}

bool Animator::GetBool(std::string_view name) const {
    // A value set at run time wins over the declared one, which serves only until the first
    // SetBool for that name.
    if (auto it = values_.find(name); it != values_.end()) return it->second;
    for (const auto& p : parameters)
        if (p.name == name) return p.value;
    return false;
}

// ---------------- states ----------------

const Animator::State* Animator::FindState(std::string_view name) const {
    // The first of several states with the same name wins. The pointer refers into the vector and
    // must not be kept across changes to it.
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

std::string Animator::CurrentClipName() const {
    const AnimationClip* c = player_.Clip();
    return c ? c->name : std::string();
}

float Animator::CurrentClipLength() const { return player_.Clip() ? player_.Length() : 0.0f; }

// The state changes even if its clip cannot be found: the player is then started with a null clip,
// and transitions can still lead out of the state.
void Animator::Enter(const State& s) {
    state_ = s.name;
    stateLoops_ = s.loop;
    std::shared_ptr<const AnimationClip> clip;
    if (!s.clip.empty()) {
        // The loop runs to the end, so the last of several clips with this name wins. The clip is
        // prepared anew on each entry, so edits to the declared list show the next time the state
        // is entered.
        for (const auto& c : clips)
            if (c.name == s.clip) clip = AnimationClip::Prepare(c);
        if (!clip) {
            std::string error;
            clip = AnimationLibrary::Get(GetWorld().ContentDir(), s.clip, &error);
            if (!clip)
                Report("clip|" + s.clip, "state \"" + s.name + "\": no clip \"" + s.clip +
                                             "\" in its clips or content/animations (" + error + ")");
        }
    }
    auto wrap = s.loop ? AnimationClip::WrapMode::Loop : AnimationClip::WrapMode::ClampForever;
    // Fixed on entry: a state speed of 2 under a component speed of 0.5 plays at 1, and a later
    // change to either waits for the next entry.
    float rate = s.speed * speed;
    auto problems = player_.Start(Owner(), clip, wrap, rate);
    for (const auto& p : problems) Report("bind|" + s.clip + "|" + p, "clip \"" + s.clip + "\": " + p);
}

bool Animator::Play(std::string_view stateName) {
    // Play may come before the component is enabled, so the data is checked here as well.
    Validate();
    const State* s = FindState(stateName);
    // An unknown name leaves the current state running.
    if (!s) {
        Report("play|" + std::string(stateName), "Play: no state \"" + std::string(stateName) + "\"");
        return false;
    }
    Enter(*s);
    fresh_ = true;
    return true;
}

// ---------------- frame ----------------

void Animator::Validate() {
    if (validated_) return;
    // The check runs once per component; states or transitions changed later are not checked
    // again.
    validated_ = true;
    if (!defaultState.empty() && !FindState(defaultState))
        Report("default", "defaultState \"" + defaultState + "\" is not one of its states");
    for (size_t i = 0; i < transitions.size(); ++i) {
        const Transition& t = transitions[i];
        std::string where = "transition " + std::to_string(i) + " (" + (t.anyState ? "any state" : t.from) +
                            " -> " + t.to + ")";
        // The chain reports at most one of these problems per transition, the first that applies.
        if (!t.anyState && !FindState(t.from))
            Report("t" + std::to_string(i), where + ": no state \"" + t.from + "\"; it is never taken");
        else if (!FindState(t.to))
            Report("t" + std::to_string(i), where + ": no state \"" + t.to + "\"; it is never taken");
        else if (t.conditions.empty() && !t.hasExitTime)
            Report("t" + std::to_string(i), where + ": has neither conditions nor an exit time; it is never taken");
        if (!parameters.empty())
            for (const auto& c : t.conditions) {
                bool declared = false;
                for (const auto& p : parameters) declared = declared || p.name == c.parameter;
                if (!declared)
                    Report("cond|" + c.parameter, where + ": parameter \"" + c.parameter + "\" is not declared");
            }
    }
}

// The argument previous is the normalised clip time before this frame's step; the player already
// holds the time after it.
bool Animator::Holds(const Transition& t, double previous) const {
    if (t.anyState) {
        // Without this test an any-state transition would restart its own target every frame while
        // its conditions hold.
        if (!t.canTransitionToSelf && t.to == state_) return false;
    } else if (t.from != state_) {
        return false;
    }
    // A transition with nothing to wait for would be taken every frame; Validate reports it.
    if (t.conditions.empty() && !t.hasExitTime) return false;
    if (!FindState(t.to)) return false;
    for (const auto& c : t.conditions)
        if (GetBool(c.parameter) != c.value) return false;
    // Without a loop, any time from the exit time on will do. On a loop the whole numbers of now -
    // e and previous - e are compared: with e = 0.75, going from 1.70 to 1.80 gives 1 against 0
    // and counts, while 1.80 to 1.90 gives 1 against 1 and does not. If a condition fails on the
    // crossing frame, the next chance comes one pass later.
    if (t.hasExitTime) {
        double now = player_.NormalizedTime();
        double e = t.exitTime;
        if (now < e) return false;
        // On a loop below 1, only the frame that crosses e in some pass counts.
        if (stateLoops_ && e < 1 && player_.Length() > 0 && std::floor(now - e) <= std::floor(previous - e))
            return false;
    }
    return true;
}

bool Animator::TryTransitions(double previous) {
    // The first round takes the any-state transitions, the second the others. Returning after one
    // entry keeps a chain of states from being run through in a single frame.
    for (bool any : {true, false})
        for (const auto& t : transitions)
            if (t.anyState == any && Holds(t, previous)) {
                std::string to = t.to;  // Enter does not touch the list, but keep the name safe
                // Holds has already found this state, so the pointer is not null.
                Enter(*FindState(to));
                return true;
            }
    return false;
}

void Animator::OnEnabled() {
    Validate();
    // An unknown default falls back to the first state, and with no states nothing is entered.
    // Enabling again starts over from this state instead of resuming.
    const State* s = defaultState.empty() ? (states.empty() ? nullptr : &states.front()) : FindState(defaultState);
    if (!s && !states.empty()) s = &states.front();
    if (!s) return;
    Enter(*s);
    fresh_ = true;
}

void Animator::OnFrame() {
    if (state_.empty()) return;
    double previous = player_.NormalizedTime();
    // The clock stands still on the first frame after enabling or Play, so the first keys stay
    // visible for a frame. For an exit time of 0 on a loop, previous = -1 makes the comparison at
    // time 0 read 0 against -1, which counts as a crossing.
    if (fresh_) {
        fresh_ = false;
        // An exit time of 0 may still be taken on the first frame.
        previous = -1;
    } else {
        const TimeState& t = Time();
        player_.Advance(useRealTime ? t.unscaledDeltaTime : t.deltaTime);
    }
    // A state entered here leaves fresh_ false: its first keys are applied in this frame already,
    // and the clock moves it on the next.
    TryTransitions(previous);
}

}  // namespace kora
