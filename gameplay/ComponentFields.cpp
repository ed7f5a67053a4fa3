/*
 * Gives access to components and their fields by name alone, without their class definitions.
 * Find() compares registered type records, while each accessor sets up a OneField visitor with one
 * request and passes it through the component's VisitFields(). A field answers only when both its
 * name and its kind match, so asking for an int under a float field's name reads as not found and
 * leaves the output untouched.
 */
#include "gameplay/ComponentFields.h"

#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"

namespace kora::ComponentFields {
namespace {

// Visits only the top-level declared fields and acts on the one named `want`.
class OneField : public FieldVisitor {
public:
    explicit OneField(std::string_view want) : want_(want) {}
    bool found = false;
    Object* refTarget = nullptr;  // SetRef
    bool setRef = false;
    int* intOut = nullptr;        // GetInt
    const int* intIn = nullptr;   // SetInt
    size_t* sizeOut = nullptr;    // GetListSize

    void Bool(const char*, bool&) override {}
    void Int(const char* name, int& v) override {
        if (want_ != name) return;
        if (intOut) *intOut = v, found = true;
        if (intIn) v = *intIn, found = true;
    }
    void Float(const char*, float&) override {}
    void Text(const char*, std::string&) override {}
    void Vec3(const char*, Vector3&) override {}
    void Rotation(const char*, Quaternion&) override {}
    void Col(const char*, Color&) override {}
    void Enum(const char*, int&, const EnumInfo&) override {}
    void Ref(const char* name, RefSlot& slot) override {
        if (!setRef || want_ != name) return;
        // A null target skips the type check and is stored as it is, which clears the reference
        // and counts as success.
        if (refTarget && !slot.accepts(refTarget)) {
            // A scene object given to a component-typed field: use that component of it.
            auto* object = dynamic_cast<SceneObject*>(refTarget);
            Object* resolved = object ? slot.resolve(object) : nullptr;
            if (!resolved) return;
            slot.handle.SetObject(resolved);
        } else {
            slot.handle.SetObject(refTarget);
        }
        found = true;
    }
    void List(const char* name, ListSlot& list) override {
        if (sizeOut && want_ == name) *sizeOut = list.Size(), found = true;
    }
    void Struct(const char*, StructSlot&) override {}

private:
    // A view, not a copy: the caller's text must outlive the visit, which holds because each
    // visitor lives inside one accessor call.
    std::string_view want_;
};

}  // namespace

Component* Find(World& world, std::string_view typeName) {
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type) return nullptr;
    Component* found = nullptr;
    for (const auto& root : world.Roots()) {
        root->ForEachInTree([&](SceneObject& o) {
            // Returning from the lambda ends only this object's visit, so once a match is found
            // this test turns the remaining visits into no-ops and keeps the first match.
            if (found || !o.ActiveInHierarchy()) return;
            // Type records are compared by address, so a component whose derived type has its own
            // record does not match.
            for (const auto& c : o.Components())
                if (&c->Type() == type && c->IsEnabled()) {
                    found = c.get();
                    return;
                }
        });
        if (found) break;
    }
    return found;
}

bool SetRef(Component& c, std::string_view field, Object* target) {
    OneField v(field);
    v.setRef = true;
    v.refTarget = target;
    c.VisitFields(v);
    return v.found;
}

bool GetInt(Component& c, std::string_view field, int& out) {
    OneField v(field);
    v.intOut = &out;
    c.VisitFields(v);
    return v.found;
}

bool SetInt(Component& c, std::string_view field, int value) {
    OneField v(field);
    v.intIn = &value;
    c.VisitFields(v);
    return v.found;
}

bool GetListSize(Component& c, std::string_view field, size_t& out) {
    OneField v(field);
    v.sizeOut = &out;
    c.VisitFields(v);
    return v.found;
}

}  // namespace kora::ComponentFields
