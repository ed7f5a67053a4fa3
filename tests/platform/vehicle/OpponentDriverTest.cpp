/*
 * Lets an opponent car drive by itself in a physics world and judges it by where it goes and which
 * state it reports. The Chase fixture puts a marker behind a waypoint container and hands the
 * container to the driver, so moving the marker moves the target; the path test uses the
 * container's children instead. The conditions passed to RunUntil often do double duty, recording
 * extremes or progress at each step as well as deciding when to stop. Events are tested both on
 * one driver and on the class-wide AnyTriggerEntered.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/vehicle/OpponentDriver.h"
#include "platform/vehicle/WaypointContainer.h"
#include "tests/platform/vehicle/VehicleWorld.h"

namespace kora {
namespace {

// An opponent car at the origin facing +Z, driving at a marker through a waypoint container.
struct Chase {
    test::VehicleWorld w;
    SceneObject* car = nullptr;
    VehicleController* vc = nullptr;
    OpponentDriver* driver = nullptr;
    SceneObject* marker = nullptr;
    WaypointContainer* container = nullptr;

    // Returns early when the car cannot be created, leaving vc and driver null. Call Ok before
    // Distance, which goes through driver unchecked. Without ground the test has to build
    // something to stand on.
    explicit Chase(Vector3 markerAt, bool withGround = true) {
        if (withGround) w.Ground(200);
        marker = w.world.CreateObject("Marker");
        marker->GetTransform().SetPosition(markerAt);
        SceneObject* c = w.world.CreateObject("Waypoints");
        container = c->AddComponent<WaypointContainer>();
        container->SetTarget(&marker->GetTransform());
        car = w.Car({0, 0.4f, 0}, {}, "OpponentCar");
        if (!car) return;
        vc = car->GetComponent<VehicleController>();
        driver = car->GetComponent<OpponentDriver>();
        driver->waypointContainer = c;
    }
    bool Ok() const { return vc && driver; }
    float Distance() const { return driver->DistanceToTarget(); }
};

TEST(OpponentDriver, ReachesATargetFiftyMetresAwayInAnyDirection) {
    struct Case {
        const char* where;
        Vector3 at;
    } cases[] = {{"ahead", {0, 0, 50}}, {"right", {50, 0, 0}}, {"behind", {0, 0, -50}}, {"front left", {-35, 0, 35}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        Chase c(k.at);
        ASSERT_TRUE(c.Ok());
        c.driver->stopAtTarget = true;
        // Near and almost still are asked for together, so a car that races past the target does
        // not count as having arrived.
        float t = c.w.RunUntil([&] { return c.Distance() < c.driver->reachedDistance && c.vc->speedKmh < 2; }, 30);
        std::printf("[measured] opponent to a target 50 m %s: %.1f s\n", k.where, t);
        EXPECT_GT(t, 0) << "still " << c.Distance() << " m away";
        c.w.Run(2);  // and it stays there
        EXPECT_LT(c.Distance(), c.driver->reachedDistance + 1);
        EXPECT_EQ(c.driver->CurrentState(), OpponentDriver::State::Stopped);
    }
}

TEST(OpponentDriver, FollowsAChasedTargetThatMoves) {
    Chase c({0, 0, 40});
    ASSERT_TRUE(c.Ok());
    // Four seconds of chase first, so the car is already moving toward the old place when the
    // target jumps aside.
    c.w.Run(4);
    c.marker->GetTransform().SetPosition({-60, 0, 30});  // the player swerves away
    float t = c.w.RunUntil([&] { return c.Distance() < 5; }, 25);
    EXPECT_GT(t, 0) << "still " << c.Distance() << " m away";
}

TEST(OpponentDriver, FollowsTheContainersChildrenAsAPath) {
    test::VehicleWorld w;
    w.Ground(200);
    SceneObject* path = w.world.CreateObject("Path");
    auto* container = path->AddComponent<WaypointContainer>();
    // Without the loop the path ends at its last child, where stopAtTarget can bring the car to a
    // halt.
    container->loop = false;
    std::vector<Vector3> points = {{0, 0, 30}, {30, 0, 45}, {40, 0, 10}};
    for (size_t i = 0; i < points.size(); ++i)
        w.world.CreateObject("P" + std::to_string(i), path)->GetTransform().SetPosition(points[i]);
    SceneObject* car = w.Car({0, 0.4f, 0}, {}, "OpponentCar");
    ASSERT_NE(car, nullptr);
    auto* driver = car->GetComponent<OpponentDriver>();
    driver->waypointContainer = path;
    driver->stopAtTarget = true;
    size_t next = 0;
    float t = w.RunUntil([&] {
        Vector3 p = car->GetTransform().Position();
        // Height is dropped because the points lie at y = 0 and the car's origin does not. The
        // index moves on one point at a time, so a waypoint touched out of turn earns nothing; the
        // size test in front keeps it from reading past the end.
        if (next < points.size() && Vector3::Distance({p.x, 0, p.z}, points[next]) < driver->reachedDistance + 0.5f) ++next;
        return next == points.size() && car->GetComponent<VehicleController>()->speedKmh < 2;
    }, 60);
    EXPECT_GT(t, 0) << "passed " << next << " of " << points.size() << " waypoints";
}

TEST(OpponentDriver, BacksOutWhenStuckAgainstAWall) {
    Chase c({0, 0, 35});
    ASSERT_TRUE(c.Ok());
    // Its near face is at z = 9.5 and it reaches 7 m to each side, squarely between the car and
    // the target at z = 35.
    c.w.Box("Wall", {0, 1, 10}, {14, 2, 1});
    c.driver->stopAtTarget = true;
    c.driver->avoidObstacles = false;  // blind to the wall, so it runs into it and must back out
    bool reversed = false;
    // The huge start value makes the back-away check fail too if the car never reverses.
    float zAtReverse = 0, lowestZAfter = 1e9f;
    float t = c.w.RunUntil([&] {
        float z = c.car->GetTransform().Position().z;
        if (c.driver->CurrentState() == OpponentDriver::State::Reversing) {
            // Kept from the first step in reverse, so the distance backed out is measured from the
            // place where the car was stuck.
            if (!reversed) zAtReverse = z;
            reversed = true;
            c.driver->avoidObstacles = true;  // having backed out, it may look for the way round
            lowestZAfter = std::min(lowestZAfter, z);
        }
        return c.Distance() < c.driver->reachedDistance;
    }, 60);
    EXPECT_TRUE(reversed);
    EXPECT_LT(lowestZAfter, zAtReverse - 1) << "did not back away from the wall";
    EXPECT_GT(t, 0) << "never got round the wall; " << c.Distance() << " m away";
}

// The target far past the edge: the car hunts along the edge, keeping to one side of it, and never
// goes over.
TEST(OpponentDriver, DoesNotDriveOffTheEdgeOfARaisedArena) {
    Chase c({0, 0, 80}, /*withGround=*/false);
    ASSERT_TRUE(c.Ok());
    // Centred half a metre down and 1 m thick, so its top is at y = 0 and its edges are 25 m from
    // the middle.
    c.w.Box("Arena", {0, -0.5f, 0}, {50, 1, 50});  // the target is 55 m past the north edge
    // A floor far below, so a car that goes over lands well under the limit of -1 and is recorded
    // as fallen.
    c.w.Floor(300, 300, {0, -40, 0});
    bool avoided = false;
    float lowest = 0;
    c.w.RunUntil([&] {
        avoided |= c.driver->CurrentState() == OpponentDriver::State::Avoiding;
        lowest = std::min(lowest, c.car->GetTransform().Position().y);
        // Runs the full 20 s, since the car must stay up for the whole hunt and not just at first.
        return false;
    }, 20);
    EXPECT_TRUE(avoided);
    EXPECT_GT(lowest, -1.0f) << "fell off";
}

