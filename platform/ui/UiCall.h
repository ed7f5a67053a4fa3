#pragma once
// One bound call of a button or slider, as scene files write it:
//   {"target": "Menu/Handler", "component": "Kora_MenuHandlerGameplay", "method": "PauseGame",
//    "argument": "2"}
// `component` names a registered component type on the target (empty: the first component there
// that offers `method`); the operation is one registered with UiActions. The argument is text,
// converted to what the operation takes ("2" for an int, "0.5" for a float, "true" for a bool);
// numbers are written in quotes. "component": "SceneObject" with "method": "SetActive" shows or
// hides the target itself, so menus can switch panels without code.

#include <optional>
#include <string>

#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;

struct UiCall {
    Handle<SceneObject> target;
    std::string component;
    std::string method;
    std::string argument;  // optional; empty passes a slider's value to a number operation

    static void Fields(FieldVisitor& f, UiCall& c);

    // Makes the call. `value` (a slider's new value) is what a one-parameter operation gets when
    // `argument` is empty. False, with *error saying what is wrong, when nothing was called.
    bool Invoke(std::optional<float> value, std::string* error) const;
    // Whether Invoke could call something, without calling it.
    bool Check(std::string* error) const;
    std::string Describe() const;  // "Menu/Handler:Kora_MenuHandlerGameplay.PauseGame(2)"
};

}  // namespace kora
