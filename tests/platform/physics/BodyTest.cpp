// Rigid bodies: force modes, teleports, constraints, kinematic moves, pooling, compounds.
#include "PhysicsFixture.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"

namespace kora::test {
namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, ForceModesDifferByMassAsDocumented) {
    // One step of (10, 0, 0) on a 1 kg and a 4 kg body, no gravity: speed gained.
    struct Case {
        ForceMode mode;
        float light, heavy;  // m/s after one 0.02 s step
    } cases[] = {
        {ForceMode::Force, 10 * 0.02f, 10 * 0.02f / 4},
        {ForceMode::Acceleration, 10 * 0.02f, 10 * 0.02f},
        {ForceMode::Impulse, 10, 10.0f / 4},
        {ForceMode::VelocityChange, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SceneObject* a = BodyBox("Light", {0, 0, 0}, {1, 1, 1}, 1);
        SceneObject* b = BodyBox("Heavy", {0, 0, 10}, {1, 1, 1}, 4);
        Body(a).useGravity = Body(b).useGravity = false;
        Body(a).AddForce({10, 0, 0}, c.mode);
        Body(b).AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(Body(a).Velocity().x, c.light, 1e-3);
        EXPECT_NEAR(Body(b).Velocity().x, c.heavy, 1e-3);
        Steps(1);  // a force lasts one step only
        EXPECT_NEAR(Body(a).Velocity().x, c.light, 1e-3);
        // Torque modes follow the same rule about the inertia (a 1 m cube: m/6 kg·m²); small enough
        // to stay under maxAngularVelocity.
        Body(a).AddTorque({0, 0.5f, 0}, c.mode);
        Body(b).AddTorque({0, 0.5f, 0}, c.mode);
        Steps(1);
        float lightSpin = Body(a).AngularVelocity().y, heavySpin = Body(b).AngularVelocity().y;
        bool massMatters = c.mode == ForceMode::Force || c.mode == ForceMode::Impulse;
        if (massMatters)
            EXPECT_NEAR(lightSpin / heavySpin, 4, 0.01);
        else
            EXPECT_NEAR(lightSpin / heavySpin, 1, 0.01);
        world->Destroy(a);
        world->Destroy(b);
        Steps(1);
    }
}

TEST_F(BodyTest, RelativeForceAndForceAtPositionFollowTheBody) {
    SceneObject* o = BodyBox("Box", {0, 0, 0}, {1, 1, 1}, 2);
    o->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));  // forward is +X
    Body(o).useGravity = false;
    Body(o).AddRelativeForce({0, 0, 1}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(Body(o).Velocity().x, 1, 1e-3);
    EXPECT_NEAR(Body(o).Velocity().z, 0, 1e-3);
    // A push off the centre spins it.
    Body(o).AddForceAtPosition({0, 0, 10}, Body(o).WorldCenterOfMass() + Vector3{0.5f, 0, 0}, ForceMode::Impulse);
    Steps(1);
    EXPECT_LT(Body(o).AngularVelocity().y, -0.5f);  // +Z push at +X: turns +Z toward -X
}

