#pragma once
// A component: game logic attached to a scene object. The engine creates it, calls its hooks in the
// order below, and destroys it with its object. Hooks, in lifecycle order:
//   OnCreated    once, when its object is first active (at once for an object created active)
//   OnEnabled    each time it becomes active and enabled;  OnDisabled when it stops being so
//                (destroying the object or leaving its scene disables it first)
//   OnStart      once, before its first OnFrame, after every OnCreated/OnEnabled of the same batch
//   per frame:   OnPhysicsStep (each fixed step, before the simulation), trigger and collision
//                callbacks (after the simulation), OnFrame, routines and delayed calls, OnAfterFrame,
//                OnGui (the immediate-mode GUI pass after rendering)
//   OnDestroyed  once, when the object or component is removed at the end of a frame

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace kora {

class SceneObject;
class Transform;
class World;
class FieldVisitor;
struct ComponentType;
struct TimeState;
class Collider;   // platform/physics
struct Collision;  // platform/physics

// The optional argument of a named message.
using MessageArg = std::variant<std::monostate, int, float, std::string>;
using MessageHandler = std::function<void(const MessageArg&)>;

// Where a component was read from: the scene or prefab file and the JSON pointer of its entry (for
// a transform, of its object; for a prefab instance's tuned component, of its override entry). The
// inspector writes tuned values back there. Empty for what the game makes while it runs.
struct ComponentSource {
    std::shared_ptr<const std::string> file;
    std::string pointer;
    explicit operator bool() const { return file != nullptr; }
};

class Component : public Object {
public:
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    const TimeState& Time() const;
    const ComponentType& Type() const { return *type_; }

    // A small number for the component's own class (the most derived one), the same for every
    // component of that class; given when the component is attached to an object, -1 before.
    int ClassIndex() const { return classIndex_; }
    static int ClassIndexOf(const std::type_info& type);

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Declared fields (see Field.h), through the type's registered Fields function.
    void VisitFields(FieldVisitor& visitor);

    const ComponentSource& Source() const { return source_; }
    void SetSource(ComponentSource source) { source_ = std::move(source); }

    template <class T>
    T* GetComponent() const;

    // --- timed routines (design: stopped by name, all at once, or when the object is deactivated) ---
    void StartRoutine(Routine routine);
    void StartRoutine(std::string name, Routine routine);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    // --- delayed calls and repeating timers, in game seconds; they do not fire at time scale 0 ---
    void Invoke(std::string name, float delaySeconds, std::function<void()> call);
    void InvokeRepeating(std::string name, float firstDelaySeconds, float periodSeconds,
                         std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();  // all of this component's
    bool IsInvoking(std::string_view name) const;

    // --- named messages: SendMessage on the object calls every handler of that name ---
    void ListenMessage(std::string name, MessageHandler handler);
    void ListenMessage(std::string name, std::function<void()> handler);
    bool HandleMessage(std::string_view name, const MessageArg& arg);

    // --- hooks ---
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnGui() {}
    virtual void OnDestroyed() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    friend class ComponentRegistry;

    SceneObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    int classIndex_ = -1;
    bool enabled_ = true;
    bool created_ = false;     // OnCreated has run
    bool live_ = false;        // OnEnabled has run more recently than OnDisabled
    bool started_ = false;     // OnStart has run
    bool startQueued_ = false;
    bool destroyPending_ = false;
    int listIndex_[5] = {-1, -1, -1, -1, -1};  // in World's component list and its four hook lists
    std::vector<std::pair<std::string, MessageHandler>> messageHandlers_;
    ComponentSource source_;
};

}  // namespace kora
// Component::GetComponent is defined in SceneObject.h, once SceneObject is complete.
