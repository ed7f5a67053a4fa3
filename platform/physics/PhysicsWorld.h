#pragma once
// The physics of one World: a WorldSystem that owns the simulation and steps it once per fixed step,
// after every component's OnPhysicsStep. Install it once per world (the game's start-up, a test's
// fixture); it stays registered until the world is destroyed (or Uninstall), and Of(world) finds it.
//
// Each step: bodies and colliders enabled since the last step are built; transforms moved by game
// code are teleported into the simulation (bodies keep their velocity); wheels apply suspension and
// tyre forces; the world advances one step; bodies write their poses back into their transforms;
// trigger and collision callbacks run.

#include <memory>

#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace kora {

namespace detail {
class PhysicsScene;
}

class PhysicsWorld final : public WorldSystem {
public:
    // Installs physics on `world` (or returns what is already installed there).
    static PhysicsWorld& Install(World& world);
    static PhysicsWorld* Of(const World& world);
    static void Uninstall(World& world);

    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    World& GetWorld() const { return world_; }
    Vector3 Gravity() const;
    void SetGravity(Vector3 metresPerSecond2);
    size_t BodyCount() const;      // bodies in the simulation
    size_t ColliderCount() const;  // colliders in the simulation
    long long StepCount() const;   // steps simulated by this world's physics

    void OnInput(World& world) override;
    void OnSimulate(World& world, float stepSeconds) override;
    void OnSceneLoaded(World& world) override;
    void OnWorldDestroyed(World& world) override;

    // Engine side, for platform/physics only.
    detail::PhysicsScene& Scene() { return *scene_; }
    // The simulation a component's world runs, or nullptr (no physics installed, or a template).
    static detail::PhysicsScene* SceneOf(const Component& c);

private:
    explicit PhysicsWorld(World& world);
    void AdoptLiveComponents();

    World& world_;
    std::unique_ptr<detail::PhysicsScene> scene_;
    // A mirror of the world's fixed-step clock, so interpolated bodies know where between two steps
    // this frame is rendered.
    double accumulatorSeconds_ = 0;
    int stepsExpected_ = 0;
    int stepsTaken_ = 0;
    float alpha_ = 0;
};

}  // namespace kora