TEST_F(BodyTest, TeleportingEveryStepKeepsVelocityAndStaysFinite) {
    // A reset loop on top of a static box: every step the code puts the body back into the box.
    StaticBox("Block", {0, 0, 0}, {4, 4, 4});
    SceneObject* o = BodyBox("Car", {0, 1, 0}, {2, 1, 4}, 1200);
    for (int i = 0; i < 300; ++i) {
        o->GetTransform().SetPositionAndRotation({0, 1.5f + 0.01f * (i % 7), 0}, Quaternion::Euler(0, i * 7.0f, 0));
        Steps(1);
        Vector3 p = o->GetTransform().Position();
        ASSERT_TRUE(p.IsFinite() && o->GetTransform().Rotation().IsFinite()) << "step " << i;
        ASSERT_LT(Body(o).Velocity().Magnitude(), 60) << "exploded at step " << i;
        ASSERT_LT(Body(o).AngularVelocity().Magnitude(), 8) << "spun at step " << i;
    }
    // A teleport in free space keeps the velocity.
    world->Destroy(world->Find("Block"));
    Steps(1);
    Body(o).useGravity = false;
    Body(o).SetVelocity({3, 0, 0});
    Body(o).SetAngularVelocity({});
    Steps(1);
    o->GetTransform().SetPosition({100, 50, 0});
    Steps(1);
    EXPECT_NEAR(o->GetTransform().Position().x, 100 + 3 * step, 1e-3);
    EXPECT_NEAR(Body(o).Velocity().x, 3, 1e-3);
    // Non-finite input is refused, never simulated.
    o->GetTransform().SetPosition({NAN, 0, 0});
    Body(o).AddForce({INFINITY, 0, 0});
    Body(o).SetVelocity({NAN, 0, 0});
    Steps(2);
    EXPECT_TRUE(Body(o).Position().IsFinite());
    EXPECT_TRUE(Body(o).Velocity().IsFinite());
    EXPECT_TRUE(o->GetTransform().Position().IsFinite());
}

TEST_F(BodyTest, ConstraintsDragAndGravitySwitch) {
    SceneObject* o = BodyBox("Box", {0, 10, 0}, {1, 1, 1}, 1);
    Body(o).constraints = RigidBody::FreezePositionY | RigidBody::FreezeRotation;
    Body(o).SetVelocity({1, 5, 0});
    Body(o).AddTorque({0, 100, 0}, ForceMode::Impulse);
    Steps(10);
    EXPECT_NEAR(o->GetTransform().Position().y, 10, 1e-4);
    EXPECT_NEAR(o->GetTransform().Position().x, 10 * step, 1e-3);
    EXPECT_NEAR(Quaternion::Angle(o->GetTransform().Rotation(), {}), 0, 0.01);

    SceneObject* d = BodyBox("Dragged", {10, 10, 0}, {1, 1, 1}, 1);
    Body(d).useGravity = false;
    Body(d).drag = 1;
    Body(d).SetVelocity({10, 0, 0});
    Steps(50);  // one second at 1/s drag: e^-1 of the speed
    EXPECT_NEAR(Body(d).Velocity().x, 10 * std::exp(-1.0f), 0.1f);
    Body(d).maxAngularVelocity = 2;
    Body(d).SetAngularVelocity({0, 50, 0});
    Steps(1);
    EXPECT_LE(Body(d).AngularVelocity().Magnitude(), 2.001f);
}

