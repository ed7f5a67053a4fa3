// Ray casts and overlaps: layer masks, triggers, compound children, moved statics.
#include "PhysicsFixture.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"

namespace kora::test {
namespace {

class QueryTest : public PhysicsTest {};

TEST_F(QueryTest, RaycastHonoursLayerMaskAndTriggerChoice) {
    // Along +Z from the origin: a trigger at z=5 (layer 0), a wall at z=10 on "ignore raycast" (2),
    // a wall at z=15 on layer 8.
    TriggerBox("Trigger", {0, 0, 5}, {2, 2, 1});
    StaticBox("IgnoreRaycastWall", {0, 0, 10}, {2, 2, 1}, ProjectSettings::kIgnoreRaycastLayer);
    StaticBox("Layer8Wall", {0, 0, 15}, {2, 2, 1}, 8);

    struct Case {
        unsigned mask;
        TriggerInteraction triggers;
        const char* expected;  // nullptr: no hit
        float distance;
    } cases[] = {
        {Physics::kAllLayers, TriggerInteraction::Ignore, "IgnoreRaycastWall", 9.5f},
        {Physics::kAllLayers, TriggerInteraction::Collide, "Trigger", 4.5f},
        {settings.AllLayersExcept(ProjectSettings::kIgnoreRaycastLayer), TriggerInteraction::Ignore, "Layer8Wall", 14.5f},
        {settings.AllLayersExcept(ProjectSettings::kIgnoreRaycastLayer), TriggerInteraction::Collide, "Trigger", 4.5f},
        {1u << 8, TriggerInteraction::Collide, "Layer8Wall", 14.5f},
        {1u << 3, TriggerInteraction::Collide, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, 100, c.mask, c.triggers);
        SCOPED_TRACE(c.expected ? c.expected : "none");
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.object->name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3);
        EXPECT_NEAR(hit.normal.z, -1, 1e-3);
        EXPECT_EQ(hit.rigidBody, nullptr);
    }
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 9, Physics::kAllLayers)) << "beyond maxDistance";
}

TEST_F(QueryTest, RaycastAllIsSortedAndOverlapBoxFiltersToo) {
    TriggerBox("Trigger", {0, 0, 5}, {2, 2, 1});
    StaticBox("Near", {0, 0, 10}, {2, 2, 1});
    StaticBox("Far", {0, 0, 20}, {2, 2, 1}, 8);

    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, Physics::kAllLayers, TriggerInteraction::Collide);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object->name, "Trigger");
    EXPECT_EQ(hits[1].object->name, "Near");
    EXPECT_EQ(hits[2].object->name, "Far");
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, 1u << 8).size(), 1u);

    // A box spanning z 4..11 touches the trigger and Near, not Far.
    auto over = Physics::OverlapBox({0, 0, 7.5f}, {0.5f, 0.5f, 3.5f}, {}, Physics::kAllLayers, TriggerInteraction::Collide);
    EXPECT_EQ(over.size(), 2u);
    EXPECT_EQ(Physics::OverlapBox({0, 0, 7.5f}, {0.5f, 0.5f, 3.5f}).size(), 1u) << "triggers ignored by default";
    // Rotation counts: a flat box beside a 2 m cube overlaps it lying along X, not turned along Z.
    StaticBox("Centre", {0, 0, -10}, {2, 2, 2});
    EXPECT_EQ(Physics::OverlapBox({1.5f, 0, -10}, {0.6f, 0.5f, 0.05f}, {}).size(), 1u);
    EXPECT_TRUE(Physics::OverlapBox({1.5f, 0, -10}, {0.6f, 0.5f, 0.05f}, Quaternion::Euler(0, 90, 0)).empty());
}

// The usual query: an unturned box (the lanes ahead of a car) against turned boxes near its edges.
TEST_F(QueryTest, AnUnturnedOverlapBoxFindsTurnedBoxesInsideOrAcrossItsEdgeOnly) {
    struct Case {
        const char* name;
        Vector3 position, size;
        float yaw;
        bool found;
    } cases[] = {
        {"TurnedInside", {0, 0, 0}, {2, 1, 4}, 45, true},
        {"TurnedAcrossTheSide", {4, 0, 0}, {2, 1, 4}, 45, true},
        // Its world box reaches into the query's corner; the plank itself passes 2 m beyond it.
        {"PlankPastTheCorner", {6.5f, 0, 11.5f}, {0.2f, 0.2f, 10}, -45, false},
    };
    int layer = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* box = StaticBox(c.name, c.position, c.size, layer);
        box->GetTransform().SetRotation(Quaternion::Euler(0, c.yaw, 0));
        auto over = Physics::OverlapBox({0, 0, 0}, {5, 2, 10}, {}, 1u << layer);
        EXPECT_EQ(over.size(), c.found ? 1u : 0u);
        ++layer;
    }
}

