/*
 * Measures how a VehicleController drives: speed, braking, steering, gears, engine start, nitro
 * and the finding of its wheels. Most tests take a CarOnFlat, which has already settled, set the
 * public input fields, step the world and read back motion or wheel state. Inputs keep their value
 * until they are changed, so a test has to let go of the throttle or brake itself. RunUntil
 * returns the time taken, negative if the condition was not met; with a condition that stays false
 * it serves as a loop that samples each step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "tests/platform/vehicle/VehicleWorld.h"

namespace kora {
namespace {

using test::VehicleWorld;

// A TestCar settled on flat ground, ready to drive along +Z.
struct CarOnFlat {
    VehicleWorld w;
    SceneObject* car = nullptr;
    VehicleController* vc = nullptr;
    RigidBody* body = nullptr;

    explicit CarOnFlat(Quaternion rotation = {}) {
        // The strip runs from about z = -200 to 2800, which leaves road behind the car for the
        // reversing test as well.
        w.Floor(300, 3000, {0, 0, 1300});  // a long straight strip, wide enough for fast turns
        car = w.Car({0, 0.4f, 0}, rotation);
        // Stays null when the car could not be made, which is what Ok reports; the other helpers
        // use the pointers unchecked.
        vc = car ? car->GetComponent<VehicleController>() : nullptr;
        body = car ? car->GetComponent<RigidBody>() : nullptr;
        w.Run(1.5f);
    }
    bool Ok() const { return vc && body; }
    Vector3 Position() const { return car->GetTransform().Position(); }
    // Holds roughly `kmh` with the throttle alone.
    void Cruise(float kmh) {
        // Full throttle from 5 km/h below the target, fading to none at it: at 28 of 30 km/h it is
        // 0.4. The car therefore settles a little below the target, and the call has to be
        // repeated each step to follow the speed.
        vc->throttleInput = Mathf::Clamp01((kmh - vc->ForwardSpeedKmh()) / 5);
        vc->brakeInput = 0;
    }
    // Drives at full throttle until `kmh`; false when it never gets there.
    bool ReachSpeed(float kmh, float maxSeconds = 20) {
        // The throttle is still at 1 when this returns, so a caller that wants to brake or coast
        // has to clear it.
        vc->throttleInput = 1;
        return w.RunUntil([&] { return vc->speedKmh >= kmh; }, maxSeconds) >= 0;
    }
};

TEST(VehicleDriving, SettlesOnItsSuspensionAtRest) {
    CarOnFlat c;
    ASSERT_TRUE(c.Ok());
    c.w.Run(1.0f);
    EXPECT_LT(c.body->Velocity().Magnitude(), 0.05f);
    EXPECT_GT(c.car->GetTransform().Up().y, 0.999f);
    for (WheelCollider* wheel : c.vc->Wheels()) {
        EXPECT_TRUE(wheel->IsGrounded());
        EXPECT_GT(wheel->Compression(), 0.05f);  // carrying weight, not hanging
        EXPECT_LT(wheel->Compression(), 0.95f);  // nor bottomed out
    }
}

TEST(VehicleDriving, ReachesHundredQuicklyAndHoldsItsTopSpeed) {
    CarOnFlat c;
    ASSERT_TRUE(c.Ok());
    c.vc->throttleInput = 1;
    float to100 = c.w.RunUntil([&] { return c.vc->speedKmh >= 100; }, 20);
    std::printf("[measured] 0-100 km/h: %.2f s\n", to100);
    ASSERT_GT(to100, 0) << "never reached 100 km/h";
    EXPECT_LE(to100, 6.5f);
    EXPECT_GE(to100, 2.0f);  // a car, not a rocket

    float toTop = c.w.RunUntil([&] { return c.vc->speedKmh >= c.vc->maxSpeed * 0.97f; }, 30);
    std::printf("[measured] 100 km/h to 97%% of top speed (%.0f km/h): %.2f s more\n", c.vc->maxSpeed, toTop);
    ASSERT_GT(toTop, 0) << "stuck at " << c.vc->speedKmh << " km/h";
    float highest = 0;
    // Five more seconds near the limit, to catch a speed that creeps past it after the target was
    // reached.
    c.w.RunUntil([&] {
        highest = std::max(highest, c.vc->speedKmh);
        return false;
    }, 5);
    EXPECT_LE(highest, c.vc->maxSpeed * 1.03f);
    // Gears count from 0, so the top one is gearCount - 1.
    EXPECT_EQ(c.vc->currentGear, c.vc->gearCount - 1);
    EXPECT_LT(std::fabs(c.Position().x), 3.0f);  // straight on, no steering input
}

TEST(VehicleDriving, StopsFromHundredWithinFortyMetres) {
    CarOnFlat c;
    ASSERT_TRUE(c.Ok());
    ASSERT_TRUE(c.ReachSpeed(100));
    Vector3 start = c.Position();
    float startYaw = test::Yaw(*c.car);
    c.vc->throttleInput = 0;
    c.vc->brakeInput = 1;
    float t = c.w.RunUntil([&] { return c.vc->ForwardSpeedKmh() < 0.5f; }, 10);
    c.vc->brakeInput = 0;  // held at a standstill it would engage reverse
    ASSERT_GT(t, 0);
    float distance = Vector3::Distance(start, c.Position());
    std::printf("[measured] 100-0 km/h under full brake: %.1f m in %.2f s\n", distance, t);
    // From 100 km/h, or 27.8 m/s, stopping in 40 m takes about 9.6 m/s² on average, and in 15 m
    // about 25.7.
    EXPECT_LE(distance, 40.0f);
    EXPECT_GE(distance, 15.0f);  // grippy tyres, but no instant stop
    // DeltaAngle takes the short way round, so going from 359 to 1 degree counts as 2 and not 358.
    EXPECT_LT(std::fabs(Mathf::DeltaAngle(startYaw, test::Yaw(*c.car))), 8.0f);  // stays straight
    EXPECT_FALSE(c.vc->IsReversing());
}

// Below the grip limit a car turns like its wheelbase says: yaw rate = v * tan(steer) / wheelbase.
TEST(VehicleDriving, SteeringTurnsAtTheRateTheWheelbaseGives) {
    struct Case {
        float kmh, steer;
    } cases[] = {{15, 1}, {15, -1}, {25, 0.5f}, {30, -0.4f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.kmh << " km/h, steer " << k.steer);
        CarOnFlat c;
        ASSERT_TRUE(c.Ok());
        // First up to speed in a straight line, so that the steering starts from a steady run.
        c.w.RunUntil([&] {
            c.Cruise(k.kmh);
            return false;
        }, 5);
        c.vc->steerInput = k.steer;
        c.w.RunUntil([&] {
            c.Cruise(k.kmh);
            return false;
        }, 1.5f);  // into the steady turn
        float yaw0 = test::Yaw(*c.car), turned = 0, speedSum = 0, steerSum = 0;
        int n = 0;
        const float window = 1.5f;
        c.w.RunUntil([&] {
            c.Cruise(k.kmh);
            float yaw = test::Yaw(*c.car);
            // Adds up small differences step by step, because the yaw wraps round and a single
            // difference between start and end would be wrong past half a turn.
            turned += Mathf::DeltaAngle(yaw0, yaw);
            yaw0 = yaw;
            speedSum += c.body->Velocity().Magnitude();
            steerSum += c.vc->CurrentSteerAngle();
            ++n;
            return false;
        }, window);
        float rate = turned / window;
        float v = speedSum / static_cast<float>(n), steerDeg = steerSum / static_cast<float>(n);
        // Speed is in m/s and the angle goes through radians. At 15 km/h (4.17 m/s) with 20
        // degrees of steer and a 2 m wheelbase it would be 4.17 * 0.364 / 2 = 0.76 rad/s, about 43
        // deg/s.
        float expected = v * std::tan(steerDeg * kDegToRad) / c.vc->WheelbaseMetres() * kRadToDeg;
        std::printf("[measured] %.0f km/h steer %.1f (%.1f deg): yaw %.1f deg/s, bicycle model %.1f deg/s\n",
                    k.kmh, k.steer, steerDeg, rate, expected);
        EXPECT_GT(rate * k.steer, 0) << "turned the wrong way";
        // The steering limit depends on speed and is asked for in km/h, hence the factor 3.6.
        EXPECT_NEAR(steerDeg, k.steer * c.vc->SteerLimitAt(v * 3.6f), 1.0f);
        // The band is wider below than above, since slipping tyres make a car turn less than the
        // model, which knows no slip.
        EXPECT_GE(std::fabs(rate), std::fabs(expected) * 0.6f);
        EXPECT_LE(std::fabs(rate), std::fabs(expected) * 1.15f);
    }
}

// The highway sets a small steering lock at speed; the car must take full lock there and stay upright.
TEST(VehicleDriving, FullLockAtHighSpeedUsesTheHighSpeedAngleAndStaysUpright) {
    CarOnFlat c;
    ASSERT_TRUE(c.Ok());
    // Set here so that the expected angle does not hang on the prefab's value.
    c.vc->highSpeedSteerAngle = 15;
    ASSERT_TRUE(c.ReachSpeed(115));
    c.vc->steerInput = 1;
    float lowestUp = 1;
    c.w.RunUntil([&] {
        // The turn costs speed, so the throttle is adjusted at each step to keep the car fast.
        c.Cruise(115);
        lowestUp = std::min(lowestUp, c.car->GetTransform().Up().y);
        return false;
    }, 3);
    EXPECT_NEAR(c.vc->CurrentSteerAngle(), 15, 0.5f);
    // The y of the up vector is the cosine of the lean: 0.8 is about 37 degrees.
    EXPECT_GT(lowestUp, 0.8f);
    EXPECT_GT(c.vc->speedKmh, 60);
}

TEST(VehicleDriving, CanControlOffHoldsTheCarUntilGivenBack) {
    CarOnFlat c;
    ASSERT_TRUE(c.Ok());
    ASSERT_TRUE(c.ReachSpeed(40));
    c.vc->SetCanControl(false);
    // Set after control was taken away, so the controller has to override the inputs as they
    // stand. No brake is pressed: the stop must come from the controller.
    c.vc->throttleInput = 1;  // a driver still pressing everything
    c.vc->steerInput = 1;
    c.vc->useNitro = true;
    float stop = c.w.RunUntil([&] { return c.vc->speedKmh < 0.5f; }, 6);
    EXPECT_GT(stop, 0) << "still at " << c.vc->speedKmh << " km/h";
    Vector3 held = c.Position();
    c.w.Run(3);
    EXPECT_LT(Vector3::Distance(held, c.Position()), 0.1f);
    for (WheelCollider* wheel : c.vc->Wheels()) {
        // Checked on the wheels, because the input fields still hold what the driver presses.
        EXPECT_EQ(wheel->motorTorque, 0);
        EXPECT_GT(wheel->brakeTorque, 0);
    }
    EXPECT_EQ(c.vc->CurrentSteerAngle(), 0);

    c.vc->SetCanControl(true);
    c.vc->steerInput = 0;
    // The throttle from above is still held, so giving control back is enough for the car to pull
    // away.
    c.w.Run(2);
    EXPECT_GT(c.vc->speedKmh, 20);
}

TEST(VehicleDriving, CanControlOffHoldsTheCarOnASlope) {
    VehicleWorld w;
    w.Ground(200);
    w.Box("Slope", {0, 0, 0}, {40, 1, 60}, Quaternion::Euler(-12, 0, 0));  // rises toward +Z
    SceneObject* car = w.Car({0, 1.6f, 0});
    ASSERT_NE(car, nullptr);
    auto* vc = car->GetComponent<VehicleController>();
    vc->SetCanControl(false);
    w.Run(2);
    Vector3 held = car->GetTransform().Position();
    w.Run(4);
    // A freely rolling car would gain about 2 m/s² on 12 degrees and be some 16 m away after 4 s,
    // so 15 cm means it is really held.
    EXPECT_LT(Vector3::Distance(held, car->GetTransform().Position()), 0.15f);
    EXPECT_GT(car->GetTransform().Up().y, 0.9f);
}

TEST(VehicleEngine, StartUpSequenceDelaysTheThrottle) {
    CarOnFlat c;
    ASSERT_TRUE(c.Ok());
    c.vc->KillEngine();
    // The throttle comes after KillEngine because killing the engine clears it, as the end of this
    // test checks.
    c.vc->throttleInput = 1;
    c.w.Run(2);
    EXPECT_FALSE(c.vc->engineRunning);
    EXPECT_LT(c.vc->speedKmh, 0.5f);
    EXPECT_LT(c.vc->engineRpm, 1);

    c.vc->throttleInput = 1;
    c.vc->StartEngine();
    EXPECT_TRUE(c.vc->IsEngineStarting());
    float movedDuringStart = 0;
    float started = c.w.RunUntil([&] {
        // Keeps the highest speed during the start-up, so a brief lurch would show even if the car
        // were still again by the end.
        movedDuringStart = std::max(movedDuringStart, c.vc->speedKmh);
        return c.vc->engineRunning;
    }, 3);
    EXPECT_GE(started, 0.5f);
    EXPECT_LE(started, 1.0f);
    EXPECT_LT(movedDuringStart, 0.5f);
    EXPECT_FALSE(c.vc->IsEngineStarting());
    c.vc->StartEngine();  // already running: no new sequence
    EXPECT_FALSE(c.vc->IsEngineStarting());
    c.w.Run(2);
    EXPECT_GT(c.vc->speedKmh, 20);

    c.vc->KillEngine();
    EXPECT_EQ(c.vc->throttleInput, 0);
}

TEST(VehicleEngine, GearsShiftUpInOrderAndRevsStayInRange) {
    CarOnFlat c;
    ASSERT_TRUE(c.Ok());
    c.vc->throttleInput = 1;
    int gear = c.vc->currentGear, shifts = 0;
    EXPECT_EQ(gear, 0);
    c.w.RunUntil([&] {
        if (c.vc->currentGear != gear) {
            // A change of more than one gear within a step would also fail here.
            EXPECT_EQ(c.vc->currentGear, gear + 1) << "skipped or went down under full throttle";
            gear = c.vc->currentGear;
            ++shifts;
        }
        EXPECT_GE(c.vc->engineRpm, c.vc->minEngineRpm - 1);
        EXPECT_LE(c.vc->engineRpm, c.vc->maxEngineRpm + 1);
        return false;
    }, 20);
    // Starting in gear 0, a car with five gears, for example, needs four shifts to reach the top
    // one.
    EXPECT_EQ(shifts, c.vc->gearCount - 1);

    c.vc->throttleInput = 0;
    c.vc->brakeInput = 1;
    // Stops at 5 km/h and not at rest, since a brake held at a standstill would engage reverse and
    // gear -1.
    c.w.RunUntil([&] { return c.vc->ForwardSpeedKmh() < 5; }, 10);
    c.vc->brakeInput = 0;
    EXPECT_EQ(c.vc->currentGear, 0);  // shifted back down on the way to a stop
}

TEST(VehicleEngine, SoundHookFollowsTheRevs) {
    CarOnFlat c;
    ASSERT_TRUE(c.Ok());
    // Values the checks would reject, so a hook that is never called cannot pass for a quiet
    // engine.
    float pitch = -1, volume = -1;
    int calls = 0;
    c.vc->engineSoundHook = [&](float p, float v) {
        pitch = p;
        volume = v;
        ++calls;
    };
    c.w.Run(0.2f);
    EXPECT_GT(calls, 0);
    float idlePitch = pitch, idleVolume = volume;
    EXPECT_GE(idlePitch, c.vc->minEnginePitch);
    c.vc->throttleInput = 1;
    // Sampled in first gear just before the shift, where the revs are high; after a shift they
    // would have dropped.
    c.w.RunUntil([&] { return c.vc->currentGear == 0 && c.vc->engineRpm > c.vc->shiftUpRpm * 0.9f; }, 5);
    EXPECT_GT(pitch, idlePitch);
    EXPECT_LE(pitch, c.vc->maxEnginePitch);
    EXPECT_GT(volume, idleVolume);
    c.vc->KillEngine();
    c.w.Run(0.1f);
    EXPECT_EQ(volume, 0);
}

TEST(VehicleDriving, BrakeFromAStandstillReversesAndThrottleReturnsToFirst) {
    CarOnFlat c;
    ASSERT_TRUE(c.Ok());
    c.vc->brakeInput = 1;
    c.w.Run(6);
    EXPECT_TRUE(c.vc->IsReversing());
    EXPECT_EQ(c.vc->currentGear, -1);
    // Forward speed is signed, so rolling backward reads negative, and the reverse limit is
    // checked with its sign turned and 2 km/h to spare.
    EXPECT_LT(c.vc->ForwardSpeedKmh(), -10);
    EXPECT_GE(c.vc->ForwardSpeedKmh(), -(c.vc->maxReverseSpeed + 2));
    EXPECT_LT(c.Position().z, -5);

    c.vc->brakeInput = 0;
    c.vc->throttleInput = 1;  // brakes the backward roll first, then drives forward
    float forward = c.w.RunUntil([&] { return c.vc->ForwardSpeedKmh() > 5; }, 6);
    EXPECT_GT(forward, 0);
    EXPECT_FALSE(c.vc->IsReversing());
    EXPECT_EQ(c.vc->currentGear, 0);
}

TEST(VehicleNitro, BoostsDrainsAndRefills) {
    float plain = 0, boosted = 0;
    // Two new cars differ in nothing but the nitro switch, so the gap in speed after 3 s is due to
    // the boost.
    for (bool nitro : {false, true}) {
        CarOnFlat c;
        ASSERT_TRUE(c.Ok());
        c.vc->throttleInput = 1;
        c.vc->useNitro = nitro;
        c.w.Run(3);
        (nitro ? boosted : plain) = c.vc->speedKmh;
        if (!nitro) {
            EXPECT_EQ(c.vc->nitro, 100);
            EXPECT_FALSE(c.vc->nitroActive);
            continue;
        }
        // With a drain of 25 per second, for example, 3 s leave 25, and the next 2 s are more than
        // enough to empty the tank.
        EXPECT_NEAR(c.vc->nitro, 100 - 3 * c.vc->nitroDrainPerSecond, 2);
        c.w.Run(2);  // runs dry, and stays at 0 while still held
        EXPECT_EQ(c.vc->nitro, 0);
        EXPECT_FALSE(c.vc->nitroActive);
        // The tank does not refill while the switch is held, so it has to be let go before the
        // refill can be measured.
        c.vc->useNitro = false;
        c.w.Run(2);
        EXPECT_NEAR(c.vc->nitro, 2 * c.vc->nitroRefillPerSecond, 0.5f);
    }
    EXPECT_GT(boosted, plain + 5);
}

TEST(VehicleNitro, RaisesTheTopSpeed) {
    CarOnFlat c;
    ASSERT_TRUE(c.Ok());
    c.vc->nitroDrainPerSecond = 0;  // an endless tank for the measurement
    c.vc->useNitro = true;
    c.vc->throttleInput = 1;
    c.w.Run(25);
    // More than half of the extra speed must be reached, and the limit with nitro may be passed by
    // at most 3%.
    EXPECT_GT(c.vc->speedKmh, c.vc->maxSpeed + c.vc->nitroExtraSpeed * 0.5f);
    EXPECT_LE(c.vc->speedKmh, (c.vc->maxSpeed + c.vc->nitroExtraSpeed) * 1.03f);
}

// Broken inputs (NaN from a bad axis, out-of-range values) neither poison the body nor overdrive it.
TEST(VehicleDriving, InvalidInputsAreTreatedAsNoInput) {
    CarOnFlat c;
    ASSERT_TRUE(c.Ok());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a NaN can slip through a simple clamp, and a single NaN
    // force would spread to velocity and position for good.
    c.vc->throttleInput = nan;
    c.vc->steerInput = std::numeric_limits<float>::infinity();
    c.vc->brakeInput = nan;
    c.vc->handbrakeInput = nan;
    c.vc->nitro = nan;
    c.w.Run(1);
    EXPECT_TRUE(c.Position().IsFinite());
    EXPECT_TRUE(c.body->Velocity().IsFinite());
    EXPECT_LT(c.vc->speedKmh, 0.5f);
    EXPECT_NEAR(c.vc->nitro, c.vc->nitroRefillPerSecond * 1.0f, 0.1f);  // a broken tank reads empty, then refills

    c.vc->throttleInput = 50;  // clamped to full throttle
    c.vc->steerInput = -7;
    c.w.Run(0.5f);
    // -7 has to act like -1, which is full lock to the left for the present speed.
    EXPECT_NEAR(c.vc->CurrentSteerAngle(), -c.vc->SteerLimitAt(c.vc->speedKmh), 1.0f);
    for (WheelCollider* wheel : c.vc->Wheels()) EXPECT_TRUE(std::isfinite(wheel->motorTorque));
}

// A car built in code without wheel references finds its wheels by where they sit.
TEST(VehicleWheels, FoundByPositionWhenNotReferenced) {
    VehicleWorld w;
    w.Ground();
    SceneObject* car = w.world.CreateObject("Car");
    car->GetTransform().SetPosition({0, 0.5f, 0});
    car->AddComponent<RigidBody>()->mass = 200;
    car->AddComponent<BoxCollider>()->size = {1.6f, 0.4f, 3};
    auto* vc = car->AddComponent<VehicleController>();
    // Listed out of order on purpose of the check: going by creation order would put RR first,
    // while the positions must put front left and front right at the head of the list.
    struct Spot {
        const char* name;
        Vector3 at;
    } spots[] = {{"RR", {0.7f, 0, -1}}, {"FL", {-0.7f, 0, 1.1f}}, {"RL", {-0.7f, 0, -1}}, {"FR", {0.7f, 0, 1.1f}}};
    for (const Spot& s : spots) {
        SceneObject* wheel = w.world.CreateObject(s.name, car);
        wheel->GetTransform().SetLocalPosition(s.at);
        wheel->AddComponent<WheelCollider>()->radius = 0.3f;
    }
    // The controller needs some steps to look for its wheels before they can be read.
    w.Run(0.1f);
    std::vector<WheelCollider*> wheels = vc->Wheels();
    ASSERT_EQ(wheels.size(), 4u);
    EXPECT_EQ(wheels[0]->Owner().name, "FL");
    EXPECT_EQ(wheels[1]->Owner().name, "FR");
    // From the front axle at z = 1.1 to the rear one at -1 is 2.1 m.
    EXPECT_NEAR(vc->WheelbaseMetres(), 2.1f, 1e-4f);
    vc->steerInput = 1;
    w.Run(0.5f);
    for (WheelCollider* wheel : wheels) {
        bool front = wheel->Owner().name[0] == 'F';
        // Works both ways: the front wheels must be turned, and the rear ones must stay at exactly
        // 0.
        EXPECT_EQ(wheel->steerAngle != 0, front) << wheel->Owner().name;
    }
}

}  // namespace
}  // namespace kora
