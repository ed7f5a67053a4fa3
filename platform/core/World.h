#pragma once
// The World runs one game: the objects of the active scene (and those that survive scene loads), the
// clock, the random source, input, timed routines and delayed calls, and scene changes. One frame
// (Tick) runs these phases in order:
//   1 input   2 physics steps (hooks, simulation, trigger/collision callbacks)   3 OnFrame
//   4 routines on game/real time, delayed calls   5 OnAfterFrame   6 render, GUI pass
//   7 routines waiting for the end of the frame   8 destruction, then a requested scene change
// Systems (physics, renderer, audio, window) plug into these phases through WorldSystem.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimeState.h"

namespace kora {

class World;
class SceneBuilder;

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void OnInput(World&) {}                       // phase 1, after the input edges are cleared
    virtual void OnSimulate(World&, float /*stepSeconds*/) {}  // phase 2, after the physics hooks
    virtual void OnFrameEnd(World&) {}                    // phase 5, after every OnAfterFrame
    virtual void OnRender(World&) {}                      // phase 6
    virtual void OnGuiBegin(World&) {}                    // phase 6, around the components' OnGui
    virtual void OnGuiEnd(World&) {}
    virtual void OnSceneLoaded(World&) {}                 // after a scene change
    // Last call, from ~World after every component is destroyed; a system owned elsewhere on the
    // world's behalf (physics) may delete itself here.
    virtual void OnWorldDestroyed(World&) {}
};

// Progress of an asynchronous scene load. progress moves while objects are built and stays below 1
// until the scene activates; isDone turns true after activation (or on failure, with error set).
struct AsyncSceneLoad {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;  // false holds the built scene at 0.9 until set true
    std::string sceneName;
    std::string error;
};

class World {
public:
    World(ProjectSettings settings, std::string contentDir);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that components, routines and static accessors use. The last constructed world is
    // current until it is destroyed or another calls MakeCurrent.
    static World& Current();
    static World* CurrentOrNull();
    void MakeCurrent();

    ProjectSettings settings;
    TimeState time;
    Random random;
    Input input;
    // True while the world's renderer draws nothing (headless): what only ever shows on screen
    // (wheel models turning, lamps glowing) may then be left out. Nothing that moves, collides or
    // scores may depend on it, or a headless run would stop playing like a window.
    bool drawsNothing = false;
    const std::string& ContentDir() const { return contentDir_; }

    // --- objects ---
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Copies a template (a prefab or any object) with its children, components and field values;
    // references inside the template point into the copy. The copy is active when the template is,
    // and its OnCreated/OnEnabled run before this returns.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                             SceneObject* parent = nullptr);
    // Removes the object (and its children) or the component at the end of this frame.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Keeps an object's whole tree through scene loads.
    void SurviveSceneLoads(SceneObject* object);

    // Active objects only, like every find below unless includeInactive is set.
    SceneObject* Find(std::string_view nameOrPath) const;
    // Through the tag index: the cost is the number of objects with that tag. FindAllWithTag lists
    // them in the order they got the tag (or joined the world with it).
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    // Through a per-type index the world keeps from the first search for a type on: the cost is the
    // number of components of that type, not the tree. Results come in tree order (roots in order,
    // each depth first, parents before children, an object's components in order), as a walk finds them.
    template <class T>
    T* FindComponent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    size_t ObjectCount() const;

    // --- scenes ---
    // Requests a change to a scene of the build list, made at the end of this frame. The file is read
    // and checked now: on any error this returns false, logs the message (and stores it in *error)
    // and the current scene stays.
    bool LoadScene(std::string_view name, std::string* error = nullptr);
    bool LoadScene(int buildIndex, std::string* error = nullptr);
    // Builds the scene over the coming frames; see AsyncSceneLoad.
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(int buildIndex);
    // Replaces the scene at once, outside a frame (start-up, tests).
    bool LoadSceneNow(std::string_view name, std::string* error = nullptr);
    // Loads any scene file at once, in or out of the build list (tests, the content check).
    bool LoadSceneFile(const std::string& path, std::string* error = nullptr);
    const std::string& ActiveSceneName() const { return activeScene_; }
    int ActiveSceneIndex() const { return settings.BuildIndex(activeScene_); }
    bool SceneChangePending() const { return pendingScene_ != nullptr || asyncLoad_ != nullptr; }

