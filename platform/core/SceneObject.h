#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform, components and children.
// Objects own their children; the World owns the roots. Templates (prefabs) are objects that live
// outside any World: they are never called, only copied.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace kora {

class World;
class SceneObject;

// An object's tag. A plain string to read and assign; an assignment also tells the object's world,
// whose tag index makes finding by tag cost the number of tagged objects, not the whole tree.
class TagName {
public:
    explicit TagName(SceneObject* owner) : owner_(owner) {}
    TagName(const TagName&) = delete;
    TagName& operator=(const TagName& other) { return *this = std::string_view(other.value_); }
    TagName& operator=(std::string_view value);
    operator const std::string&() const { return value_; }
    const std::string& str() const { return value_; }
    const char* c_str() const { return value_.c_str(); }
    bool operator==(std::string_view other) const { return value_ == other; }

private:
    SceneObject* owner_;
    std::string value_ = "Untagged";
};

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    std::string name;
    TagName tag{this};
    int layer = 0;  // 0..31, named in the project settings

    Transform& GetTransform() { return *transform_; }
    const Transform& GetTransform() const { return *transform_; }
    World* GetWorld() const { return world_; }  // nullptr for templates
    bool IsTemplate() const { return world_ == nullptr; }

    // --- activation; children follow their parent ---
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // --- hierarchy ---
    SceneObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t index) const;  // nullptr when out of range
    // A direct child by name, or a path "Body/Wheels/FrontLeft"; nullptr when missing.
    SceneObject* FindChild(std::string_view nameOrPath) const;
    // Moves this object under `parent` (nullptr: to the root of its world). By default it keeps its
    // world position and rotation.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    // Takes ownership of a detached object (one being built or copied) as the last child.
    void AddChild(std::unique_ptr<SceneObject> child);
    // "Root/Child/This", for messages and scene paths.
    std::string Path() const;
    SceneObject* Root();

    // --- components ---
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    Component* AddComponentByName(std::string_view typeName);  // nullptr for an unknown type
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;  // this object first
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Calls every handler named `message` on this object's components; an object without one ignores
    // it. Returns whether any handler ran.
    bool SendMessage(std::string_view message, const MessageArg& arg = {});

    // Visits this object and every descendant, depth first, parents before children.
    template <class F>
    void ForEachInTree(F&& f);

private:
    friend class World;
    friend class TagName;
    friend class Component;
    friend class ObjectCopier;
    friend class SceneBuilder;

    Component* Attach(std::unique_ptr<Component> c, const ComponentType* type);
    // Every change of an active flag or a parent, anywhere, calls this: it makes each object's
    // remembered ActiveInHierarchy stale, so the usual frame (nothing moved in the tree) answers
    // without walking up the parents.
    static void HierarchyChanged() { hierarchyEpoch_.fetch_add(1, std::memory_order_relaxed); }
    void SetWorldRecursive(World* w);
    std::unique_ptr<SceneObject> DetachChild(SceneObject* child);

    World* world_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    bool activeSelf_ = true;
    mutable bool activeInHierarchy_ = true;    // remembered at activeEpoch_
    mutable std::uint64_t activeEpoch_ = 0;    // 0: never worked out
    static inline std::atomic<std::uint64_t> hierarchyEpoch_{1};
    bool destroyPending_ = false;
    bool surviveSceneLoads_ = false;
};

// ---- templates ----

const ComponentType* ComponentTypeOf(const std::type_info& t);  // ComponentRegistry

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), ComponentTypeOf(typeid(T)));
    return raw;
}

// `c` as a T, or nullptr (a dynamic_cast, remembered). Whether a component's class is (or derives from) T is remembered per
// class: the hot lookups (the interface's layout pass, physics, the bot) ask the same few questions
// every frame, and reading a remembered answer costs a fraction of a failed dynamic_cast walking the
// class tree. The answers sit in a table per T indexed by the component's class index, so the cost
// does not depend on where the linker put the classes' type records.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(c);
    } else {
        int k = c->ClassIndex();
        if (k < 0) return dynamic_cast<T*>(c);  // not attached yet: nothing to remember it by
        thread_local std::vector<signed char> answers;  // -1 not asked yet, else 0 or 1
        const auto i = static_cast<size_t>(k);
        if (i >= answers.size()) answers.resize(i + 1, -1);
        signed char& answer = answers[i];
        if (answer < 0) answer = dynamic_cast<T*>(c) != nullptr;
        return answer ? static_cast<T*>(c) : nullptr;
    }
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_)
        if (!c->destroyPending_)
            if (auto* t = ComponentAs<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroyPending_)
            if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy() && !IsTemplate()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& ch : children_) {
        if (!includeInactive && !ch->activeSelf_) continue;
        if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto* self = const_cast<SceneObject*>(this);
    self->ForEachInTree([&](SceneObject& o) {
        if (!includeInactive && !o.ActiveInHierarchy() && !o.IsTemplate()) return;
        for (T* t : o.GetComponents<T>()) out.push_back(t);
    });
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class F>
void SceneObject::ForEachInTree(F&& f) {
    f(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInTree(f);
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

// Reference fields resolve against an object: itself, its transform, or its first T.
template <class T>
Object* ResolveRef(SceneObject* owner) {
    if (!owner) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) {
        return owner;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return &owner->GetTransform();
    } else {
        return owner->GetComponent<T>();
    }
}
const char* ComponentTypeNameOf(const std::type_info& t);  // ComponentRegistry
template <class T>
const char* RefTypeName() {
    if constexpr (std::is_same_v<T, SceneObject>) {
        return "SceneObject";
    } else {
        return ComponentTypeNameOf(typeid(T));
    }
}

}  // namespace kora