TEST_F(QueryTest, RaycastSeesEachColliderOfACompoundBodyOnItsOwnLayer) {
    SceneObject* car = BodyBox("Car", {0, 0, 10}, {2, 1, 4}, 1000);
    Body(car).useGravity = false;
    SceneObject* roof = world->CreateObject("Roof", car);
    roof->layer = 9;
    roof->GetTransform().SetLocalPosition({0, 2, 0});
    roof->AddComponent<BoxCollider>()->size = {2, 1, 2};

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.object, roof);
    EXPECT_EQ(hit.rigidBody, &Body(car));
    EXPECT_NEAR(hit.distance, 9, 1e-3);
    EXPECT_FALSE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit, 100, ~(1u << 9)));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~(1u << 9)));
    EXPECT_EQ(hit.object, car);
    EXPECT_NEAR(hit.distance, 8, 1e-3);
}

TEST_F(QueryTest, RaycastPastSkipsOnlyTheGivenBody) {
    // A car at z 3..7 with a roof box and a trigger that follow it, a second car beyond it, then a
    // wall: a ray cast from the car sees the other car, and past both cars the wall.
    SceneObject* car = BodyBox("Car", {0, 0, 5}, {2, 2, 4}, 1000);
    Body(car).useGravity = false;
    SceneObject* roof = world->CreateObject("Roof", car);
    roof->GetTransform().SetLocalPosition({0, 0.5f, 0});
    roof->AddComponent<BoxCollider>()->size = {2, 1, 2};
    SceneObject* sensor = world->CreateObject("Sensor", car);
    BoxCollider* sensorBox = sensor->AddComponent<BoxCollider>();
    sensorBox->size = {4, 4, 8};
    sensorBox->isTrigger = true;
    SceneObject* other = BodyBox("Other", {0, 0, 12}, {2, 2, 2}, 1000);
    Body(other).useGravity = false;
    StaticBox("Wall", {0, 0, 20}, {4, 4, 1});
    Steps(1);

    struct Case {
        const RigidBody* ignore;
        TriggerInteraction triggers;
        const char* expected;
        float distance;
    } cases[] = {
        {nullptr, TriggerInteraction::Ignore, "Car", 3},
        {&Body(car), TriggerInteraction::Ignore, "Other", 11},
        {&Body(car), TriggerInteraction::Collide, "Other", 11},  // its own trigger is left out too
        {&Body(other), TriggerInteraction::Ignore, "Car", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        RaycastHit hit;
        ASSERT_TRUE(Physics::RaycastPast(c.ignore, {0, 0.2f, 0}, {0, 0, 1}, hit, 100, Physics::kAllLayers, c.triggers));
        EXPECT_EQ(hit.rigidBody ? hit.rigidBody->Owner().name : hit.object->name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
    }
    RaycastHit hit;
    Body(other).SetEnabled(false);  // no longer a body: its box is a plain static collider
    Steps(1);
    ASSERT_TRUE(Physics::RaycastPast(&Body(car), {0, 0.2f, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.object, other);
    EXPECT_FALSE(Physics::RaycastPast(&Body(car), {0, 0.2f, 0}, {0, 0, 1}, hit, 8)) << "beyond maxDistance";
}

TEST_F(QueryTest, MovingAStaticColliderMovesItsShape) {
    // Pools move road segments by their transform; rays must follow, a child collider too.
    SceneObject* segment = world->CreateObject("Segment");
    SceneObject* road = world->CreateObject("Road", segment);
    road->AddComponent<BoxCollider>()->size = {10, 1, 10};
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10));
    EXPECT_FALSE(Physics::Raycast({0, 5, 100}, {0, -1, 0}, hit, 10));

    segment->GetTransform().SetPosition({0, 0, 100});
    Steps(1);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10));
    ASSERT_TRUE(Physics::Raycast({0, 5, 100}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.object, road);

    // Between steps too: the first query of a frame sees what game code moved before it (here a
    // frame too short for a physics step). A pooled-away segment is gone at once.
    world->Tick(0.001);
    segment->GetTransform().SetPosition({0, 0, 200});
    EXPECT_TRUE(Physics::Raycast({0, 5, 200}, {0, -1, 0}, hit, 10));
    segment->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 5, 200}, {0, -1, 0}, hit, 10));
    segment->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 5, 200}, {0, -1, 0}, hit, 10));
}

TEST_F(QueryTest, BadQueriesFindNothing) {
    StaticBox("Wall", {0, 0, 5}, {2, 2, 1});
    RaycastHit hit;
    float nan = std::nanf("");
    EXPECT_FALSE(Physics::Raycast({nan, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit, 100));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, -1));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, INFINITY));
    EXPECT_TRUE(Physics::OverlapBox({nan, 0, 0}, {1, 1, 1}).empty());
}

}  // namespace
}  // namespace kora::test
