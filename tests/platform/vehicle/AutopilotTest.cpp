#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleLight.h"
#include "tests/platform/vehicle/VehicleWorld.h"

namespace kora {
namespace {

const std::vector<float> kLanes = {-4.5f, -1.5f, 1.5f, 4.5f};

// A straight four-lane road along +Z and the player's car on it with an autopilot.
struct Highway {
    test::VehicleWorld w;
    SceneObject* car = nullptr;
    VehicleController* vc = nullptr;
    Autopilot* pilot = nullptr;

    explicit Highway(float laneX = -1.5f, float roadLengthM = 1400) {
        // One long box: a car crossing seams between road tiles at speed stalls in the current wheel
        // solver (reported to physics); a 16 m wide box keeps the ray casts precise enough.
        w.Box("Road", {0, -0.5f, roadLengthM / 2 - 100}, {16, 1, roadLengthM}, {}, "Road");
        car = w.Car({laneX, 0.4f, 0});
        if (!car) return;
        car->layer = w.world.settings.LayerIndex("Player");
        vc = car->GetComponent<VehicleController>();
        pilot = car->AddComponent<Autopilot>();
        pilot->laneX = kLanes;
        pilot->targetSpeedKmh = 90;
    }
    bool Ok() const { return vc && pilot; }
    Vector3 Pos() const { return car->GetTransform().Position(); }
    SceneObject* Traffic(Vector3 at) {
        return w.Box("Traffic", at + Vector3{0, 0.75f, 0}, {1.8f, 1.5f, 4}, {}, "TrafficCar");
    }
};

TEST(Autopilot, KeepsItsLaneAtTheTargetSpeed) {
    Highway h;
    ASSERT_TRUE(h.Ok());
    h.w.Run(12);
    EXPECT_NEAR(h.vc->ForwardSpeedKmh(), 90, 6);
    EXPECT_NEAR(h.Pos().x, -1.5f, 0.5f);
    EXPECT_EQ(h.pilot->TargetLane(), 1);
    EXPECT_GT(h.car->GetTransform().Forward().z, 0.99f);
}

TEST(Autopilot, ChangesLaneAroundTrafficAhead) {
    Highway h;
    ASSERT_TRUE(h.Ok());
    SceneObject* blocker = h.Traffic({-1.5f, 0, 120});
    float xPassing = 0;
    bool passed = h.w.RunUntil([&] {
        xPassing = h.Pos().x;
        return h.Pos().z > blocker->GetTransform().Position().z;
    }, 20) > 0;
    ASSERT_TRUE(passed) << "stuck at z " << h.Pos().z;
    EXPECT_GT(std::fabs(xPassing - -1.5f), 2.2f) << "drove through the car in its lane";
    EXPECT_NE(h.pilot->TargetLane(), 1);
    EXPECT_GT(h.vc->speedKmh, 60);  // overtook without stopping
}

TEST(Autopilot, SlowsToAStopWhenEveryLaneIsBlocked) {
    Highway h;
    ASSERT_TRUE(h.Ok());
    for (float x : kLanes) h.Traffic({x, 0, 110});
    h.w.Run(20);
    EXPECT_LT(h.vc->speedKmh, 3);
    EXPECT_LT(h.Pos().z, 110 - 2 - 1.6f - 1) << "hit the traffic";
    EXPECT_GT(h.Pos().z, 60);  // and did not give up far away
    EXPECT_FALSE(h.vc->IsReversing());
}

// A car standing in the next lane ahead whose turn signal blinks toward our lane is coming into
// it: the bot leaves the lane before drawing level. One signalling away, or none, changes nothing.
TEST(Autopilot, KeepsOutOfALaneChangeSignalledIntoItsLane) {
    struct Case {
        const char* name;
        float lampX;   // where the blinking lamp sits on the car; 0: no signal
        bool leaves;   // the bot is out of lane 1 when it passes
    } cases[] = {
        {"no signal", 0, false},
        {"signal toward us", -0.8f, true},
        {"signal away", 0.8f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Highway h;
        ASSERT_TRUE(h.Ok());
        SceneObject* car = h.Traffic({1.5f, 0, 110});
        VehicleLight* lamp = nullptr;
        if (c.lampX != 0) {
            SceneObject* o = h.w.world.CreateObject("Signal", car);
            o->GetTransform().SetLocalPosition({c.lampX, 0, 2});
            lamp = o->AddComponent<VehicleLight>();
            lamp->lightType = VehicleLight::LightType::IndicatorLeft;
            lamp->followVehicle = false;
            lamp->SetOn(true);
        }
        float t = 0, xPassing = 0;
        bool passed = h.w.RunUntil([&] {
            t += h.w.world.time.fixedDeltaTime;
            if (lamp) lamp->intensity = std::fmod(t, 1.0f) < 0.5f ? 1.0f : 0.0f;
            xPassing = h.Pos().x;
            return h.Pos().z > car->GetTransform().Position().z;
        }, 20) > 0;
        ASSERT_TRUE(passed);
        EXPECT_EQ(xPassing < -2.5f, c.leaves) << "x " << xPassing;
        EXPECT_GT(h.vc->speedKmh, 60) << "and kept going";
    }
}

TEST(Autopilot, SwervesForAPickupAhead) {
    Highway h;
    ASSERT_TRUE(h.Ok());
    h.w.Run(3);
    SceneObject* coin = h.w.Box("Coin", {4.5f, 0.6f, h.Pos().z + 35}, {1, 1, 0.3f}, {}, "Pickup", true);
    coin->tag = "FiftyCoins";
    float closest = 1e9f;
    h.w.RunUntil([&] {
        closest = std::min(closest, Vector3::Distance(h.Pos(), coin->GetTransform().Position()));
        return h.Pos().z > coin->GetTransform().Position().z + 5;
    }, 10);
    EXPECT_LT(closest, 1.5f);
}

TEST(Autopilot, DrivesAroundAWalledFlatMapWithoutGettingStuck) {
    test::VehicleWorld w;
    w.Ground(120);
    w.Box("WallN", {0, 1, 60}, {120, 2, 1});
    w.Box("WallS", {0, 1, -60}, {120, 2, 1});
    w.Box("WallE", {60, 1, 0}, {1, 2, 120});
    w.Box("WallW", {-60, 1, 0}, {1, 2, 120});
    w.Box("Pillar", {0, 1, 25}, {4, 2, 4});
    SceneObject* car = w.Car({0, 0.4f, 0});
    ASSERT_NE(car, nullptr);
    auto* pilot = car->AddComponent<Autopilot>();
    pilot->targetSpeedKmh = 50;
    float travelled = 0;
    Vector3 last = car->GetTransform().Position();
    w.RunUntil([&] {
        Vector3 p = car->GetTransform().Position();
        travelled += Vector3::Distance(p, last);
        last = p;
        EXPECT_LT(std::fabs(p.x), 60);
        EXPECT_LT(std::fabs(p.z), 60);
        return false;
    }, 60);
    std::printf("[measured] free driving in a 120 m walled square: %.0f m in 60 s\n", travelled);
    EXPECT_GT(travelled, 400);
}

// An hour of highway driving with the pool's periodic teleports back along the road: every pose and
// velocity stays finite and the car keeps moving.
TEST(Autopilot, AnHourOfHighwayDrivingStaysFinite) {
    Highway h(-1.5f, 1400);
    ASSERT_TRUE(h.Ok());
    h.w.world.random.Seed(7);
    std::vector<SceneObject*> traffic;
    for (int i = 0; i < 6; ++i) traffic.push_back(h.Traffic({kLanes[i % 4], 0, 80.0f + 45.0f * i}));
    std::vector<SceneObject*> coins;
    for (int i = 0; i < 4; ++i) {
        SceneObject* coin = h.w.Box("Coin", {kLanes[(i + 1) % 4], 0.6f, 60.0f + 70.0f * i}, {1, 1, 0.3f}, {}, "Pickup", true);
        coin->tag = "TwentyFiveCoins";
        coins.push_back(coin);
    }
    auto& rnd = h.w.world.random;
    // Puts what the car has passed back ahead of it, as the traffic and coin pools do.
    auto recycle = [&] {
        float z = h.Pos().z;
        for (SceneObject* t : traffic)
            if (t->GetTransform().Position().z < z - 20) {
                // Like the traffic pool: never beside another car, so the road always has a way through.
                float at = z + rnd.Range(120.0f, 300.0f);
                for (SceneObject* other : traffic)
                    if (other != t && std::fabs(other->GetTransform().Position().z - at) < 25) at += 50;
                t->GetTransform().SetPosition({kLanes[rnd.Range(0, 4)], 0.75f, at});
            }
        for (SceneObject* c : coins)
            if (c->GetTransform().Position().z < z - 10)
                c->GetTransform().SetPosition({kLanes[rnd.Range(0, 4)], 0.6f, z + rnd.Range(60.0f, 200.0f)});
    };

    const float frame = 8 * h.w.world.time.fixedDeltaTime;  // eight physics steps per frame
    const int frames = static_cast<int>(3600 / frame);
    double distance = 0;
    int teleports = 0, resets = 0, upsideDownFrames = 0;
    float lastZ = h.Pos().z;
    auto started = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        h.w.world.Tick(frame);
        Vector3 p = h.Pos();
        Quaternion r = h.car->GetTransform().Rotation();
        Vector3 v = h.car->GetComponent<RigidBody>()->Velocity();
        ASSERT_TRUE(p.IsFinite() && r.IsFinite() && v.IsFinite()) << "after " << f * frame << " s";
        ASSERT_TRUE(std::isfinite(h.vc->engineRpm) && std::isfinite(h.vc->speedKmh) && std::isfinite(h.vc->nitro));
        distance += p.z - lastZ;
        lastZ = p.z;
        if (p.z > 1000) {  // the road pool's jump back, keeping speed
            Vector3 back{0, 0, -900};
            h.car->GetTransform().SetPosition(p + back);
            for (SceneObject* t : traffic) t->GetTransform().SetPosition(t->GetTransform().Position() + back);
            for (SceneObject* c : coins) c->GetTransform().SetPosition(c->GetTransform().Position() + back);
            lastZ = h.Pos().z;
            ++teleports;
        }
        // A car that crashed onto its roof or off the road is put back, as the game's reset does.
        upsideDownFrames = h.car->GetTransform().Up().y < 0.3f ? upsideDownFrames + 1 : 0;
        if (upsideDownFrames * frame > 3 || std::fabs(p.x) > 9 || p.y < -5) {
            h.car->GetTransform().SetPositionAndRotation({0, 1, p.z + 5}, {});
            h.car->GetComponent<RigidBody>()->SetVelocity({0, 0, 10});
            h.car->GetComponent<RigidBody>()->SetAngularVelocity({});
            lastZ = h.Pos().z;
            upsideDownFrames = 0;
            ++resets;
        }
        for (SceneObject* t : traffic)  // traffic drives on at 60 km/h, slower than the car
            t->GetTransform().SetPosition(t->GetTransform().Position() + Vector3{0, 0, 60 / 3.6f * frame});
        recycle();
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[measured] 1 h of autopilot: %.1f km, %d teleports, %d resets, %.1f s wall time\n",
                distance / 1000, teleports, resets, wall);
    Vector3 end = h.Pos();
    std::printf("[measured] ends at (%.1f, %.1f, %.1f), %.1f km/h, lane %d, reversing %d\n", end.x, end.y, end.z,
                h.vc->ForwardSpeedKmh(), h.pilot->TargetLane(), h.pilot->IsReversing());
    for (SceneObject* t : traffic) {
        Vector3 tp = t->GetTransform().Position();
        std::printf("  traffic (%.1f, %.1f)\n", tp.x, tp.z);
    }
    EXPECT_GT(distance, 50000);  // about 90 km/h on average
    EXPECT_GT(teleports, 40);
    EXPECT_LT(resets, 20);
}

}  // namespace
}  // namespace kora
