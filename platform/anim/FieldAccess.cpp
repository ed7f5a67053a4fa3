/*
 * Reaches a component's field by name by sending a visitor through the fields it declares. Getters
 * and setters put the requested kind, and for a write the new value, into a Value and pass it to
 * Run, whose Probe acts on the first field of that name and reports success through ok. KindOf
 * uses the same Probe in a mode that only notes the type. KindOf, GetVector3 and SetVector3 treat
 * a Transform apart: they go by four fixed names, and the latter two call its own accessors.
 */
#include "platform/anim/FieldAccess.h"

#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Transform.h"

namespace kora {
namespace {

// One value travelling in or out of a field; `kind` says which member is meant.
struct Value {
    explicit Value(FieldAccess::Kind k) : kind(k) {}
    // This is the kind the caller asks for, which may differ from the field's declared type; the
    // Probe handlers convert between the two where they can.
    FieldAccess::Kind kind;
    float number = 0;
    bool flag = false;
    Vector3 vector;
    Color color;
    std::string text;
};

// Visits the declared fields looking for one name; on a match, converts between the field and
// `value` in the requested direction. Only top-level fields are considered.
class Probe final : public FieldVisitor {
public:
    // Kind only records the type, Get copies from the field into the value, and Set copies the
    // other way.
    enum class Mode { Kind, Get, Set };
    Probe(std::string_view name, Mode mode, Value& value) : name_(name), mode_(mode), value_(value) {}
    // Tells whether a value was transferred. It can stay false while found is set, when the field
    // exists but its type does not convert.
    bool ok = false;
    FieldAccess::Kind found = FieldAccess::Kind::None;

    void Bool(const char* name, bool& v) override {
        if (!Match(name, FieldAccess::Kind::Bool)) return;
        if (Want(FieldAccess::Kind::Bool)) {
            Move(v, value_.flag);
        } else if (Want(FieldAccess::Kind::Float)) {
            if (mode_ == Mode::Get) value_.number = v ? 1.0f : 0.0f;
            // Interpolated curves pass through fractions: 0.5 still writes false and 0.51 writes
            // true. NaN compares false, so it writes false too.
            if (mode_ == Mode::Set) v = value_.number > 0.5f;
            ok = true;
        }
    }
    void Int(const char* name, int& v) override {
        // Match runs first because it records the declared type, which must happen even when the
        // requested kind does not convert.
        if (!Match(name, FieldAccess::Kind::Int) || !Want(FieldAccess::Kind::Float)) return;
        if (mode_ == Mode::Get) value_.number = static_cast<float>(v);
        // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        if (mode_ == Mode::Set) {
            // Out-of-range values would be undefined to convert; clamp to what an int holds.
            double d = std::round(static_cast<double>(value_.number));
            // NaN and infinity leave the field as it was and ok false, so SetFloat returns false.
            if (!std::isfinite(d)) return;
            // The limits are compared in double, which holds both exactly; a float would round
            // 2147483647 up to 2147483648. A written 3e9 ends as 2147483647.
            if (d > 2147483647.0) d = 2147483647.0;
            if (d < -2147483648.0) d = -2147483648.0;
            v = static_cast<int>(d);
        }
        ok = true;
    }
    void Float(const char* name, float& v) override {
        if (Match(name, FieldAccess::Kind::Float) && Want(FieldAccess::Kind::Float)) Move(v, value_.number);
    }
    void Text(const char* name, std::string& v) override {
        if (Match(name, FieldAccess::Kind::Text) && Want(FieldAccess::Kind::Text)) Move(v, value_.text);
    }
    void Vec3(const char* name, Vector3& v) override {
        if (Match(name, FieldAccess::Kind::Vector3) && Want(FieldAccess::Kind::Vector3)) Move(v, value_.vector);
    }
    void Rotation(const char* name, Quaternion& v) override {
        if (!Match(name, FieldAccess::Kind::Rotation) || !Want(FieldAccess::Kind::Vector3)) return;
        // The field stays a quaternion; Euler angles exist only in the Value, and the quaternion
        // is rebuilt from them on Set.
        if (mode_ == Mode::Get) value_.vector = v.EulerAngles();
        if (mode_ == Mode::Set) v = Quaternion::Euler(value_.vector);
        ok = true;
    }
    void Col(const char* name, Color& v) override {
        if (Match(name, FieldAccess::Kind::Color) && Want(FieldAccess::Kind::Color)) Move(v, value_.color);
    }
    // Match's result is dropped here and in the three handlers below: KindOf can name these types,
    // but ok stays false, so reads and writes of them fail.
    void Enum(const char* name, int&, const EnumInfo&) override { Match(name, FieldAccess::Kind::Enum); }
    void Ref(const char* name, RefSlot&) override { Match(name, FieldAccess::Kind::Other); }
    void List(const char* name, ListSlot&) override { Match(name, FieldAccess::Kind::Other); }
    void Struct(const char* name, StructSlot&) override { Match(name, FieldAccess::Kind::Other); }

private:
    // True for the first field of the wanted name; later duplicates are ignored.
    bool Match(const char* name, FieldAccess::Kind kind) {
        // Once found is set, each later field returns here, even if the first match could not be
        // converted.
        if (found != FieldAccess::Kind::None || name_ != name) return false;
        found = kind;
        // Returning false in Kind mode stops the converting handlers before they read or write the
        // field.
        return mode_ != Mode::Kind;
    }
    bool Want(FieldAccess::Kind kind) const { return value_.kind == kind; }
    template <class T>
    void Move(T& field, T& value) {
        if (mode_ == Mode::Get) value = field;
        if (mode_ == Mode::Set) field = value;
        ok = true;
    }