TEST_F(BodyTest, KinematicBodiesMoveByMovePositionAndPushDynamicOnes) {
    StaticBox("Ground", {0, -0.5f, 0}, {100, 1, 100});
    SceneObject* pusher = BodyBox("Pusher", {-5, 1, 0}, {1, 2, 2}, 0);
    SceneObject* box = BodyBox("Box", {0, 0.5f, 0}, {1, 1, 1}, 5);
    RigidBody& k = Body(pusher);
    for (int i = 0; i < 100; ++i) {
        k.MovePosition(k.Position() + Vector3{5 * step, 0, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->GetTransform().Position().x, 5, 1e-3);
    EXPECT_NEAR(k.Velocity().x, 5, 0.05f);
    EXPECT_GT(box->GetTransform().Position().x, 5.4f);
    // A kinematic body moved a long way by its transform is placed, not flung: it does not shove.
    pusher->GetTransform().SetPosition({500, 1, 0});
    Steps(1);
    EXPECT_NEAR(k.Velocity().Magnitude(), 0, 1e-3);
}

TEST_F(BodyTest, PooledBodiesComeBackAtRestWhereTheyArePlaced) {
    StaticBox("Ground", {0, -0.5f, 0}, {100, 1, 100});
    SceneObject* o = BodyBox("Traffic", {0, 5, 0}, {1, 1, 1}, 100);
    Steps(20);
    EXPECT_LT(Body(o).Velocity().y, -1);
    for (int cycle = 0; cycle < 5; ++cycle) {
        o->SetActive(false);
        Steps(1);
        o->GetTransform().SetPosition({10.0f * cycle, 3, 0});
        o->SetActive(true);
        EXPECT_NEAR(Body(o).Velocity().Magnitude(), 0, 1e-4);
        Steps(100);
        EXPECT_NEAR(o->GetTransform().Position().y, 0.5f, 0.03f);
        EXPECT_NEAR(o->GetTransform().Position().x, 10.0f * cycle, 0.01f);
    }
    EXPECT_EQ(physics->BodyCount(), 1u);
    EXPECT_EQ(physics->ColliderCount(), 2u);
}

TEST_F(BodyTest, ChildCollidersAndCentreOfMassFormOneBody) {
    StaticBox("Ground", {0, -0.5f, 0}, {100, 1, 100});
    // A dumbbell: two child boxes 4 m apart under one body, centre of mass at the middle.
    SceneObject* root = world->CreateObject("Dumbbell");
    root->GetTransform().SetPosition({0, 3, 0});
    for (float x : {-2.0f, 2.0f}) {
        SceneObject* end = world->CreateObject("End", root);
        end->GetTransform().SetLocalPosition({x, 0, 0});
        end->AddComponent<BoxCollider>();
    }
    auto* rb = root->AddComponent<RigidBody>();  // added after its colliders: they join it
    rb->mass = 10;
    Steps(150);
    EXPECT_EQ(physics->BodyCount(), 1u);
    EXPECT_NEAR(root->GetTransform().Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(Quaternion::Angle(root->GetTransform().Rotation(), {}), 0, 1);
    EXPECT_NEAR(root->Child(1)->GetTransform().Position().x, 2, 0.02f);

    // Moving the centre of mass keeps the shapes where they are and the body sane.
    rb->SetCenterOfMass({1.9f, 0, 0});
    root->GetTransform().SetPositionAndRotation({0, 3, 0}, {});
    rb->SetVelocity({});
    Steps(200);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, root->GetTransform().TransformPoint({1.9f, 0, 0}).x, 1e-3);
    EXPECT_TRUE(root->GetTransform().Position().IsFinite());
}

TEST_F(BodyTest, ParentedBodiesSimulateInTheWorldAndFollowTheirParentsMoves) {
    StaticBox("Ground", {0, -0.5f, 0}, {400, 1, 400});
    SceneObject* pool = world->CreateObject("Pool");
    pool->GetTransform().SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 90, 0));
    SceneObject* crate = world->CreateObject("Crate", pool);
    crate->GetTransform().SetLocalPosition({0, 4, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<RigidBody>()->mass = 5;
    Steps(150);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate->GetTransform().Position().x, 10, 0.01f);
    // The pool moves its root: the crate goes with it.
    pool->GetTransform().SetPosition({10, 0, 100});
    Steps(2);
    EXPECT_NEAR(crate->GetTransform().Position().z, 100, 0.05f);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, InterpolatedBodiesAreDrawnBetweenSteps) {
    SceneObject* o = BodyBox("Glider", {0, 0, 0}, {1, 1, 1}, 1);
    Body(o).useGravity = false;
    Body(o).interpolate = true;
    Body(o).SetVelocity({1, 0, 0});
    // 60 frames a second against 50 steps: positions drawn grow smoothly, never ahead of the body.
    float last = -1;
    for (int i = 0; i < 120; ++i) {
        world->Tick(1.0 / 60);
        float x = o->GetTransform().Position().x;
        EXPECT_GE(x, last - 1e-5f);
        EXPECT_LE(x, Body(o).Position().x + 1e-5f);
        last = x;
    }
    EXPECT_GT(last, 1.9f - 0.03f);
}

}  // namespace
}  // namespace kora::test