TEST(OpponentDriver, ReportsEveryTriggerItEnters) {
    Chase c({0, 0, 40});
    ASSERT_TRUE(c.Ok());
    // A volume from z = 19 to 21 across the straight way to the marker, so the car meets it on its
    // normal drive.
    SceneObject* zone = c.w.Box("DeadZone", {0, 0.5f, 20}, {10, 2, 2}, {}, "Default", /*trigger=*/true);
    zone->tag = "DeadZone";
    int mine = 0, anyone = 0;
    Collider* entered = nullptr;
    c.driver->onTriggerEntered.Subscribe([&](OpponentDriver& d, Collider& other) {
        EXPECT_EQ(&d, c.driver);
        entered = &other;
        ++mine;
    });
    auto token = OpponentDriver::AnyTriggerEntered.Subscribe([&](OpponentDriver& d, Collider& other) {
        ++anyone;
        // The car is switched off from inside the callback, and each count must still come out as
        // exactly one.
        if (other.Owner().CompareTag("DeadZone")) d.Owner().SetActive(false);  // what the arena does
    });
    c.w.Run(8);
    // The event is static and outlives this test, while the handler refers to a local counter;
    // left subscribed, it would write to a dead variable when another car enters a trigger.
    OpponentDriver::AnyTriggerEntered.Unsubscribe(token);
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(anyone, 1);
    EXPECT_EQ(entered, zone->GetComponent<BoxCollider>());
    EXPECT_FALSE(c.car->ActiveSelf());
}

TEST(OpponentDriver, WaitsWhileItsCarCannotBeControlled) {
    Chase c({0, 0, 40});
    ASSERT_TRUE(c.Ok());
    c.vc->SetCanControl(false);  // the arena's count-down
    c.w.Run(3);
    // Half a metre leaves room for settling on the suspension but not for driving off.
    EXPECT_LT(Vector3::Distance(c.car->GetTransform().Position(), {0, 0.4f, 0}), 0.5f);
    EXPECT_EQ(c.driver->CurrentState(), OpponentDriver::State::Driving);  // no false "stuck" back-out
    c.vc->SetCanControl(true);
    c.w.Run(3);
    EXPECT_GT(c.car->GetTransform().Position().z, 5);
}

}  // namespace
}  // namespace kora