    std::string_view name_;
    Mode mode_;
    Value& value_;
};

// The Value carries data both ways: callers fill it before a Set, and read it after a Get only if
// this returns true.
bool Run(Component& c, std::string_view field, Probe::Mode mode, Value& value) {
    Probe probe(field, mode, value);
    c.VisitFields(probe);
    return probe.ok;
}

bool IsEuler(std::string_view field) { return field == "localEulerAngles" || field == "localRotation"; }

}  // namespace

FieldAccess::Kind FieldAccess::KindOf(Component& c, std::string_view field) {
    // A Transform's rotation is reported as Vector3, not Rotation, and a name outside the four
    // gives None without visiting any fields.
    if (dynamic_cast<Transform*>(&c)) {
        if (field == "localPosition" || field == "localScale" || IsEuler(field)) return Kind::Vector3;
        return Kind::None;
    }
    Value value(Kind::None);
    Probe probe(field, Probe::Mode::Kind, value);
    c.VisitFields(probe);
    return probe.found;
}

bool FieldAccess::GetFloat(Component& c, std::string_view field, float& out) {
    Value v(Kind::Float);
    // The read lands in a local Value first, which is how a failed one leaves the caller's
    // variable alone.
    if (!Run(c, field, Probe::Mode::Get, v)) return false;
    out = v.number;
    return true;
}

bool FieldAccess::SetFloat(Component& c, std::string_view field, float value) {
    Value v(Kind::Float);
    // The number member serves float, int and bool fields alike; the handler for the declared type
    // does the conversion.
    v.number = value;
    return Run(c, field, Probe::Mode::Set, v);
}

bool FieldAccess::GetBool(Component& c, std::string_view field, bool& out) {
    Value v(Kind::Bool);
    if (!Run(c, field, Probe::Mode::Get, v)) return false;
    out = v.flag;
    return true;
}

bool FieldAccess::SetBool(Component& c, std::string_view field, bool value) {
    Value v(Kind::Bool);
    v.flag = value;
    return Run(c, field, Probe::Mode::Set, v);
}

bool FieldAccess::GetVector3(Component& c, std::string_view field, Vector3& out) {
    // A Transform never falls through to the visitor below: an unknown name ends in false here.
    if (auto* t = dynamic_cast<Transform*>(&c)) {
        if (field == "localPosition") out = t->LocalPosition();
        else if (field == "localScale") out = t->LocalScale();
        else if (IsEuler(field)) out = t->LocalEulerAngles();
        else return false;
        return true;
    }
    Value v(Kind::Vector3);
    if (!Run(c, field, Probe::Mode::Get, v)) return false;
    out = v.vector;
    return true;
}

bool FieldAccess::SetVector3(Component& c, std::string_view field, Vector3 value) {
    if (auto* t = dynamic_cast<Transform*>(&c)) {
        // Each name maps to the setter matching the getter in GetVector3, so reading, changing one
        // channel and writing back stays on the same property.
        if (field == "localPosition") t->SetLocalPosition(value);
        else if (field == "localScale") t->SetLocalScale(value);
        else if (IsEuler(field)) t->SetLocalEulerAngles(value);
        else return false;
        return true;
    }
    Value v(Kind::Vector3);
    v.vector = value;
    return Run(c, field, Probe::Mode::Set, v);
}

bool FieldAccess::GetColor(Component& c, std::string_view field, Color& out) {
    Value v(Kind::Color);
    if (!Run(c, field, Probe::Mode::Get, v)) return false;
    out = v.color;
    return true;
}

bool FieldAccess::SetColor(Component& c, std::string_view field, Color value) {
    Value v(Kind::Color);
    v.color = value;
    return Run(c, field, Probe::Mode::Set, v);
}

bool FieldAccess::GetText(Component& c, std::string_view field, std::string& out) {
    Value v(Kind::Text);
    if (!Run(c, field, Probe::Mode::Get, v)) return false;
    // The text is already a copy of the field, so moving it out leaves the component's own string
    // intact.
    out = std::move(v.text);
    return true;
}

bool FieldAccess::SetText(Component& c, std::string_view field, const std::string& value) {
    Value v(Kind::Text);
    v.text = value;
    return Run(c, field, Probe::Mode::Set, v);
}

}  // namespace kora
