#pragma once
// Reads and writes one declared field of any component by name, so animations and tweens can drive
// UI and game components without including their headers ("fillAmount" on an image, "text" on a
// label, "anchoredPosition" on a rect). Every call visits the component's declared fields (see
// platform/core/Field.h); nothing is cached between calls, because a component may declare a field
// through a temporary it copies back to a setter. The Transform is special-cased to its setters,
// so writes bump its version like any other move.
//
// Conversions: GetFloat/SetFloat also accept int fields (rounded on write) and bool fields (true
// above 0.5); GetVector3/SetVector3 also accept rotation fields as Euler degrees. For the Transform:
// "localPosition", "localScale", and "localRotation" or "localEulerAngles" (Euler degrees).

#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace kora {

class Component;

class FieldAccess {
public:
    enum class Kind { None, Bool, Int, Float, Text, Vector3, Rotation, Color, Enum, Other };

    // The declared type of the field, or None when the component declares no such field.
    static Kind KindOf(Component& c, std::string_view field);

    // Each returns false (leaving `out` or the component untouched) when the field is missing or
    // of a type that does not convert.
    static bool GetFloat(Component& c, std::string_view field, float& out);
    static bool SetFloat(Component& c, std::string_view field, float value);
    static bool GetBool(Component& c, std::string_view field, bool& out);
    static bool SetBool(Component& c, std::string_view field, bool value);
    static bool GetVector3(Component& c, std::string_view field, Vector3& out);
    static bool SetVector3(Component& c, std::string_view field, Vector3 value);
    static bool GetColor(Component& c, std::string_view field, Color& out);
    static bool SetColor(Component& c, std::string_view field, Color value);
    static bool GetText(Component& c, std::string_view field, std::string& out);
    static bool SetText(Component& c, std::string_view field, const std::string& value);
};

}  // namespace kora
