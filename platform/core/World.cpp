/*
 * Runs a scene's life: it owns the root objects, wakes and destroys their components, and drives
 * hooks, routines, delayed calls and systems through Tick in a fixed order. Activate and
 * RegisterComponent call OnCreated and OnEnabled and fill startQueue_, which FlushStarts drains;
 * hook passes skip a component until then. Destroy and LoadScene queue their work, and Tick
 * carries it out at its end through DestroyPending and ChangeScene. Hook passes go by index over
 * lists_, so removal leaves null slots until Compact closes them.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cassert>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectCopier.h"
#include "platform/core/SceneBuilder.h"

namespace kora {

namespace {
// The world that Current and the routine clocks use: the last one built, ticked or passed to
// MakeCurrent. Not owned.
World* gCurrent = nullptr;
std::vector<World*> gLiveWorlds;  // newest last
}

namespace detail {
// These read the current world's clock, or 0 when there is no world, so they can be called without
// a World in hand.
double RoutineGameTime() { return gCurrent ? gCurrent->time.time : 0; }
double RoutineRealTime() { return gCurrent ? gCurrent->time.unscaledTime : 0; }
long long RoutineFrame() { return gCurrent ? gCurrent->time.frameCount : 0; }
}  // namespace detail

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrowing is the way to learn the type of the exception in flight. Neither handler lets
        // it out, so the coroutine goes on to its final suspend and Resume treats it like a normal
        // end: an awaiting parent continues.
        throw;
    } catch (const std::exception& e) {
        Logf("A routine stopped on an exception: %s", e.what());
    } catch (...) {
        Log("A routine stopped on an unknown exception");
    }
}

// One started routine. root owns the coroutine frame until Resume, StopRoutines or the world's
// destructor destroys it. stopped marks the entry dead; running means its code is on the stack,
// when the frame must not be destroyed, so a routine that stops itself is cleaned up by Resume
// afterwards.
struct World::RoutineEntry {
    Component* owner;
    std::string name;
    Routine::Handle root;
    bool stopped = false;
    bool running = false;
};

// One delayed call. due is in game seconds, and createdFrame keeps the call from running in the
// frame that made it. cancelled just marks the entry, because RunInvokes may be walking the list;
// it is erased at the end of that pass.
struct World::Invocation {
    Component* owner;
    std::string name;
    double due;
    float period;
    bool repeating;
    long long createdFrame;
    std::function<void()> call;
    bool cancelled = false;
};

World::World(ProjectSettings s, std::string contentDir) : settings(std::move(s)), contentDir_(std::move(contentDir)) {
    time.fixedDeltaTime = settings.fixedStepSeconds;
    time.maxStepsPerFrame = settings.maxStepsPerFrame;
    gLiveWorlds.push_back(this);
    gCurrent = this;
}

// Takes the scene down in order: OnDisabled for active trees, routine frames, OnDestroyed, then
// the systems, which are therefore still there while the component hooks run.
World::~World() {
    // Objects go below without leaving the component index one by one: searches walk the tree.
    tearingDown_ = true;
    typeIndex_.clear();
    // Leave the scene the way a scene change does: every component disabled, then destroyed.
    for (auto& r : roots_) r->destroyPending_ = true;
    for (auto& r : roots_)
        if (r->ActiveInHierarchy()) Deactivate(*r);
    for (auto& entry : routines_)
        if (entry->root && !entry->stopped) entry->root.destroy();
    routines_.clear();
    // Each root leaves roots_ before its OnDestroyed hooks run, so a search from the world no
    // longer meets it. The tree itself is freed at the end of the pass.
    while (!roots_.empty()) {
        auto root = std::move(roots_.back());
        roots_.pop_back();
        root->ForEachInTree([&](SceneObject& o) {
            for (auto& c : o.components_) c->OnDestroyed();
        });
    }
    auto systems = systems_;  // a system may remove itself
    for (auto* s : systems) s->OnWorldDestroyed(*this);
    systems_.clear();
    while (!ownedSystems_.empty()) ownedSystems_.pop_back();
    // The newest world still alive becomes current, so nested worlds unwind to the one before.
    std::erase(gLiveWorlds, this);
    if (gCurrent == this) gCurrent = gLiveWorlds.empty() ? nullptr : gLiveWorlds.back();
}

World& World::Current() {
    assert(gCurrent && "no World exists yet");
    return *gCurrent;
}
World* World::CurrentOrNull() { return gCurrent; }
void World::MakeCurrent() { gCurrent = this; }

// ---------------- objects ----------------

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(std::move(name));
    SceneObject* raw = o.get();
    // Attached before waking, so the hooks see the object in its tree. Activate also marks the
    // transform as created, which is what lets RegisterComponent wake components added later.
    if (parent) {
        parent->AddChild(std::move(o));
    } else {
        o->SetWorldRecursive(this);
        roots_.push_back(std::move(o));
    }
    if (raw->ActiveInHierarchy()) Activate(*raw);
    return raw;
}

SceneObject* World::Instantiate(const SceneObject& original, SceneObject* parent) {
    auto copy = ObjectCopier::Copy(original);
    SceneObject* raw = copy.get();
    if (parent) {
        parent->AddChild(std::move(copy));
    } else {
        copy->SetWorldRecursive(this);
        roots_.push_back(std::move(copy));
    }
    if (raw->ActiveInHierarchy()) Activate(*raw);
    return raw;
}

SceneObject* World::Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                SceneObject* parent) {
    // The copy joins its parent first because the pose is in world space and
    // SetPositionAndRotation converts it through the parent.
    auto copy = ObjectCopier::Copy(original);
    SceneObject* raw = copy.get();
    if (parent) {
        parent->AddChild(std::move(copy));
    } else {
        copy->SetWorldRecursive(this);
        roots_.push_back(std::move(copy));
    }
    // Placed before it wakes, so OnCreated and OnEnabled already see the final pose.
    raw->GetTransform().SetPositionAndRotation(position, rotation);
    if (raw->ActiveInHierarchy()) Activate(*raw);
    return raw;
}

// Deferred: the whole subtree is marked now and freed by DestroyPending, so the caller's pointers
// hold until then. Just the top object is queued, as its descendants go with it. Null, an object
// of another world and one already marked are ignored.
void World::Destroy(SceneObject* o) {
    if (!o || o->destroyPending_ || o->world_ != this) return;
    o->ForEachInTree([](SceneObject& x) { x.destroyPending_ = true; });
    destroyObjects_.emplace_back(o);
}

// Deferred like the object version. The owner's transform is refused because an object needs it
// for as long as it lives.
void World::Destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    if (c == &c->Owner().GetTransform()) {
        Log("A transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    c->destroyPending_ = true;
    destroyComponents_.emplace_back(c);
}

// The mark goes on the root because AdoptScene decides per root: keeping one child keeps its whole
// tree.
void World::SurviveSceneLoads(SceneObject* o) {
    if (o) o->Root()->surviveSceneLoads_ = true;
}

// Finds active objects. A path with a slash must start at a root: "Rig/Arm/Hand" looks for a root
// "Rig" and hands "Arm/Hand" to FindChild. A plain name may match at any depth. If one root yields
// nothing, the next is tried.
SceneObject* World::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->destroyPending_ || !r->ActiveSelf()) continue;
        if (slash != std::string_view::npos) {
            if (r->name == first)
                if (SceneObject* o = r->FindChild(path.substr(slash + 1)); o && o->ActiveInHierarchy()) return o;
            continue;
        }
        SceneObject* found = nullptr;
        r->ForEachInTree([&](SceneObject& o) {
            if (!found && o.name == path && o.ActiveInHierarchy() && !o.destroyPending_) found = &o;
        });
        if (found) return found;
    }
    return nullptr;
}

// "Untagged" objects stay out of the index, so the tag searches do not find them.
void World::IndexTag(SceneObject& o) {
    if (o.tag == "Untagged") return;
    tagIndex_[o.tag.str()].push_back(&o);
}

// Looks the object up by the tag it has now, so call it before the tag changes. A list left empty
// is dropped.
void World::UnindexTag(SceneObject& o) {
    auto it = tagIndex_.find(o.tag.str());
    if (it == tagIndex_.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), &o), list.end());
    if (list.empty()) tagIndex_.erase(it);
}

// A single usable match is answered from the index alone. The index is in the order objects were
// added to it, so with several matches the roots are walked to get the first in the tree.
SceneObject* World::FindWithTag(std::string_view tag) const {
    auto it = tagIndex_.find(std::string(tag));
    if (it == tagIndex_.end()) return nullptr;
    SceneObject* found = nullptr;
    int count = 0;
    for (SceneObject* o : it->second)
        if (o->ActiveInHierarchy() && !o->destroyPending_ && count++ == 0) found = o;
    if (count <= 1) return found;
    // Several: the first in the tree, as a walk would find it.
    for (const auto& r : roots_) {
        found = nullptr;
        r->ForEachInTree([&](SceneObject& o) {
            if (!found && o.tag == tag && o.ActiveInHierarchy() && !o.destroyPending_) found = &o;
        });
        if (found) return found;
    }
    return nullptr;
}

// Results come in the order the objects were indexed, not in tree order. Inactive and dying
// objects are left out.
std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    auto it = tagIndex_.find(std::string(tag));
    if (it == tagIndex_.end()) return out;
    for (SceneObject* o : it->second)
        if (o->ActiveInHierarchy() && !o->destroyPending_) out.push_back(o);
    return out;
}

// Returns null during teardown, when the index is gone. The list can hold inactive and dying
// components, and not in tree order; InTreeOrder filters and sorts such a list. An empty result is
// stored as well, so a type without components costs one walk, not one per search.
const std::vector<Component*>* World::IndexedComponents(std::type_index type, TypeTest isType) const {
    if (tearingDown_) return nullptr;
    auto it = typeIndex_.find(type);
    if (it != typeIndex_.end()) return &it->second.members;
    // The first search for this type: one walk, and from now on RegisterComponent and Unregister
    // keep the list.
    TypeIndex index{isType, {}};
    for (const auto& r : roots_)
        r->ForEachInTree([&](SceneObject& o) {
            for (const auto& c : o.components_)
                if (isType(c.get())) index.members.push_back(c.get());
        });
    return &typeIndex_.emplace(type, std::move(index)).first->second.members;
}

// Sorts components as a depth-first walk would meet them, without walking the tree. Each gets a
// path of indices from the root: the second root itself has [1], its first child [1, 0] and its
// third [1, 2], so they sort in that order. Components of one owner go by their slot. firstOnly
// needs just the minimum and skips the sort.
std::vector<Component*> World::InTreeOrder(const std::vector<Component*>& members, bool includeInactive,
                                           bool firstOnly) const {
    struct Placed {
        std::vector<int> path;  // the root's index in roots_, then child indices down to the owner
        int component;          // index in the owner's components
        Component* c;
    };
    std::vector<Placed> placed;
    for (Component* c : members) {
        if (c->destroyPending_) continue;
        const SceneObject& owner = c->Owner();
        if (!includeInactive && !owner.ActiveInHierarchy()) continue;
        Placed p{{}, -1, c};
        for (int i = 0; i < static_cast<int>(owner.components_.size()); ++i)
            if (owner.components_[static_cast<size_t>(i)].get() == c) p.component = i;
        const SceneObject* o = &owner;
        // A component that its owner does not list yet still has slot -1 and is left out.
        bool inTree = p.component >= 0;
        for (; inTree && o->parent_; o = o->parent_) {
            const auto& siblings = o->parent_->children_;
            auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == o; });
            inTree = at != siblings.end();
            p.path.push_back(static_cast<int>(at - siblings.begin()));
        }
        if (!inTree) continue;
        auto root = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == o; });
        if (root == roots_.end()) continue;  // still being built or copied: not in the tree yet
        p.path.push_back(static_cast<int>(root - roots_.begin()));
        std::reverse(p.path.begin(), p.path.end());
        placed.push_back(std::move(p));
    }
    // Depth first, parents before children: a path before the paths it is a prefix of.
    auto before = [](const Placed& a, const Placed& b) {
        if (a.path == b.path) return a.component < b.component;
        return std::lexicographical_compare(a.path.begin(), a.path.end(), b.path.begin(), b.path.end());
    };
    std::vector<Component*> out;
    if (placed.empty()) return out;
    if (firstOnly) {
        out.push_back(std::min_element(placed.begin(), placed.end(), before)->c);
        return out;
    }
    std::sort(placed.begin(), placed.end(), before);
    out.reserve(placed.size());
    for (const Placed& p : placed) out.push_back(p.c);
    return out;
}

size_t World::ObjectCount() const {
    size_t n = 0;
    for (const auto& r : roots_) r->ForEachInTree([&](SceneObject&) { ++n; });
    return n;
}

// ---------------- lifecycle ----------------

void World::RegisterComponent(Component& c) {
    for (auto& [type, index] : typeIndex_)
        if (index.isType(&c)) index.members.push_back(&c);
    // List 0 takes every component; lists 1 to 4 take those with hooks bit 0 to 3 set, the
    // numbering RunHook counts on. A mask of binary 0010 gives lists 0 and 2. The slot is
    // remembered so Unregister can find it without a search.
    for (int list = 0; list < 5; ++list) {
        if (list > 0 && !(c.Type().hooks & (1u << (list - 1)))) continue;
        c.listIndex_[list] = static_cast<int>(lists_[list].size());
        lists_[list].push_back(&c);
    }
    if (c.Type().executionOrder != 0) componentsDirty_ = true;
    // A component added to an awake, active object wakes at once; a tree being adopted wakes later,
    // as one batch, through Activate.
    SceneObject& o = c.Owner();
    // The transform's created_ stands for the object being awake. While it is false, Activate has
    // not reached the object yet and will wake this component when it does.
    Transform& t = o.GetTransform();
    if (&c == &t || !t.created_ || !o.ActiveInHierarchy()) return;
    // Flags are set before the hooks run, so a hook that re-enters the lifecycle does not trigger
    // itself again.
    c.created_ = true;
    c.OnCreated();
    // OnCreated may have disabled the component, deactivated its object, marked it for destruction
    // or already brought it to life, so everything is tested again.
    if (c.enabled_ && !c.live_ && !c.destroyPending_ && o.ActiveInHierarchy()) {
        c.live_ = true;
        c.OnEnabled();
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.emplace_back(&c);
        }
    }
}

// Wakes a tree, parents before children. It can be repeated: created_ and live_ skip what has been
// done. The loops go by index and reread the size because a hook may add components or children. A
// component added to the awake object during the walk is woken by RegisterComponent, and the loop
// then finds nothing left to do for it.
void World::Activate(SceneObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyPending_) continue;
        if (!c.created_) {
            c.created_ = true;
            c.OnCreated();
        }
        // OnCreated may have deactivated the object again.
        if (!o.ActiveInHierarchy()) return;
        if (c.enabled_ && !c.live_) {
            c.live_ = true;
            c.OnEnabled();
            if (!c.started_ && !c.startQueued_) {
                c.startQueued_ = true;
                startQueue_.emplace_back(&c);
            }
        }
    }
    for (size_t i = 0; i < o.children_.size(); ++i) {
        SceneObject& child = *o.children_[i];
        if (child.activeSelf_ && o.ActiveInHierarchy()) Activate(child);
    }
}

// Runs OnDisabled from the object down and stops the routines of each component, live or not.
// Delayed calls are left alone and go on while the object is inactive. Children whose own flag is
// off were inactive already and are skipped.
void World::Deactivate(SceneObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.live_) {
            c.live_ = false;
            c.OnDisabled();
        }
        StopRoutines(c, "", true);
    }
    for (size_t i = 0; i < o.children_.size(); ++i)
        if (o.children_[i]->activeSelf_) Deactivate(*o.children_[i]);
}

void World::SetObjectActive(SceneObject& o, bool active) {
    if (o.activeSelf_ == active) return;
    // Taken before the flag changes, because RefreshActivation acts on the difference between
    // before and after. Under an inactive parent there is none, so the flag is stored and no hook
    // runs.
    bool was = o.ActiveInHierarchy();
    o.activeSelf_ = active;
    SceneObject::HierarchyChanged();
    RefreshActivation(o, was);
}

void World::RefreshActivation(SceneObject& o, bool was) {
    bool now = o.ActiveInHierarchy();
    if (o.destroyPending_ && now) return;  // going away: do not wake it again
    if (!was && now) Activate(o);
    if (was && !now) {
        // Deactivate what was active: this object's components and its active children.
        bool self = o.activeSelf_;
        // The object's own flag reads active while the OnDisabled hooks run; the saved value comes
        // back afterwards.
        o.activeSelf_ = true;
        SceneObject::HierarchyChanged();
        Deactivate(o);
        o.activeSelf_ = self;
        SceneObject::HierarchyChanged();
    }
}

// On an object that is inactive or not awake yet this just stores the flag, and Activate acts on
// it later. Disabling a component runs OnDisabled but, unlike deactivating its object, does not
// stop its routines.
void World::SetComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    SceneObject& o = c.Owner();
    if (enabled && o.ActiveInHierarchy() && c.created_ && !c.live_ && !c.destroyPending_) {
        c.live_ = true;
        c.OnEnabled();
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.emplace_back(&c);
        }
    } else if (!enabled && c.live_) {
        c.live_ = false;
        c.OnDisabled();
    }
}

// Runs the queued OnStart calls, lower executionOrder first within a batch and in queue order
// among equals. An OnStart may bring more components to life; they form the next batch, and the
// loop ends when nothing new is queued. The queue is moved out first, so additions do not disturb
// the iteration.
void World::FlushStarts() {
    while (!startQueue_.empty()) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        std::stable_sort(queue.begin(), queue.end(), [](const Handle<Component>& a, const Handle<Component>& b) {
            int oa = a ? a->Type().executionOrder : 0, ob = b ? b->Type().executionOrder : 0;
            return oa < ob;
        });
        for (auto& h : queue) {
            Component* c = h.Get();
            if (!c) continue;
            // Cleared even if the start is skipped: a component disabled before its start is
            // queued again when it is next enabled.
            c->startQueued_ = false;
            if (c->live_ && !c->started_ && !c->destroyPending_) {
                c->started_ = true;
                c->OnStart();
            }
        }
    }
}

void World::RunHook(Hook hook) {
    const std::vector<Component*>& list = lists_[1 + static_cast<int>(hook)];
    size_t n = list.size();  // components added during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // The slot is null if the component was unregistered since the last Compact. Requiring
        // started_ keeps a hook from running before OnStart.
        if (!c || !c->live_ || !c->started_ || c->destroyPending_) continue;
        switch (hook) {
            case Hook::PhysicsStep: c->OnPhysicsStep(); break;
            case Hook::Frame: c->OnFrame(); break;
            case Hook::AfterFrame: c->OnAfterFrame(); break;
            case Hook::Gui: c->OnGui(); break;
        }
    }
}

// Same snapshot and tests as RunHook, but over list 0, so components without any hook are visited
// too.
void World::ForEachLiveComponent(const std::function<void(Component&)>& f) {
    size_t n = lists_[0].size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = lists_[0][i];
        if (c && c->live_ && c->started_ && !c->destroyPending_) f(*c);
    }
}

void World::Unregister(Component& c) {
    for (auto& [type, index] : typeIndex_)
        if (index.isType(&c)) std::erase(index.members, &c);
    // Slots are set to null, not erased, so the index of a running hook pass and the other
    // components' listIndex_ stay right. The slot check and the -1 make a second call find nothing
    // to do.
    for (int list = 0; list < 5; ++list) {
        int i = c.listIndex_[list];
        if (i >= 0 && i < static_cast<int>(lists_[list].size()) && lists_[list][i] == &c) lists_[list][i] = nullptr;
        c.listIndex_[list] = -1;
    }
    componentsDirty_ = true;
}

// Closes gaps and restores execution order. Nulls go first because the comparison reads each
// component; the stable sort keeps the existing order among equal values. The slots have then
// moved, so listIndex_ is rewritten, or Unregister would miss its entry.
void World::Compact() {
    if (!componentsDirty_) return;
    for (int list = 0; list < 5; ++list) {
        auto& v = lists_[list];
        std::erase(v, nullptr);
        std::stable_sort(v.begin(), v.end(), [](Component* a, Component* b) {
            return a->Type().executionOrder < b->Type().executionOrder;
        });
        for (size_t i = 0; i < v.size(); ++i) v[i]->listIndex_[list] = static_cast<int>(i);
    }
    componentsDirty_ = false;
}

// The order matters: OnDisabled and OnDestroyed run while the component is still owned and
// registered. Erasing it from the owner frees it, so c must not be used after that.
void World::DestroyComponentNow(Component& c) {
    if (c.live_) {
        c.live_ = false;
        c.OnDisabled();
    }
    StopRoutines(c, "", true);
    CancelInvokes(c, "", true);
    c.OnDestroyed();
    Unregister(c);
    auto& list = c.Owner().components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &c) {
            list.erase(it);
            break;
        }
}

// The OnDisabled hooks of the whole tree run before its first OnDestroyed, so a hook can still
// reach its neighbours. A tree that AdoptScene has already deactivated passes through Deactivate
// again without a second OnDisabled, as live_ is off.
void World::DestroyNow(SceneObject& o) {
    if (o.ActiveInHierarchy()) {
        bool self = o.activeSelf_;
        o.activeSelf_ = true;
        SceneObject::HierarchyChanged();
        Deactivate(o);
        o.activeSelf_ = self;
        SceneObject::HierarchyChanged();
    }
    o.ForEachInTree([&](SceneObject& x) {
        for (auto& c : x.components_) {
            StopRoutines(*c, "", true);
            CancelInvokes(*c, "", true);
            // A component that never woke got no OnCreated, so it gets no OnDestroyed.
            if (c->created_) c->OnDestroyed();
            Unregister(*c);
        }
    });
    if (o.parent_) {
        o.parent_->DetachChild(&o);  // the returned owner dies here, with the tree
    } else {
        for (auto it = roots_.begin(); it != roots_.end(); ++it)
            if (it->get() == &o) {
                // Held by a local so that the tree is freed after roots_ has been updated, not in
                // the middle of the erase.
                auto dying = std::move(*it);
                roots_.erase(it);
                break;
            }
    }
}

void World::DestroyPending() {
    // Destroying may queue more (an OnDestroyed that destroys): loop until quiet.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        // Both queues are moved out before use because hooks may add to them. The null tests cover
        // targets that went in the meantime, such as a component queued by a hook while its object
        // was being freed.
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& h : components)
            if (Component* c = h.Get()) DestroyComponentNow(*c);
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& h : objects)
            if (SceneObject* o = h.Get()) DestroyNow(*o);
    }
}

// ---------------- routines and delayed calls ----------------

void World::StartRoutine(Component& owner, std::string name, Routine routine) {
    if (!routine) return;
    // Deactivate stops an object's routines, so an inactive owner may not start one either.
    if (!owner.Owner().ActiveInHierarchy()) {
        Logf("Routine \"%s\" not started: %s is inactive", name.c_str(), owner.Owner().Path().c_str());
        return;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->owner = &owner;
    entry->name = std::move(name);
    entry->root = routine.Release();
    RoutineEntry& e = *entry;
    // Stored before the first run, so the routine's code can already find and stop itself by name.
    // The list holds pointers, so e stays valid if that code starts further routines.
    routines_.push_back(std::move(entry));
    Resume(e, e.root);  // runs to its first wait
}

// Runs one routine, from coroutine h, until it waits, ends or is stopped. This loop drives
// sub-routines: when a coroutine awaits a child, it moves down to the child; when the child ends,
// it moves back up and resumes the parent. If a root awaits a child that ends without waiting, the
// loop resumes root, child, then root again.
void World::Resume(RoutineEntry& entry, Routine::Handle h) {
    entry.running = true;
    h.resume();
    for (;;) {
        // Tested before anything else, as the code just resumed may have stopped its own routine.
        if (entry.stopped) break;
        auto& p = h.promise();
        if (h.done()) {
            if (!p.parent) break;  // the whole routine ended
            h = p.parent;
            // Unlinked so that RunRoutines, which follows child links down to the waiting
            // coroutine, now ends at the parent.
            h.promise().child = {};
            h.resume();  // the awaiting routine continues after its co_await
            continue;
        }
        if (p.childPending) {
            p.childPending = false;
            h = p.child;
            h.resume();  // a sub-routine starts at once
            continue;
        }
        break;
    }
    entry.running = false;
    // No code of the routine is on the stack any more, so its frame can be destroyed, whether it
    // ended or was stopped from inside.
    if (entry.stopped || entry.root.done()) {
        if (entry.root) entry.root.destroy();
        entry.root = {};
        entry.stopped = true;
    }
}

// Stops the owner's routines of this name, or all of them, in which case the name is ignored.
// Entries are marked and stay in the list, because RunRoutines may be walking it; SweepRoutines
// removes them. The frame of a running routine is left for Resume to destroy.
void World::StopRoutines(const Component& owner, std::string_view name, bool all) {
    for (auto& e : routines_) {
        if (e->owner != &owner || e->stopped) continue;
        if (!all && e->name != name) continue;
        e->stopped = true;
        if (!e->running && e->root) {
            e->root.destroy();
            e->root = {};
        }
    }
}

bool World::IsRoutineRunning(const Component& owner, std::string_view name) const {
    for (auto& e : routines_)
        if (e->owner == &owner && !e->stopped && e->name == name) return true;
    return false;
}

// Resumes the routines whose wait is over, each at most once per pass. Those started during the
// pass have already run to their first wait and are left for a later one.
void World::RunRoutines(bool endOfFrame) {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.stopped || !e.root) continue;
        // The deepest sub-routine holds the wait that counts; its ancestors are waiting for it to
        // end.
        Routine::Handle leaf = e.root;
        while (leaf.promise().child) leaf = leaf.promise().child;
        const WaitRequest& w = leaf.promise().wait;
        bool ready = false;
        if (endOfFrame) {
            // An end-of-frame wait may finish in its own frame, hence <=, where the others use <.
            // With w.frame 10, EndOfFrame is ready at the end of frame 10 and NextFrame in frame
            // 11. Timed waits take the frame test too, so one whose time is already up still waits
            // until frameCount passes w.frame.
            ready = w.kind == WaitKind::EndOfFrame && w.frame <= time.frameCount;
        } else {
            switch (w.kind) {
                case WaitKind::GameSeconds: ready = w.frame < time.frameCount && time.time >= w.until; break;
                case WaitKind::RealSeconds: ready = w.frame < time.frameCount && time.unscaledTime >= w.until; break;
                case WaitKind::NextFrame: ready = w.frame < time.frameCount; break;
                default: break;
            }
        }
        if (!ready) continue;
        leaf.promise().wait = {};
        Resume(e, leaf);
    }
    SweepRoutines();
}

void World::SweepRoutines() {
    // A running entry is kept because Resume still holds a reference to it.
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return e->stopped && !e->running; });
}

// A negative delay counts as 0, yet the call still waits for a later frame. The period is at least
// 0.0001, so due moves forward on each repeat.
void World::AddInvoke(Component& owner, std::string name, float delay, float period, bool repeating,
                      std::function<void()> call) {
    auto inv = std::make_unique<Invocation>();
    inv->owner = &owner;
    inv->name = std::move(name);
    inv->due = time.time + std::max(0.0f, delay);
    inv->period = std::max(period, 0.0001f);
    inv->repeating = repeating;
    inv->createdFrame = time.frameCount;
    inv->call = std::move(call);
    invokes_.push_back(std::move(inv));
}

void World::CancelInvokes(const Component& owner, std::string_view name, bool all) {
    for (auto& i : invokes_)
        if (i->owner == &owner && (all || i->name == name)) i->cancelled = true;
}

bool World::IsInvoking(const Component& owner, std::string_view name) const {
    for (auto& i : invokes_)
        if (i->owner == &owner && !i->cancelled && i->name == name) return true;
    return false;
}

void World::RunInvokes() {
    // At time scale 0 no call runs, even one that is due; cancelled entries are still erased
    // below.
    if (time.timeScale > 0) {
        size_t n = invokes_.size();
        for (size_t k = 0; k < n; ++k) {
            Invocation& inv = *invokes_[k];
            if (inv.cancelled || inv.createdFrame >= time.frameCount || time.time < inv.due) continue;
            // due grows from its old value, not from the current time, so lateness does not add
            // up. One pass makes one call at most: with due 1.0, period 0.1 and time 1.25 it runs,
            // due becomes 1.1, and the next frame runs it again. Updating before the call means
            // IsInvoking is already false inside a one-shot call.
            if (inv.repeating)
                inv.due += inv.period;
            else
                inv.cancelled = true;
            auto call = inv.call;  // the call may add invocations
            call();
        }
    }
    std::erase_if(invokes_, [](const std::unique_ptr<Invocation>& i) { return i->cancelled; });
}

// ---------------- the frame ----------------

// Once only: a system that registers itself may also be handed to OwnSystem.
void World::AddSystem(WorldSystem* s) {
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void World::RemoveSystem(WorldSystem* s) { std::erase(systems_, s); }

void World::Tick(double realDelta) {
    MakeCurrent();
    Compact();
    if (realDelta < 0) realDelta = 0;
    time.unscaledDeltaTime = static_cast<float>(realDelta);
    time.unscaledTime += realDelta;
    // The cap applies to real time, before scaling: a 1 s frame at timeScale 2 with a cap of
    // 0.3333 gives 0.6666 game seconds, while unscaledDeltaTime keeps the full second.
    time.deltaTime = std::min(static_cast<float>(realDelta), time.maximumDeltaTime) * time.timeScale;
    time.time += time.deltaTime;
    ++time.frameCount;

    // 1. input
    input.BeginFrame();
    for (auto* s : systems_) s->OnInput(*this);
    // Ahead of the physics steps, so components woken since the last flush have had their OnStart
    // and take part in them.
    FlushStarts();

    // 2. physics steps
    float frameDelta = time.deltaTime;
    if (time.timeScale > 0) {
        physicsAccumulator_ += frameDelta;
        int steps = 0;
        const double step = time.fixedDeltaTime;
        // Whole steps are taken and the rest is carried over: with a step of 0.02, a frame of 0.05
        // runs 2 steps and leaves 0.01, and the next 0.05 runs 3. The 1e-7 lets through a step
        // that rounding left just short; the clamp to 0 below removes the tiny negative rest.
        while (physicsAccumulator_ + 1e-7 >= step && steps < time.maxStepsPerFrame) {
            physicsAccumulator_ -= step;
            ++steps;
            ++fixedSteps_;
            time.inPhysicsStep = true;
            time.deltaTime = time.fixedDeltaTime;
            RunHook(Hook::PhysicsStep);
            for (auto* s : systems_) s->OnSimulate(*this, time.fixedDeltaTime);
            time.inPhysicsStep = false;
        }
        // Backlog beyond the step cap is dropped: with 0.3333 s, steps of 0.02 and a cap of 8,
        // 0.16 s is simulated and the other 0.1733 s is discarded. Otherwise slow frames would
        // pile up work for later ones.
        if (steps == time.maxStepsPerFrame && physicsAccumulator_ > step) physicsAccumulator_ = 0;
        if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
    }
    // The steps left the fixed step in deltaTime; the frame hooks need the frame's own value.
    time.deltaTime = frameDelta;
    // The second flush gives components woken during the steps their OnStart before this frame's
    // hooks. Those woken later in the frame start in the next Tick.
    FlushStarts();

    // 3. frame hooks
    RunHook(Hook::Frame);
    // 4. routines on time, delayed calls
    RunRoutines(false);
    RunInvokes();
    // 5. after-frame hooks (cameras follow here)
    RunHook(Hook::AfterFrame);
    for (auto* s : systems_) s->OnFrameEnd(*this);
    // 6. render, then the GUI pass
    for (auto* s : systems_) s->OnRender(*this);
    for (auto* s : systems_) s->OnGuiBegin(*this);
    RunHook(Hook::Gui);
    for (auto* s : systems_) s->OnGuiEnd(*this);
    // 7. end of frame
    RunRoutines(true);
    // 8. destruction, then a scene change
    DestroyPending();
    // Comes last, after this frame's hooks and routines have returned, because adopting a scene
    // frees the old one's objects.
    ChangeScene();
}

// ---------------- scenes ----------------

std::string World::ScenePath(std::string_view name) const {
    return contentDir_ + "/scenes/" + settings.SceneFile(name) + ".json";
}

// Checks the build list and parses the file; building the objects is left to the caller, at once
// or in steps. A failure is logged, copied to error if one is given, and returned as null.
std::unique_ptr<SceneBuilder> World::BuildScene(std::string_view name, std::string* error) {
    auto fail = [&](const std::string& message) -> std::unique_ptr<SceneBuilder> {
        Log(message);
        if (error) *error = message;
        return nullptr;
    };
    if (settings.BuildIndex(name) < 0)
        return fail("Scene \"" + std::string(name) + "\" is not in the build list (content/project.json \"buildList\")");
    auto builder = std::make_unique<SceneBuilder>(ScenePath(name), SceneBuilder::Kind::Scene, settings, contentDir_);
    if (!builder->Parse()) return fail(builder->Error());
    return builder;
}

// Builds the whole scene now but leaves the swap to the end of Tick, so the caller's objects live
// on until then. A failed load leaves the current scene and any pending one alone. A second
// successful call before the swap replaces the first.
bool World::LoadScene(std::string_view name, std::string* error) {
    auto builder = BuildScene(name, error);
    if (!builder) return false;
    if (!builder->BuildAll()) {
        Log(builder->Error());
        if (error) *error = builder->Error();
        return false;
    }
    pendingScene_ = std::move(builder);
    pendingSceneName_ = std::string(name);
    return true;
}

bool World::LoadScene(int buildIndex, std::string* error) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(settings.buildList.size())) {
        std::string message = "No scene at build index " + std::to_string(buildIndex) + " (the build list has " +
                              std::to_string(settings.buildList.size()) + ")";
        Log(message);
        if (error) *error = message;
        return false;
    }
    return LoadScene(settings.buildList[buildIndex], error);
}

// Parses here and leaves the building to ChangeScene, a share per frame. The returned object is
// shared with the world, so the caller can poll progress, isDone and error. A failure at this
// point comes back with isDone already true and error filled.
std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncSceneLoad>();
    op->sceneName = std::string(name);
    auto builder = BuildScene(name, &op->error);
    if (!builder) {
        op->isDone = true;
        return op;
    }
    asyncBuilder_ = std::move(builder);
    asyncLoad_ = op;
    return op;
}

std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(settings.buildList.size())) {
        auto op = std::make_shared<AsyncSceneLoad>();
        op->error = "No scene at build index " + std::to_string(buildIndex);
        Log(op->error);
        op->isDone = true;
        return op;
    }
    return LoadSceneAsync(settings.buildList[buildIndex]);
}

// Swaps the scene before returning: objects of the old scene that do not survive are freed inside
// this call, so pointers to them are dead afterwards. If the build fails, the old scene stays in
// place.
bool World::LoadSceneNow(std::string_view name, std::string* error) {
    auto builder = BuildScene(name, error);
    if (!builder) return false;
    if (!builder->BuildAll()) {
        Log(builder->Error());
        if (error) *error = builder->Error();
        return false;
    }
    AdoptScene(builder->TakeRoots(), std::string(name));
    return true;
}

// Takes a file path directly, without the build list, and uses that path as the active scene's
// name.
bool World::LoadSceneFile(const std::string& path, std::string* error) {
    SceneBuilder builder(path, SceneBuilder::Kind::Scene, settings, contentDir_);
    if (!builder.Parse() || !builder.BuildAll()) {
        Log(builder.Error());
        if (error) *error = builder.Error();
        return false;
    }
    AdoptScene(builder.TakeRoots(), path);
    return true;
}

void World::ChangeScene() {
    if (asyncBuilder_) {
        // Real work each frame: about a tenth of the top-level objects, so the bar moves over frames.
        size_t budget = std::max<size_t>(1, (asyncBuilder_->Total() + 9) / 10);
        // The budget rounds up and is at least 1: 25 top-level objects give 3 per frame, and 10 or
        // fewer give 1.
        bool built = asyncBuilder_->Step(budget);
        if (asyncBuilder_->Failed()) {
            asyncLoad_->error = asyncBuilder_->Error();
            Log(asyncLoad_->error);
            asyncLoad_->isDone = true;
            asyncBuilder_.reset();
            asyncLoad_.reset();
        } else if (!built) {
            asyncLoad_->progress = 0.9f * asyncBuilder_->Progress();
        } else {
            asyncLoad_->progress = 0.9f;
            // A finished scene is held at 0.9 until allowSceneActivation is set; the test is
            // repeated each frame, and the swap then completes the bar.
            if (asyncLoad_->allowSceneActivation) {
                // Moved out of the members first, since hooks that run during AdoptScene may start
                // another load and fill them again.
                auto op = std::move(asyncLoad_);
                auto builder = std::move(asyncBuilder_);
                AdoptScene(builder->TakeRoots(), op->sceneName);
                op->progress = 1.0f;
                op->isDone = true;
            }
        }
    }
    // Comes after the async load, so if both are ready in one frame, this scene ends up active.
    if (pendingScene_) {
        auto builder = std::move(pendingScene_);
        AdoptScene(builder->TakeRoots(), pendingSceneName_);
    }
}

void World::AdoptScene(std::vector<std::unique_ptr<SceneObject>> roots, const std::string& name) {
    // Leave the old scene: everything that does not survive is disabled (all of it first, so an
    // OnDisabled still finds its neighbours), then destroyed.
    for (auto& r : roots_)
        if (!r->surviveSceneLoads_) {
            // Marked before its hooks run, so a Destroy on these objects from OnDisabled is
            // ignored and the searches pass them over.
            r->ForEachInTree([](SceneObject& x) { x.destroyPending_ = true; });
            if (r->ActiveInHierarchy()) Deactivate(*r);
        }
    for (auto& r : roots_)
        if (!r->surviveSceneLoads_) destroyObjects_.emplace_back(r.get());
    DestroyPending();
    // Game time still owed to the old scene's physics is dropped, so the new scene starts from
    // zero.
    physicsAccumulator_ = 0;
    activeScene_ = name;
    // All new roots are in the world before the first one wakes, so an OnCreated can look up
    // objects in any of them. The separate list is needed because hooks may add roots and so
    // reallocate roots_.
    std::vector<SceneObject*> added;
    for (auto& r : roots) {
        r->SetWorldRecursive(this);
        added.push_back(r.get());
        roots_.push_back(std::move(r));
    }
    // One batch: every OnCreated/OnEnabled, then (before the first frame) every OnStart.
    for (SceneObject* o : added)
        if (o->ActiveInHierarchy()) Activate(*o);
    Compact();
    // The systems are told once the new objects have been created and enabled; their OnStart still
    // waits for the next FlushStarts.
    for (auto* s : systems_) s->OnSceneLoaded(*this);
}

}  // namespace kora
