#pragma once
// A small state machine of clips on one layer: each state plays a clip; transitions move between
// states when bool parameters hold given values, optionally only after a point of the clip.
//
// Scene file:
//   { "type": "Animator", "defaultState": "Hidden", "useRealTime": true,
//     "parameters": [ { "name": "BarEnabled", "value": false } ],
//     "states": [ { "name": "Hidden", "clip": "BarHidden" },
//                 { "name": "Shown", "clip": "BarShow", "speed": 1, "loop": false } ],
//     "transitions": [
//       { "from": "Hidden", "to": "Shown", "conditions": [ { "parameter": "BarEnabled", "value": true } ] },
//       { "from": "Shown", "to": "Hidden", "hasExitTime": true, "exitTime": 1,
//         "conditions": [ { "parameter": "BarEnabled", "value": false } ] },
//       { "anyState": true, "to": "Win", "conditions": [ { "parameter": "Win", "value": true } ] } ],
//     "clips": [ CLIP, ... ] }
// A state's clip is looked up in "clips" first, then in content/animations. Each frame the clock
// moves, then the first transition that holds is taken (any-state transitions first, then those of
// the current state, in file order; at most one per frame); the new state shows its first keys at
// once. Enabling the component enters the default state (the first state when unset); parameter
// values are kept.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Component.h"

namespace kora {

class Animator : public Component {
public:
    struct Parameter {
        std::string name;
        bool value = false;  // initial value
        static void Fields(FieldVisitor& f, Parameter& p);
    };
    struct Condition {
        std::string parameter;
        bool value = true;  // the transition needs the parameter to equal this
        static void Fields(FieldVisitor& f, Condition& c);
    };
    struct State {
        std::string name;
        std::string clip;   // "" = a state that animates nothing
        float speed = 1;    // playback rate; negative counts as 0
        bool loop = false;  // false: holds the last keys once the clip ends
        static void Fields(FieldVisitor& f, State& s);
    };
    struct Transition {
        std::string from;           // state name; ignored for any-state transitions
        bool anyState = false;      // may be taken from every state
        std::string to;
        std::vector<Condition> conditions;  // all must hold
        bool hasExitTime = false;   // also wait for exitTime
        float exitTime = 1;         // normalised clip time (1 = end of a pass); on a looping state
                                    // below 1 it is reached once per pass
        bool canTransitionToSelf = false;  // any-state only: whether it may restart its own target
        static void Fields(FieldVisitor& f, Transition& t);
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::vector<AnimationClip> clips;  // clips declared on this component
    std::string defaultState;          // "" = the first state
    float speed = 1;                   // multiplies every state's speed
    bool useRealTime = false;          // run on real time, so menus animate while the game is paused

    // Parameters. Setting an undeclared name creates it (logged once when parameters are declared,
    // as it is likely a typo); reading an unknown name gives false.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    // Jumps to a state and plays its clip from the first key; false (logged) for an unknown state.
    bool Play(std::string_view stateName);
    const std::string& CurrentStateName() const { return state_; }
    bool IsInState(std::string_view stateName) const { return state_ == stateName; }
    // The current state's clip: its name ("" without one) and length in seconds (0 without one).
    std::string CurrentClipName() const;
    float CurrentClipLength() const;
    // Seconds of clip played in the current state over the clip's length (1 = the end of a pass).
    double NormalizedTime() const { return player_.NormalizedTime(); }

    void OnEnabled() override;
    void OnFrame() override;

    static void Fields(FieldVisitor& f, Animator& a);

private:
    const State* FindState(std::string_view name) const;
    void Enter(const State& s);
    bool TryTransitions(double previousNormalized);
    bool Holds(const Transition& t, double previousNormalized) const;
    void Validate();
    void Report(const std::string& key, const std::string& message);

    ClipPlayer player_;
    std::string state_;
    bool stateLoops_ = false;
    bool fresh_ = false;      // entered by Play or enabling since the last OnFrame: hold the first keys
    bool validated_ = false;
    std::map<std::string, bool, std::less<>> values_;  // set by SetBool; others read their declared value
    std::set<std::string> warned_;
};

}  // namespace kora
