/*
 * Ties one simulation to each World and drives it from the world's phases. A registry keyed by the
 * world's address owns the instances, and Install creates one, hooks it to the world and takes in
 * components that are already enabled. Each frame OnInput works out how many fixed steps will
 * follow and what fraction of a step is left over; OnSimulate then runs the steps and hands that
 * fraction to the scene after the last one. That only works if OnInput comes before the frame's
 * OnSimulate calls.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/detail/PhysicsScene.h"

namespace kora {

namespace {
std::unordered_map<const World*, std::unique_ptr<PhysicsWorld>>& Registry() {
    static std::unordered_map<const World*, std::unique_ptr<PhysicsWorld>> registry;
    return registry;
}
}  // namespace

PhysicsWorld& PhysicsWorld::Install(World& world) {
    auto& registry = Registry();
    if (auto it = registry.find(&world); it != registry.end()) return *it->second;
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<PhysicsWorld> p(new PhysicsWorld(world));
    PhysicsWorld& ref = *p;
    // The entry goes in before the system is added and components are adopted, so Of(world)
    // already finds this instance during both.
    registry.emplace(&world, std::move(p));
    world.AddSystem(&ref);
    ref.AdoptLiveComponents();
    return ref;
}

PhysicsWorld* PhysicsWorld::Of(const World& world) {
    auto& registry = Registry();
    auto it = registry.find(&world);
    return it == registry.end() ? nullptr : it->second.get();
}

void PhysicsWorld::Uninstall(World& world) {
    auto& registry = Registry();
    auto it = registry.find(&world);
    if (it == registry.end()) return;
    // Taking ownership out first means Of and SceneOf return null for this world while the
    // destructor runs.
    auto dying = std::move(it->second);
    registry.erase(it);
}  // destroyed here, after it left the registry

PhysicsWorld::PhysicsWorld(World& world) : world_(world), scene_(std::make_unique<detail::PhysicsScene>(world)) {}

PhysicsWorld::~PhysicsWorld() {
    world_.RemoveSystem(this);
    scene_.reset();  // clears the components' native pointers
}

void PhysicsWorld::AdoptLiveComponents() {
    // Components enabled before physics was installed join now.
    for (const auto& root : world_.Roots())
        root->ForEachInTree([&](SceneObject& o) {
            for (const auto& c : o.Components()) {
                if (!c->IsActiveAndEnabled()) continue;
                if (auto* rb = dynamic_cast<RigidBody*>(c.get())) scene_->Enable(*rb);
                if (auto* col = dynamic_cast<Collider*>(c.get())) scene_->Enable(*col);
                if (auto* w = dynamic_cast<WheelCollider*>(c.get())) scene_->AddWheel(*w);
                if (auto* j = dynamic_cast<HingeJoint*>(c.get())) scene_->Enable(*j);
            }
        });
}

Vector3 PhysicsWorld::Gravity() const { return scene_->Gravity(); }
void PhysicsWorld::SetGravity(Vector3 g) { scene_->SetGravity(g); }
size_t PhysicsWorld::BodyCount() const {
    scene_->Resolve();
    return scene_->BodyCount();
}
size_t PhysicsWorld::ColliderCount() const {
    scene_->Resolve();
    return scene_->ColliderCount();
}
long long PhysicsWorld::StepCount() const { return scene_->Steps(); }

void PhysicsWorld::OnInput(World& world) {
    // Same arithmetic as World::Tick, one phase earlier.
    const TimeState& t = world.time;
    stepsTaken_ = 0;
    stepsExpected_ = 0;
    double step = t.fixedDeltaTime;
    if (t.timeScale > 0 && step > 0) {
        accumulatorSeconds_ += t.deltaTime;
        // With a step of 0.02 s, 0.005 s carried over and a 0.05 s frame, 0.055 s gives two steps
        // and leaves 0.015 s, so alpha_ becomes 0.75. The 1e-7 lets a step run when rounding
        // leaves the sum a hair short; the tiny negative rest is zeroed below.
        while (accumulatorSeconds_ + 1e-7 >= step && stepsExpected_ < t.maxStepsPerFrame) {
            accumulatorSeconds_ -= step;
            ++stepsExpected_;
        }
        // At the step cap, a backlog of more than one step is dropped rather than carried into
        // later frames.
        if (stepsExpected_ == t.maxStepsPerFrame && accumulatorSeconds_ > step) accumulatorSeconds_ = 0;
        if (accumulatorSeconds_ < 0) accumulatorSeconds_ = 0;
    }
    alpha_ = step > 0 ? static_cast<float>(std::clamp(accumulatorSeconds_ / step, 0.0, 1.0)) : 1.0f;
    // No OnSimulate is expected this frame, so the interpolation it would have done happens here.
    if (stepsExpected_ == 0 && t.timeScale > 0) scene_->Interpolate(alpha_);
}

void PhysicsWorld::OnSimulate(World&, float stepSeconds) {
    scene_->Step(stepSeconds);
    // The counts match only on the last expected step, so earlier steps of the same frame skip
    // interpolation.
    if (++stepsTaken_ == stepsExpected_) scene_->Interpolate(alpha_);
}

void PhysicsWorld::OnSceneLoaded(World&) { accumulatorSeconds_ = 0; }

void PhysicsWorld::OnWorldDestroyed(World& world) { Uninstall(world); }

detail::PhysicsScene* PhysicsWorld::SceneOf(const Component& c) {
    World* w = c.Owner().GetWorld();
    PhysicsWorld* p = w ? Of(*w) : nullptr;
    return p ? &p->Scene() : nullptr;
}

}  // namespace kora
