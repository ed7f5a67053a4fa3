#pragma once
// Designer-set fields are declared once per component with a static Fields(FieldVisitor&, T&) function.
// The scene loader, the copier and the developer inspector are all FieldVisitors, so a field that is
// declared is loaded, copied and shown, and one that is not is none of these.

#include <concepts>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class FieldVisitor;
class SceneObject;

// Names for an enumeration's members, so scene files may write "night" instead of 1. Specialise with
// KORA_ENUM_NAMES(Type, "first", "second", ...) at namespace scope; members are numbered from 0.
template <class E>
struct EnumNames {
    static constexpr const char* const* names = nullptr;
    static constexpr int count = 0;
};
#define KORA_ENUM_NAMES(Type, ...)                                                   \
    template <>                                                                      \
    struct kora::EnumNames<Type> {                                                   \
        static constexpr const char* list[] = {__VA_ARGS__};                         \
        static constexpr const char* const* names = list;                            \
        static constexpr int count = static_cast<int>(sizeof(list) / sizeof(*list)); \
    }

struct EnumInfo {
    const char* const* names;
    int count;
};

// A reference field seen without its static type: what it may point at and how to find that on an
// object (the object itself, its transform, or one of its components).
struct RefSlot {
    HandleBase& handle;
    const char* typeName;                   // "SceneObject", "Transform", or a component type name
    Object* (*resolve)(SceneObject* owner);  // nullptr when the object has no such component
    bool (*accepts)(Object* candidate);       // whether a chosen component fits the field
};

// A list field seen without its element type.
struct ListSlot {
    virtual ~ListSlot() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    virtual void VisitElement(size_t i, FieldVisitor& v) = 0;  // visits under the name "" (no key)
};

// A nested structure field (an entry of a list of records, for example).
struct StructSlot {
    virtual ~StructSlot() = default;
    virtual void Visit(FieldVisitor& v) = 0;
};

template <class T>
concept HasFields = requires(FieldVisitor& v, T& t) { T::Fields(v, t); };

// Resolves a reference field's target type on a scene object; defined once the object model is known.
template <class T>
Object* ResolveRef(SceneObject* owner);
template <class T>
const char* RefTypeName();
template <class T>
bool AcceptsRef(Object* candidate) {
    return dynamic_cast<T*>(candidate) != nullptr;
}

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Bool(const char* name, bool& v) = 0;
    virtual void Int(const char* name, int& v) = 0;
    virtual void Float(const char* name, float& v) = 0;
    virtual void Text(const char* name, std::string& v) = 0;
    virtual void Vec3(const char* name, Vector3& v) = 0;
    virtual void Rotation(const char* name, Quaternion& v) = 0;  // Euler degrees in files
    virtual void Col(const char* name, Color& v) = 0;
    virtual void Enum(const char* name, int& v, const EnumInfo& info) = 0;
    virtual void Ref(const char* name, RefSlot& slot) = 0;
    virtual void List(const char* name, ListSlot& list) = 0;
    virtual void Struct(const char* name, StructSlot& s) = 0;

    template <class T>
    void operator()(const char* name, T& v);
};

namespace detail {
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

template <class T>
struct VectorSlot final : ListSlot {
    std::vector<T>& v;
    explicit VectorSlot(std::vector<T>& vec) : v(vec) {}
    size_t Size() const override { return v.size(); }
    void Resize(size_t n) override { v.resize(n); }
    void VisitElement(size_t i, FieldVisitor& visitor) override { visitor("", v[i]); }
};

template <class T>
struct RecordSlot final : StructSlot {
    T& t;
    explicit RecordSlot(T& rec) : t(rec) {}
    void Visit(FieldVisitor& visitor) override { T::Fields(visitor, t); }
};
}  // namespace detail

template <class T>
void FieldVisitor::operator()(const char* name, T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        Bool(name, v);
    } else if constexpr (std::is_enum_v<T>) {
        int i = static_cast<int>(v);
        Enum(name, i, EnumInfo{EnumNames<T>::names, EnumNames<T>::count});
        v = static_cast<T>(i);
    } else if constexpr (std::is_same_v<T, int>) {
        Int(name, v);
    } else if constexpr (std::is_same_v<T, float>) {
        Float(name, v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        Text(name, v);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        Vec3(name, v);
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        Rotation(name, v);
    } else if constexpr (std::is_same_v<T, Color>) {
        Col(name, v);
    } else if constexpr (detail::IsHandle<T>::value) {
        using Target = typename detail::IsHandle<T>::Target;
        RefSlot slot{v, RefTypeName<Target>(), &ResolveRef<Target>, &AcceptsRef<Target>};
        Ref(name, slot);
    } else if constexpr (detail::IsVector<T>::value) {
        detail::VectorSlot<typename detail::IsVector<T>::Element> slot(v);
        List(name, slot);
    } else if constexpr (HasFields<T>) {
        detail::RecordSlot<T> slot(v);
        Struct(name, slot);
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be declared; use bool, int, float, std::string, "
                                      "Vector3, Quaternion, Color, an enum, Handle<T>, std::vector or a record "
                                      "with static Fields()");
    }
}

}  // namespace kora
