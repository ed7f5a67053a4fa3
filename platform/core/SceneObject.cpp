/*
 * Keeps a tree of objects in which each parent owns its children and each object owns its
 * components. An object without a world only changes its own fields, while one inside a world also
 * reports tag changes, activation and new components to that world. Components enter through
 * Attach, which fills in their owner, type and class index before the world hears of them. Changes
 * to the tree or to a detached object's active flag advance a shared epoch, which makes remembered
 * activation answers stale.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cassert>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"

namespace kora {

// The transform goes through Attach like other components, so it is components_[0] and, with the
// reverse-order teardown, the last one destroyed. No world is set yet, so nothing is registered
// here.
SceneObject::SceneObject(std::string n) : name(std::move(n)) {
    auto t = std::unique_ptr<Transform>(new Transform());
    transform_ = t.get();
    Attach(std::move(t), ComponentRegistry::Find(std::type_index(typeid(Transform))));
}

// The object leaves the index while value_ still holds the old tag and rejoins once the new one is
// stored, so the order of these steps matters. Assigning the same tag leaves the index alone.
TagName& TagName::operator=(std::string_view value) {
    if (value_ == value) return *this;
    World* w = owner_ ? owner_->world_ : nullptr;
    if (w) w->UnindexTag(*owner_);
    value_ = value;
    if (w) w->IndexTag(*owner_);
    return *this;
}

SceneObject::~SceneObject() {
    if (world_) world_->UnindexTag(*this);
    // Children first, then components in reverse order, so a component never outlives what it was
    // attached beside.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

bool SceneObject::ActiveInHierarchy() const {
    // Object epochs start at 0 and the shared one at 1, so the first call always computes. The
    // recursion refreshes the ancestors it visits too, and stops at an inactive object.
    const std::uint64_t epoch = hierarchyEpoch_.load(std::memory_order_relaxed);
    if (activeEpoch_ != epoch) {
        activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->ActiveInHierarchy());
        activeEpoch_ = epoch;
    }
    return activeInHierarchy_;
}

void SceneObject::SetActive(bool active) {
    if (world_) {
        world_->SetObjectActive(*this, active);
    } else {
        activeSelf_ = active;
        HierarchyChanged();
    }
}

SceneObject* SceneObject::Child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

// Follows the first live child matching each part, without backtracking: "Body/Wheels" gives
// "Body", then "Wheels", and fails if the first "Body" lacks "Wheels" even when a later sibling
// named "Body" has it. An empty path gives nullptr, not this object.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& c : current->children_)
            if (c->name == part && !c->destroyPending_) {
                next = c.get();
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current == this ? nullptr : current);
}

// Hands ownership to the caller, or returns nullptr if `child` is not a direct child. world_ stays
// set, so SetParent can reinsert the object without registering its components again.
std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == child) {
            auto owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
            HierarchyChanged();
            return owned;
        }
    return nullptr;
}

void SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
    assert(child && !child->parent_);
    child->parent_ = this;
    HierarchyChanged();
    if (world_ != child->world_) child->SetWorldRecursive(world_);
    children_.push_back(std::move(child));
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    for (SceneObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // cannot become its own descendant
    assert(world_ && "SetParent moves objects of a world; build templates with AddChild");
    Vector3 pos = transform_->Position();
    Quaternion rot = transform_->Rotation();
    // Must be read before the move, because afterwards the answer would come from the new parents.
    bool wasActive = ActiveInHierarchy();

    // Holds ownership between the two lists; without it, erasing the old entry would destroy this
    // object.
    std::unique_ptr<SceneObject> self;
    if (parent_) {
        self = parent_->DetachChild(this);
    } else {
        auto& roots = world_->roots_;
        for (auto it = roots.begin(); it != roots.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                roots.erase(it);
                break;
            }
    }
    if (!self) return;
    if (newParent) {
        self->parent_ = newParent;
        // Needed for a former root, since taking it out of roots_ does not advance the epoch as
        // DetachChild does.
        HierarchyChanged();
        newParent->children_.push_back(std::move(self));
    } else {
        world_->roots_.push_back(std::move(self));
    }
    if (keepWorldPose) {
        transform_->SetPosition(pos);
        transform_->SetRotation(rot);
    }
    // Moving under an inactive parent (or out of one) deactivates or activates the tree.
    world_->RefreshActivation(*this, wasActive);
}

std::string SceneObject::Path() const {
    std::string p = name;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

SceneObject* SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

namespace {
struct UnregisteredComponent {};
// Stands in when the registry has no entry, so an attached component's type_ is never null.
const ComponentType& FallbackType() {
    static const ComponentType t{"UnregisteredComponent", typeid(UnregisteredComponent), nullptr,
                                 [](Component&, FieldVisitor&) {}, 0};
    return t;
}
}  // namespace

Component* SceneObject::Attach(std::unique_ptr<Component> c, const ComponentType* type) {
    c->owner_ = this;
    c->type_ = type ? type : &FallbackType();
    Component& component = *c;  // typeid of a plain reference: nothing to evaluate twice
    c->classIndex_ = Component::ClassIndexOf(typeid(component));
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (world_) world_->RegisterComponent(*raw);
    return raw;
}

Component* SceneObject::AddComponentByName(std::string_view typeName) {
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type || !type->create) return nullptr;
    return Attach(ComponentRegistry::Create(*type), type);
}

void SceneObject::SetWorldRecursive(World* w) {
    if (world_ != w) {
        if (world_) world_->UnindexTag(*this);
        if (w) w->IndexTag(*this);
    }
    world_ = w;
    if (w)
        for (auto& c : components_) w->RegisterComponent(*c);
    for (auto& ch : children_) ch->SetWorldRecursive(w);
}

bool SceneObject::SendMessage(std::string_view message, const MessageArg& arg) {
    bool handled = false;
    // Indexing and rereading the size keep the loop valid if a handler adds components, and those
    // receive the message too. The |= does not short-circuit, so later components are still called
    // after one has handled it.
    for (size_t i = 0; i < components_.size(); ++i)
        if (!components_[i]->destroyPending_) handled |= components_[i]->HandleMessage(message, arg);
    return handled;
}

}  // namespace kora
