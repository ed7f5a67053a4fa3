// Installing physics: one per world, found from the world, gone with it; components enabled before
// install join; time scale 0 stops the simulation.
#include "PhysicsFixture.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"

namespace kora::test {
namespace {

TEST(PhysicsWorldTest, InstallOncePerWorldAndGoneWithIt) {
    ProjectSettings s;
    auto w = std::make_unique<World>(s, "");
    SceneObject* early = w->CreateObject("Early");
    early->AddComponent<BoxCollider>();
    EXPECT_EQ(PhysicsWorld::Of(*w), nullptr);
    PhysicsWorld& p = PhysicsWorld::Install(*w);
    EXPECT_EQ(&PhysicsWorld::Install(*w), &p);
    EXPECT_EQ(PhysicsWorld::Of(*w), &p);
    EXPECT_EQ(p.ColliderCount(), 1u) << "a collider enabled before install joins";
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10));
    w.reset();
    // A new world (often at the old one's address) starts without physics.
    auto again = std::make_unique<World>(s, "");
    EXPECT_EQ(PhysicsWorld::Of(*again), nullptr);
    PhysicsWorld::Install(*again);
    PhysicsWorld::Uninstall(*again);
    EXPECT_EQ(PhysicsWorld::Of(*again), nullptr);
    SceneObject* o = again->CreateObject("AfterUninstall");
    o->AddComponent<RigidBody>()->SetVelocity({1, 0, 0});
    again->Tick(0.02);
    EXPECT_EQ(o->GetComponent<RigidBody>()->Velocity().x, 1) << "without physics, values are kept";
}

class TimeScaleTest : public PhysicsTest {};

TEST_F(TimeScaleTest, NothingMovesAtTimeScaleZero) {
    SceneObject* o = BodyBox("Box", {0, 10, 0}, {1, 1, 1}, 1);
    world->time.timeScale = 0;
    Steps(20);
    EXPECT_EQ(physics->StepCount(), 0);
    EXPECT_EQ(o->GetTransform().Position().y, 10);
    world->time.timeScale = 1;
    Steps(20);
    EXPECT_EQ(physics->StepCount(), 20);
    EXPECT_NEAR(o->GetTransform().Position().y, 10 - 0.5f * 9.81f * 0.4f * 0.4f, 0.05f);
}

}  // namespace
}  // namespace kora::test
