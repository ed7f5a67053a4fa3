/*
 * Turns a call stored as text into a real call on a live object. Resolve finds the component and
 * operation, Argument chooses between the stored text and a slider's value and converts it, and
 * Invoke runs the result; Check takes the same path without calling. The lookup is repeated on
 * every call, so nothing found is kept between them.
 */
#include "platform/ui/UiCall.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiActions.h"

namespace kora {
namespace {

// After a successful Resolve either setActive is true and both pointers are null, or both pointers
// are set. Callers must test setActive before touching `action`.
struct Resolved {
    Component* component = nullptr;
    const UiActions::Action* action = nullptr;
    bool setActive = false;
};

std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ", ") + s;
    return out.empty() ? "none" : out;
}

bool Resolve(const UiCall& call, Resolved& r, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    SceneObject* target = call.target.Get();
    if (!target) return fail("no target object (missing, or destroyed)");
    if (call.method.empty()) return fail("no method named");
    if (call.component == "SceneObject") {
        if (call.method != "SetActive")
            return fail("SceneObject offers only SetActive, not \"" + call.method + "\"");
        r.setActive = true;
        return true;
    }
    std::vector<std::string> seen;
    // Without a component name, components lacking the operation are passed over and the first
    // that offers it wins. With a name, the first component of that type decides, and a miss there
    // fails at once with the list of what it does offer.
    for (const auto& c : target->Components()) {
        if (!call.component.empty() && c->Type().name != call.component) continue;
        seen.push_back(c->Type().name);
        if (const auto* a = UiActions::Find(*c, call.method)) {
            r.component = c.get();
            r.action = a;
            return true;
        }
        if (!call.component.empty())
            return fail(call.component + " has no operation \"" + call.method + "\" (it has: " +
                        Join(UiActions::NamesFor(*c)) + ")");
    }
    if (!call.component.empty()) return fail(target->Path() + " has no component " + call.component);
    return fail("no component of " + target->Path() + " offers \"" + call.method + "\"");
}

bool Argument(const UiCall& call, UiActions::Param p, std::optional<float> value, UiActions::Arg& arg,
              std::string* error) {
    // Stored text takes precedence over the slider: with argument "2" and value 0.7 an int
    // operation receives 2.
    if (call.argument.empty() && value && p != UiActions::Param::None) {
        switch (p) {
            case UiActions::Param::Float: arg = *value; return true;
            // lround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
            case UiActions::Param::Int: arg = static_cast<int>(std::lround(*value)); return true;
            case UiActions::Param::Bool: arg = *value != 0; return true;
            case UiActions::Param::Text: {
                char text[32];
                // %g keeps six significant digits and drops trailing zeros: 0.5 becomes "0.5",
                // 1234567 becomes "1.23457e+06".
                std::snprintf(text, sizeof text, "%g", static_cast<double>(*value));
                arg = std::string(text);
                return true;
            }
            case UiActions::Param::None: break;
        }
    }
    // Text is let through because an empty string is a valid text, None because it takes nothing.
    // The others stop here to get a clearer message than Convert would give for "".
    if (call.argument.empty() && p != UiActions::Param::None && p != UiActions::Param::Text) {
        if (error) *error = "needs an argument: " + std::string(UiActions::ParamName(p));
        return false;
    }
    return UiActions::Convert(p, call.argument, arg, error);
}

}  // namespace

void UiCall::Fields(FieldVisitor& f, UiCall& c) {
    f("target", c.target);
    f("component", c.component);
    f("method", c.method);
    f("argument", c.argument);
}

// Formats the stored fields without looking up the operation, so it also works for a call that
// cannot be resolved.
std::string UiCall::Describe() const {
    std::string who = target ? target->Path() : std::string("(no target)");
    return who + ":" + (component.empty() ? "*" : component) + "." + method + "(" + argument + ")";
}

// With an empty argument, true only means that the target and operation exist: Invoke still fails
// for a bool, int or float operation if it is given no value.
bool UiCall::Check(std::string* error) const {
    Resolved r;
    if (!Resolve(*this, r, error)) return false;
    UiActions::Arg arg;
    UiActions::Param p = r.setActive ? UiActions::Param::Bool : r.action->param;
    // A slider may supply the value later, so an empty argument is fine for number operations.
    if (argument.empty()) return true;
    return Argument(*this, p, std::nullopt, arg, error);
}

bool UiCall::Invoke(std::optional<float> value, std::string* error) const {
    Resolved r;
    if (!Resolve(*this, r, error)) return false;
    UiActions::Arg arg;
    UiActions::Param p = r.setActive ? UiActions::Param::Bool : r.action->param;
    if (!Argument(*this, p, value, arg, error)) return false;
    // An exception derived from std::exception becomes a false result with its text; other thrown
    // types pass on to the caller.
    try {
        if (r.setActive)
            target->SetActive(std::get<bool>(arg));
        else
            r.action->call(*r.component, arg);
    } catch (const std::exception& e) {
        if (error) *error = std::string("the operation failed: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace kora
