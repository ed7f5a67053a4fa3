// Contacts: impact speed, resting, tunnelling, the layer matrix.
#include "PhysicsFixture.h"

#include "platform/core/SceneObject.h"

namespace kora::test {
namespace {

// Adds nothing to the fixture. Tests that need several scenes, or other settings, replace the
// inherited world themselves.
class CollisionTest : public PhysicsTest {};

TEST_F(CollisionTest, ImpactReportsTheRelativeSpeedToBothObjects) {
    // 10 m/s head-on into a static wall, and into another body coming the other way at 5 m/s.
    struct Case {
        const char* name;
        bool wallMoves;
        float expected;
    } cases[] = {{"static wall", false, 10}, {"oncoming body", true, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an empty scene. Replacing the world destroys the previous case's objects,
        // and physics must be pointed at the new world's instance before anything uses it.
        world = std::make_unique<World>(settings, std::string(KORA_SOURCE_DIR) + "/content");
        physics = &PhysicsWorld::Install(*world);
        SceneObject* wall = c.wallMoves ? BodyBox("Wall", {0, 0, 20}, {4, 4, 1}, 1000) : StaticBox("Wall", {0, 0, 20}, {4, 4, 1});
        auto* wallRec = wall->AddComponent<CallbackRecorder>();
        SceneObject* car = BodyBox("Car", {0, 0, 0}, {1, 1, 2}, 1000);
        auto* carRec = car->AddComponent<CallbackRecorder>();
        // Without gravity both bodies keep to the z axis, so the impact speed is exactly what is
        // set here.
        Body(car).useGravity = false;
        Body(car).SetVelocity({0, 0, 10});
        if (c.wallMoves) {
            Body(wall).useGravity = false;
            Body(wall).SetVelocity({0, 0, -5});
        }
        // 3 s. The faces start 18.5 m apart (z 1 to 19.5), so they meet after about 1.85 s at 10
        // m/s or 1.23 s at 15 m/s. The remaining steps show that lasting contact adds no second
        // hit.
        Steps(150);
        ASSERT_EQ(carRec->hits.size(), 1u);
        ASSERT_EQ(wallRec->hits.size(), 1u);
        const Collision& hit = carRec->hits[0];
        EXPECT_EQ(hit.object, wall);
        EXPECT_NEAR(hit.relativeVelocity.Magnitude(), c.expected, 0.5f);
        // For the oncoming body the car sees 10 - (-5) = 15, and the wall's recorder gets the same
        // value negated.
        EXPECT_GT(hit.relativeVelocity.z, 0) << "this object's velocity minus the other's";
        EXPECT_NEAR(wallRec->hits[0].relativeVelocity.z, -hit.relativeVelocity.z, 1e-4);
        EXPECT_EQ(wallRec->hits[0].object, car);
        ASSERT_FALSE(hit.contacts.empty());
        EXPECT_LT(hit.contacts[0].normal.z, -0.9f) << "normal points from the wall toward the car";
        // A static box has no RigidBody component, so its hit carries a null body.
        EXPECT_EQ(hit.rigidBody, c.wallMoves ? &Body(wall) : nullptr);
    }
}

TEST_F(CollisionTest, CarHittingKinematicTrafficReportsTheClosingSpeed) {
    // Traffic driven by MovePosition at 10 m/s; the car comes from behind at 30 m/s.
    SceneObject* truck = BodyBox("Truck", {0, 0, 30}, {2, 2, 6}, 0);
    SceneObject* car = BodyBox("Car", {0, 0, 0}, {1.8f, 1.2f, 4}, 1200);
    auto* rec = car->AddComponent<CallbackRecorder>();
    auto* truckRec = truck->AddComponent<CallbackRecorder>();
    Body(car).useGravity = false;
    Body(car).SetVelocity({0, 0, 30});
    // Stops at the first hit, so the positions checked below are those of the impact. The 25 m gap
    // closes at 20 m/s in about 63 steps, well inside the cap of 100.
    for (int i = 0; i < 100 && rec->hits.empty(); ++i) {
        // A kinematic body gets a new target before every step: 10 * 0.02 = 0.2 m further on.
        Body(truck).MovePosition(Body(truck).Position() + Vector3{0, 0, 10 * step});
        Steps(1);
    }
    ASSERT_EQ(rec->hits.size(), 1u);
    EXPECT_NEAR(rec->hits[0].relativeVelocity.z, 20, 1);
    EXPECT_EQ(rec->hits[0].rigidBody, &Body(truck));
    ASSERT_EQ(truckRec->hits.size(), 1u);
    // The half lengths are 2 and 3 m, so touching centres are 5 m apart; 0.1 m of overlap is
    // tolerated.
    EXPECT_LT(car->GetTransform().Position().z, truck->GetTransform().Position().z - 4.9f) << "no overlap";
}

TEST_F(CollisionTest, BoxDroppedOnStaticBoxComesToRest) {
    StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject* box = BodyBox("Box", {0, 3, 0}, {1, 1, 1}, 10);
    // The yaw gives the landing something to disturb: the box must neither turn nor creep sideways
    // while settling.
    box->GetTransform().SetRotation(Quaternion::Euler(0, 30, 0));
    Steps(200);
    Vector3 p = box->GetTransform().Position();
    // The ground's top is at y = 0, so a resting 1 m cube has its centre at 0.5.
    EXPECT_NEAR(p.y, 0.5f, 0.03f);
    EXPECT_NEAR(p.x, 0, 0.01f);
    EXPECT_NEAR(p.z, 0, 0.01f);
    EXPECT_LT(Body(box).Velocity().Magnitude(), 0.05f);
    EXPECT_NEAR(Quaternion::Angle(box->GetTransform().Rotation(), Quaternion::Euler(0, 30, 0)), 0, 1);
    Steps(150);
    EXPECT_TRUE(Body(box).IsSleeping());
}

TEST_F(CollisionTest, FastBodiesDoNotTunnelThroughThinBoxes) {
    // 60 m/s (1.2 m a step) and 200 km/h against 10 cm boxes: kinematic, static, and the road below.
    struct Case {
        const char* name;
        float speed;
        bool kinematic;
    } cases[] = {{"60 m/s, kinematic", 60, true}, {"200 km/h, kinematic", 200 / 3.6f, true},
                 {"60 m/s, static", 60, false}, {"300 km/h, static", 300 / 3.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = std::make_unique<World>(settings, std::string(KORA_SOURCE_DIR) + "/content");
        physics = &PhysicsWorld::Install(*world);
        // Mass 0 makes BodyBox kinematic. Either way the box fills z 10.32 to 10.42, thinner than
        // the distance the car covers in one step.
        c.kinematic ? BodyBox("Thin", {0, 0, 10.37f}, {4, 4, 0.1f}, 0) : StaticBox("Thin", {0, 0, 10.37f}, {4, 4, 0.1f});
        SceneObject* car = BodyBox("Car", {0, 0, 0}, {1.8f, 1.2f, 4}, 1200);
        Body(car).useGravity = false;
        Body(car).SetVelocity({0, 0, c.speed});
        // 0.6 s: unobstructed, even the slowest car would end beyond z = 33.
        Steps(30);
        EXPECT_LT(car->GetTransform().Position().z, 10.37f) << "went through";
    }
    // Falling fast onto a thin road.
    world = std::make_unique<World>(settings, std::string(KORA_SOURCE_DIR) + "/content");
    physics = &PhysicsWorld::Install(*world);
    StaticBox("Road", {0, 0, 0}, {50, 0.05f, 50});
    SceneObject* box = BodyBox("Box", {0, 30, 0}, {1, 1, 1}, 10);
    // 80 m/s is 1.6 m a step, against a road 5 cm thick.
    Body(box).SetVelocity({0, -80, 0});
    Steps(60);
    EXPECT_GT(box->GetTransform().Position().y, 0);
}

TEST_F(CollisionTest, LayerMatrixPairsIgnoreEachOther) {
    const int cars = 8, ghosts = 9;
    // The pair is cleared in both rows, so the matrix stays symmetric. The constructor built its
    // world before this change, hence the new one below.
    settings.collisionMask[cars] &= ~(1u << ghosts);
    settings.collisionMask[ghosts] &= ~(1u << cars);
    world = std::make_unique<World>(settings, std::string(KORA_SOURCE_DIR) + "/content");
    physics = &PhysicsWorld::Install(*world);
    StaticBox("GhostFloor", {0, -0.5f, 0}, {20, 1, 20}, ghosts);
    StaticBox("Floor", {0, -10.5f, 0}, {20, 1, 20}, 0);
    SceneObject* car = BodyBox("Car", {0, 2, 0}, {1, 1, 1}, 10, cars);
    SceneObject* other = BodyBox("Other", {3, 2, 0}, {1, 1, 1}, 10, 0);
    auto* rec = car->AddComponent<CallbackRecorder>();
    Steps(150);
    // Floor's top is at y = -10, so the cube rests at -9.5, while Other stays on the ghost floor
    // at 0.5.
    EXPECT_NEAR(car->GetTransform().Position().y, -9.5f, 0.05f) << "fell through the ghost floor";
    EXPECT_NEAR(other->GetTransform().Position().y, 0.5f, 0.05f) << "layer 0 stands on it";
    // Comparing the whole list also rules out a hit on GhostFloor or a second one on Floor.
    EXPECT_EQ(rec->events, (std::vector<std::string>{"Hit:Floor"}));
}

}  // namespace
}  // namespace kora::test