    // --- frame ---
    void Tick(double realDeltaSeconds);
    void AddSystem(WorldSystem* system);
    void RemoveSystem(WorldSystem* system);
    // Hands a system to the world: it joins the frame like AddSystem and is destroyed with the world,
    // after every object has left (so components can still reach it while they go), newest first.
    template <class T>
    T& OwnSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        AddSystem(system.get());
        ownedSystems_.push_back(std::move(system));
        return ref;
    }
    // Physics steps taken since start (the runner reports it).
    long long FixedStepCount() const { return fixedSteps_; }
    // Calls f for every live (active, enabled, started) component; used by systems.
    void ForEachLiveComponent(const std::function<void(Component&)>& f);

    // --- engine internals used by Component ---
    void StartRoutine(Component& owner, std::string name, Routine routine);
    void StopRoutines(const Component& owner, std::string_view name, bool all);
    bool IsRoutineRunning(const Component& owner, std::string_view name) const;
    void AddInvoke(Component& owner, std::string name, float delay, float period, bool repeating,
                   std::function<void()> call);
    void CancelInvokes(const Component& owner, std::string_view name, bool all);
    bool IsInvoking(const Component& owner, std::string_view name) const;
    void SetComponentEnabled(Component& c, bool enabled);
    void SetObjectActive(SceneObject& o, bool active);
    void RefreshActivation(SceneObject& o, bool wasActiveInHierarchy);
    void RegisterComponent(Component& c);  // a component added to an object of this world

private:
    friend class SceneObject;
    friend class TagName;
    struct RoutineEntry;
    struct Invocation;
    enum class Hook { PhysicsStep, Frame, AfterFrame, Gui };

    void RunHook(Hook hook);
    void FlushStarts();
    void RunRoutines(bool endOfFrame);
    void Resume(RoutineEntry& entry, Routine::Handle h);
    void RunInvokes();
    void Activate(SceneObject& o);
    void Deactivate(SceneObject& o);
    void DestroyNow(SceneObject& o);
    void DestroyComponentNow(Component& c);
    void DestroyPending();
    void ChangeScene();
    void AdoptScene(std::vector<std::unique_ptr<SceneObject>> roots, const std::string& name);
    void Unregister(Component& c);
    // The tag index (SceneObject and TagName keep it): every object of this world by tag, except
    // the untagged.
    void IndexTag(SceneObject& o);
    void UnindexTag(SceneObject& o);
    // The component index: every component of this world that is a T, for each T searched so far;
    // nullptr while the world is being torn down (searches walk the tree then).
    using TypeTest = bool (*)(Component*);
    const std::vector<Component*>* IndexedComponents(std::type_index type, TypeTest isType) const;
    // Those of `members` a walk would find (not being destroyed, in the tree, active unless
    // includeInactive), in tree order; first only: just the first of them.
    std::vector<Component*> InTreeOrder(const std::vector<Component*>& members, bool includeInactive,
                                        bool firstOnly) const;
    void SweepRoutines();
    void Compact();
    std::string ScenePath(std::string_view name) const;
    std::unique_ptr<SceneBuilder> BuildScene(std::string_view name, std::string* error);

    std::string contentDir_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::unordered_map<std::string, std::vector<SceneObject*>> tagIndex_;
    struct TypeIndex {
        TypeTest isType;
        std::vector<Component*> members;  // in the order they joined
    };
    mutable std::unordered_map<std::type_index, TypeIndex> typeIndex_;
    bool tearingDown_ = false;
    // Every component in the world ([0]) and those overriding each per-frame hook ([1 + Hook]), in
    // execution order; entries of removed components are null until the next Compact.
    std::vector<Component*> lists_[5];
    bool componentsDirty_ = false;        // nulls to remove or order to restore
    std::vector<Handle<Component>> startQueue_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<Invocation>> invokes_;
    std::vector<Handle<SceneObject>> destroyObjects_;
    std::vector<Handle<Component>> destroyComponents_;
    std::vector<WorldSystem*> systems_;
    std::vector<std::unique_ptr<WorldSystem>> ownedSystems_;
    std::string activeScene_;
    std::unique_ptr<SceneBuilder> pendingScene_;
    std::string pendingSceneName_;
    std::unique_ptr<SceneBuilder> asyncBuilder_;
    std::shared_ptr<AsyncSceneLoad> asyncLoad_;
    double physicsAccumulator_ = 0;
    long long fixedSteps_ = 0;
};

// The class-wide `Instance` accessor of a scene component: the first active T of the current world,
// kept in `cache` and looked up again once the cached one is destroyed or belongs to another world
// (the last scene's, or a test's). nullptr when there is no world or no such component.
template <class T>
T* FindCachedInstance(Handle<T>& cache) {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    if (!cache || cache->Owner().GetWorld() != world) cache = world->FindComponent<T>();
    return cache.Get();
}

namespace detail {
template <class T>
bool IsComponentOf(Component* c) {
    return ComponentAs<T>(c) != nullptr;
}
}  // namespace detail

template <class T>
T* World::FindComponent(bool includeInactive) const {
    if (const auto* members = IndexedComponents(typeid(T), &detail::IsComponentOf<T>)) {
        std::vector<Component*> first = InTreeOrder(*members, includeInactive, true);
        return first.empty() ? nullptr : ComponentAs<T>(first.front());
    }
    for (const auto& r : roots_)
        if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> World::FindComponents(bool includeInactive) const {
    std::vector<T*> out;
    if (const auto* members = IndexedComponents(typeid(T), &detail::IsComponentOf<T>)) {
        for (Component* c : InTreeOrder(*members, includeInactive, false)) out.push_back(ComponentAs<T>(c));
        return out;
    }
    for (const auto& r : roots_)
        for (T* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

}  // namespace kora
