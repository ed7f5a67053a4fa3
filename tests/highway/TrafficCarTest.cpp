// The traffic car on its own: creation, speed by gap, lane changes, crashes, lights and re-placement.

#include <cmath>

#include "TrafficFixture.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collision.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSystem.h"

namespace kora::test {
namespace {

using Lines = Kora_TrafficCarController::ChangingLines;
using Signals = Kora_TrafficCarController::SignalsOn;

// Runs the traffic car controller by spawning cars, setting their state fields directly, ticking
// the world and reading the result. The gap in distance sets the desired speed and the braking
// flag, which in turn drive the body, the wheels and the brake lights. A requested direction in
// changingLines needs lanes from a traffic pool, and shows as a steering angle and a side signal
// until the lane is reached. A crash immobilises the car, and the OnReAligned message returns it
// to a fresh state. Timing follows fixed 0.02 s frames, so expected values can be worked out step
// by step.
class TrafficCarTest : public TrafficFixture {};

// The car stands at z = 100 so that offsets in the volume's world bounds can be told from local
// ones.
TEST_F(TrafficCarTest, CreationBuildsTheForwardVolumeAndSetsLayersBodyAndSound) {
    Kora_TrafficCarController& car = SpawnCar({3, 0, 100});
    SceneObject& o = car.Owner();

    SceneObject* volume = o.FindChild("TriggerVolume");
    ASSERT_NE(volume, nullptr);
    auto* box = volume->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(car.triggerCollider.Get(), box);
    EXPECT_TRUE(box->isTrigger);
    // Volumes have a layer of their own, which the fixture stops from colliding with itself; the
    // car's other parts share the traffic layer.
    EXPECT_EQ(volume->layer, kVolumeLayer);
    // Body 2 × 1.5 × 4 centred on its object: the volume is 0.98 as wide, four lengths long and
    // starts at the body's rear face.
    EXPECT_NEAR(box->size.x, 1.96f, 1e-5f);
    EXPECT_NEAR(box->size.y, 1.5f, 1e-5f);
    EXPECT_NEAR(box->size.z, 16, 1e-5f);
    // Half the volume's length less half the body's: 8 - 2 = 6. The box then runs from -2 to 14
    // relative to the car.
    EXPECT_NEAR(box->center.z, 6, 1e-5f);
    Bounds b = box->WorldBounds();
    EXPECT_NEAR(b.Min().z, 98, 1e-4f);   // body rear face
    EXPECT_NEAR(b.Max().z, 114, 1e-4f);  // three body lengths ahead of the front face
    EXPECT_NEAR(b.center.y, 0.75f, 1e-4f);

    for (const char* part : {"Body", "HeadL", "SignalR", "WheelFL", "Engine Sound"})
        EXPECT_EQ(o.FindChild(part)->layer, kTrafficLayer) << part;
    EXPECT_EQ(o.layer, kTrafficLayer);

    RigidBody* rb = car.rigid.Get();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->drag, 1);
    EXPECT_FLOAT_EQ(rb->angularDrag, 4);
    EXPECT_FLOAT_EQ(rb->maxAngularVelocity, 2.5f);
    // Yaw and movement in x and z stay free for steering and driving, while the car cannot tip
    // over or leave its height.
    EXPECT_EQ(rb->constraints, RigidBody::FreezePositionY | RigidBody::FreezeRotationX | RigidBody::FreezeRotationZ);

    SceneObject* sound = o.FindChild("Engine Sound");
    ASSERT_NE(sound, nullptr);
    auto* source = sound->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(car.engineSoundSource.Get(), source);
    EXPECT_FLOAT_EQ(source->spatialBlend, 1);
    EXPECT_FLOAT_EQ(source->minDistance, 2);
    EXPECT_FLOAT_EQ(source->maxDistance, 5);
    EXPECT_FLOAT_EQ(source->pitch, 1.5f);
    EXPECT_TRUE(source->loop);
    EXPECT_EQ(sound->GetTransform().LocalPosition(), Vector3::Zero());

    // A gap of 50 is the open-road value that a new car starts with and that re-alignment
    // restores.
    EXPECT_FLOAT_EQ(car.distance, 50);
    EXPECT_FLOAT_EQ(car._maximumSpeed, 20);
}

// The copy already carries the children its source built, and its own creation step runs on top of
// them. It has to reuse them, or each generation of copies would gain another volume and another
// sound.
TEST_F(TrafficCarTest, ACopyOfACreatedCarKeepsOneVolumeAndOneEngineSound) {
    Kora_TrafficCarController& first = SpawnCar({0, 0, 0});
    SceneObject* copy = world->Instantiate(first.Owner(), {4, 0, 0}, Quaternion::Identity());
    int volumes = 0, sounds = 0;
    for (size_t i = 0; i < copy->ChildCount(); ++i) {
        volumes += copy->Child(i)->name == "TriggerVolume";
        sounds += copy->Child(i)->name == "Engine Sound";
    }
    EXPECT_EQ(volumes, 1);
    EXPECT_EQ(sounds, 1);
}

TEST_F(TrafficCarTest, LensFlareSettingOffStripsEveryFlareAndLightsAreCheap) {
    // Stored before the car is instantiated, because flares are stripped while the car is being
    // created.
    StoredSettings::Current().SetInt("LensFlares", 0);
    SceneObject& t = TrafficCarTemplate();
    auto lamp = std::make_unique<SceneObject>("Lamp");
    auto* sceneLight = lamp->AddComponent<Light>();
    sceneLight->flare = true;
    // An ordinary light is added beside the vehicle lights, to show that both kinds lose their
    // flare.
    t.AddChild(std::move(lamp));
    SceneObject* car = world->Instantiate(t, {0, 0, 0}, Quaternion::Identity());

    for (VehicleLight* l : car->GetComponentsInChildren<VehicleLight>(true)) EXPECT_FALSE(l->flareEnabled);
    Light* copied = car->FindChild("Lamp")->GetComponent<Light>();
    EXPECT_FALSE(copied->flare);
    EXPECT_EQ(copied->renderMode, Light::RenderMode::PerVertex);
    // An empty mask means the light reaches no layer.
    EXPECT_EQ(copied->cullingMask, 0);
}

// Each test opens settings in an empty folder, so the key is absent here, and absence counts as
// flares on.
TEST_F(TrafficCarTest, FlaresStayWhenTheSettingIsMissing) {
    SceneObject* car = world->Instantiate(TrafficCarTemplate(), {0, 0, 0}, Quaternion::Identity());
    for (VehicleLight* l : car->GetComponentsInChildren<VehicleLight>(true)) EXPECT_TRUE(l->flareEnabled);
}

// The speed is the top speed times (gap - 10) / 50, held between 0 and 1. With a top speed of 20,
// a gap of 35 gives 20 × 25 / 50 = 10, a gap of 10.5 gives 0.2, and 60 or more gives the full 20.
// The open-road gap of 50 therefore yields 16, not 20. Braking shows for gaps under 50, so not at
// 50 itself.
TEST_F(TrafficCarTest, DesiredSpeedFollowsTheGapToTheCarAhead) {
    struct Case {
        float gap, speed;
    } cases[] = {{50, 16}, {35, 10}, {10, 0}, {4, 0}, {60, 20}, {300, 20}, {10.5f, 0.2f}};
    float x = 0;  // side by side, far enough apart not to see each other
    for (const Case& c : cases) {
        EXPECT_NEAR(Kora_TrafficCarController::DesiredSpeedFor(20, c.gap), c.speed, 1e-4f) << c.gap;
        Kora_TrafficCarController& car = SpawnCar({x += 10, 0, 0});
        // Set after spawning, since creation puts the gap back to 50.
        car.distance = c.gap;
        Frames(1);
        EXPECT_NEAR(car.desiredSpeed, c.speed, 1e-4f) << "gap " << c.gap;
        EXPECT_EQ(car.brakingOn, c.gap < 50) << "gap " << c.gap;
    }
}

// The car keeps its starting gap of 50, hence a desired speed of 16 with a top speed of 20.
TEST_F(TrafficCarTest, AClearRoadCarDrivesStraightAlongZ) {
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    Seconds(3);
    // The body's linear drag of 1 holds it somewhat below the desired 16 m/s.
    Vector3 v = car.rigid->Velocity();
    EXPECT_GT(v.z, 11);
    EXPECT_LE(v.z, 16);
    EXPECT_NEAR(v.x, 0, 1e-3f);
    EXPECT_NEAR(car.GetTransform().Position().x, 0, 1e-3f);
    EXPECT_GT(car.GetTransform().Position().z, 20);
}

// Lanes are numbered 0 to 2 from left to right, so lane 2 has none to its right and lane 0 none to
// its left. The request is dropped before any steering or signal is set.
TEST_F(TrafficCarTest, ALaneChangeTowardAMissingLaneIsDroppedWithSignalsUnchanged) {
    Kora_TrafficPooling& pool = Pool({-4, 0, 4});
    (void)pool;
    struct Case {
        int lane;
        Lines direction;
    } cases[] = {{2, Lines::Right}, {0, Lines::Left}};
    float z = 0;
    for (const Case& c : cases) {
        // The lane number gives x as lane × 4 - 4, which matches the lanes at -4, 0 and 4. Cars
        // stand 100 m apart in z, out of reach of each other's 16 m volume.
        Kora_TrafficCarController& car = SpawnCar({c.lane * 4.0f - 4, 0, z += 100});
        car.currentLine = c.lane;
        car.signalsOn = Signals::Off;
        car.changingLines = c.direction;
        Frames(1);
        EXPECT_EQ(car.changingLines, Lines::Straight) << c.lane;
        EXPECT_EQ(car.signalsOn, Signals::Off) << c.lane;
        EXPECT_EQ(car.currentLine, c.lane);
        EXPECT_EQ(car.steeringAngle, Quaternion::Identity());
    }
}

// No traffic pool is made here, so the car has no lanes to look up at all and must cope with that.
TEST_F(TrafficCarTest, WithoutAnyLanesALaneChangeIsDropped) {
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    car.changingLines = Lines::Right;
    Frames(1);
    EXPECT_EQ(car.changingLines, Lines::Straight);
}

// Going right from lane 1 the target is x = 4, so the change ends at 4 - 0.5 = 3.5 and is still
// running at 3.49. The left case mirrors this with -3.5.
TEST_F(TrafficCarTest, ALaneChangeSteersWithItsSignalAndEndsHalfAMetreShortOfTheLane) {
    Pool({-4, 0, 4});
    struct Case {
        Lines direction;
        float yaw;          // degrees the car steers toward
        Signals signal;
        float almostX, doneX;  // still changing at almostX, done at doneX
        int targetLane;
    } cases[] = {{Lines::Right, 5, Signals::Right, 3.49f, 3.5f, 2}, {Lines::Left, -5, Signals::Left, -3.49f, -3.5f, 0}};
    float z = 0;
    for (const Case& c : cases) {
        Kora_TrafficCarController& car = SpawnCar({0, 0, z += 100});
        car.currentLine = 1;
        car.changingLines = c.direction;
        Frames(1);
        EXPECT_EQ(car.signalsOn, c.signal);
        // The angle between two rotations has no sign, so the check compares with a signed yaw of
        // 5 or -5 to tell the sides apart.
        EXPECT_NEAR(Quaternion::Angle(car.steeringAngle, Quaternion::Euler(0, c.yaw, 0)), 0, 1e-3f);

        Vector3 p = car.GetTransform().Position();
        // Only x is replaced, so the car keeps the height and the z it has driven to.
        car.GetTransform().SetPosition({c.almostX, p.y, p.z});
        Frames(1);
        // One step of driving moves the car a little further sideways: check before the step.
        EXPECT_EQ(car.currentLine, 1) << "not yet at " << c.almostX;

        p = car.GetTransform().Position();
        car.GetTransform().SetPosition({c.doneX, p.y, p.z});
        car.rigid->SetVelocity({0, 0, 0});
        Frames(1);
        EXPECT_EQ(car.currentLine, c.targetLane);
        EXPECT_EQ(car.changingLines, Lines::Straight);
        EXPECT_EQ(car.signalsOn, Signals::Off);
    }
}

TEST_F(TrafficCarTest, ADrivenLaneChangeReachesTheNextLane) {
    Pool({-4, 0, 4});
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    car.currentLine = 1;
    car.changingLines = Lines::Right;
    // The cap of 1000 frames is 20 seconds. If the change never ended, the loop would still stop
    // and the lane check would fail.
    for (int i = 0; i < 1000 && car.changingLines != Lines::Straight; ++i) Frames(1);
    EXPECT_EQ(car.currentLine, 2);
    EXPECT_GE(car.GetTransform().Position().x, 3.5f);
    // Straight again: it turns back to face +Z.
    Seconds(3);
    EXPECT_LT(Quaternion::Angle(car.GetTransform().Rotation(), Quaternion::Identity()), 0.5f);
}

// A yaw of 0.2 degrees gives a sideways share of about 0.0035, or some 3.5 m per kilometre, enough
// to carry a car out of its lane on a long drive. The turn back must therefore go on through very
// small angles.
TEST_F(TrafficCarTest, ACarNudgedOffItsHeadingTurnsBackUntilItNoLongerDrifts) {
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    car.GetTransform().SetRotation(Quaternion::Euler(0, 0.2f, 0));
    Seconds(4);
    // Left facing a few millionths of a radian off, it drifts by millimetres per kilometre.
    EXPECT_LT(std::fabs(car.GetTransform().Forward().x), 5e-6f);
    float x = car.GetTransform().Position().x;
    Seconds(3);
    EXPECT_NEAR(car.GetTransform().Position().x, x, 1e-3f);
}

// With even odds about 100 of the 200 calls go each way, so more than 60 leaves wide room, and the
// fixed seed makes the run repeatable.
TEST_F(TrafficCarTest, ChangeLinesPicksASideOnlyWhenDrivingStraight) {
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    int left = 0, right = 0;
    for (int i = 0; i < 200; ++i) {
        // Reset on each pass, because a call made during a lane change leaves the direction alone.
        car.changingLines = Lines::Straight;
        car.ChangeLines();
        left += car.changingLines == Lines::Left;
        right += car.changingLines == Lines::Right;
    }
    EXPECT_EQ(left + right, 200);
    EXPECT_GT(left, 60);
    EXPECT_GT(right, 60);

    car.changingLines = Lines::Left;
    // Were the side drawn again on each call, it would hardly stay left twenty times in a row.
    for (int i = 0; i < 20; ++i) car.ChangeLines();
    EXPECT_EQ(car.changingLines, Lines::Left);
}

// Re-alignment restarts the protection time from zero. At 0.02 s per frame the cases crash after
// 20 and 30 frames, on either side of the 25 that make half a second.
TEST_F(TrafficCarTest, ACrashImmobilisesOnlyAfterHalfASecondOfSpawnProtection) {
    struct Case {
        double afterRealign;
        bool immobilised;
    } cases[] = {{0.4, false}, {0.6, true}};
    float x = 0;
    for (const Case& c : cases) {
        Kora_TrafficCarController& car = SpawnCar({x += 10, 0, 0});
        car.Owner().SendMessage("OnReAligned");
        Seconds(c.afterRealign);
        car.OnCollisionEnter(Collision{});
        EXPECT_EQ(car.immobilized, c.immobilised) << c.afterRealign;
        EXPECT_EQ(car.signalsOn, c.immobilised ? Signals::All : Signals::Off) << c.afterRealign;
    }
}

TEST_F(TrafficCarTest, AnImmobilisedCarIgnoresFurtherCrashesAndCoastsToAStop) {
    Pool({-4, 0, 4});
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    // Two seconds outlast the spawn protection and let the car build up speed before the crash.
    Seconds(2);
    car.OnCollisionEnter(Collision{});
    ASSERT_TRUE(car.immobilized);
    float before = car.desiredSpeed;
    Frames(1);
    // Each physics step takes off 1 × 0.02 of what is left, so 16 becomes 15.68 after one step.
    EXPECT_NEAR(car.desiredSpeed, before * (1 - 0.02f), 1e-3f);

    // A lane change still completes and replaces the hazard by a side signal, then by none.
    car.currentLine = 1;
    car.changingLines = Lines::Left;
    car.OnCollisionEnter(Collision{});
    Frames(1);
    EXPECT_EQ(car.signalsOn, Signals::Left);
    EXPECT_TRUE(car.immobilized);

    Seconds(10);
    // Ten seconds are 500 steps, and 0.98 to the power of 500 is about 0.00004, far below the
    // hundredth allowed.
    EXPECT_LT(car.desiredSpeed, 0.01f * before);
}

// The wall is on the default layer, so the car does not see it as traffic and does not brake. Its
// near face is at 11.5 and the car's nose at 2. Even at 16 m/s those 9.5 m take about 0.59 s,
// longer than the spawn protection.
TEST_F(TrafficCarTest, HittingAWallInThePhysicsWorldImmobilisesTheCar) {
    SceneObject* wall = world->CreateObject("Wall");
    wall->GetTransform().SetPosition({0, 0.75f, 12});
    wall->AddComponent<BoxCollider>()->size = {10, 3, 1};
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    Seconds(4);
    EXPECT_TRUE(car.immobilized);
    EXPECT_EQ(car.signalsOn, Signals::All);
}

// The follower's volume reaches from -2 to 14 and so covers the parked car at z = 8. The gap is
// taken between the cars' positions, giving 8, and not between bumpers, which would give 4.
// Anything up to 10 means a desired speed of 0.
TEST_F(TrafficCarTest, ATrafficCarInTheVolumeHoldsTheGapUntilTheNextSpeedUpTick) {
    Kora_TrafficCarController& behind = SpawnCar({0, 0, 0});
    Kora_TrafficCarController& ahead = SpawnCar({0, 0, 8});
    ahead.rigid->isKinematic = true;  // parked
    ahead.rigid->SetKinematic(true);
    Frames(3);
    EXPECT_NEAR(behind.distance, 8, 0.2f);
    EXPECT_NEAR(behind.desiredSpeed, 0, 1e-4f);
    EXPECT_TRUE(behind.brakingOn);

    // Gone from the volume: the gap is kept until the 4-second tick frees the road.
    ahead.Owner().SetActive(false);
    Frames(10);
    EXPECT_NEAR(behind.distance, 8, 0.2f);
    // Four more seconds contain one tick of the 4-second timer, whatever its phase was when the
    // car ahead went away.
    Seconds(4);
    EXPECT_FLOAT_EQ(behind.distance, 50);
}

// Both objects overlap something of this car: the crate at z = 9 lies in its volume, and the rear
// car's volume, from -12 to 4, covers its body. Neither is on the traffic layer, so the gap must
// stay at 50.
TEST_F(TrafficCarTest, ObjectsOffTheTrafficLayerAreNotCarsAhead) {
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    SceneObject* crate = world->CreateObject("Crate");
    crate->GetTransform().SetPosition({0, 0.75f, 9});
    crate->AddComponent<BoxCollider>();  // inside the volume, on the default layer
    // Another car's volume overlapping this car's body is on the volume layer: ignored too.
    Kora_TrafficCarController& behind = SpawnCar({0, 0, -10});
    // Held still so that it does not drive forward into the tested car.
    behind.rigid->SetKinematic(true);
    Frames(5);
    EXPECT_FLOAT_EQ(car.distance, 50);
}

TEST_F(TrafficCarTest, SignalsBlinkOnTheirSideForHalfOfEachSecond) {
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    VehicleLight* left = car.signalLights[0].Get();
    VehicleLight* right = car.signalLights[1].Get();
    // A value that blinking never writes, so any write to the wrong side would show.
    right->intensity = 0.7f;  // the other side keeps what it shows
    car.signalsOn = Signals::Left;
    car.signalTimer = 0;
    for (int frame = 1; frame <= 100; ++frame) {
        Frames(1);
        // The position within the one-second cycle: frame 10 is at 0.2 and lit, frame 35 at 0.7
        // and dark. Frames close to a switch are skipped, since rounding may move the change by a
        // step.
        double t = std::fmod(frame * kStep, 1.0);
        if (t > 0.04 && t < 0.46) {
            EXPECT_FLOAT_EQ(left->intensity, 1) << "frame " << frame;
        } else if (t > 0.54 && t < 0.96) {
            EXPECT_FLOAT_EQ(left->intensity, 0) << "frame " << frame;
        }
        EXPECT_FLOAT_EQ(right->intensity, 0.7f);
    }
    // Switching off writes zero to both sides, which also clears the 0.7 left on the right.
    car.signalsOn = Signals::Off;
    Frames(1);
    EXPECT_FLOAT_EQ(left->intensity, 0);
    EXPECT_FLOAT_EQ(right->intensity, 0);
}

TEST_F(TrafficCarTest, HazardSignalsBlinkOnBothSides) {
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    car.signalsOn = Signals::All;
    car.signalTimer = 0;
    // Five frames are 0.1 s, well inside the lit half of the cycle.
    Frames(5);
    EXPECT_FLOAT_EQ(car.signalLights[0]->intensity, 1);
    EXPECT_FLOAT_EQ(car.signalLights[1]->intensity, 1);
}

TEST_F(TrafficCarTest, ByDayHeadAndTailLightsStayDarkAndBrakingLightsTheBrakes) {
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    EXPECT_FALSE(car.headlightsOn);
    Seconds(1);
    EXPECT_NEAR(car.headLights[0]->intensity, 0, 1e-3f);
    EXPECT_NEAR(car.brakeLights[0]->intensity, 0, 1e-3f);
    // Any gap under 50 counts as braking, and 30 stays in place for this second because the
    // 4-second tick is not yet due.
    car.distance = 30;
    Seconds(1);
    EXPECT_NEAR(car.brakeLights[1]->intensity, 1, 1e-3f);
}

// The handler is made and set to night before the car is spawned, because the car reads the day
// type when it is created. A tail light rests at 0.3 and rises to 1 while braking.
TEST_F(TrafficCarTest, AtNightHeadLightsShowHalfAndTailLightsThreeTenths) {
    SceneObject* handlerObject = world->CreateObject("Gameplay");
    auto* handler = handlerObject->AddComponent<Kora_GameplayHandler>();
    handler->_dayType = Kora_GameplayHandler::DayType::night;
    world->time.timeScale = 1;

    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    EXPECT_TRUE(car.headlightsOn);
    Frames(1);
    // One frame of fading: a tenth of a second's worth of the 10-per-second rate per 0.02 s step.
    EXPECT_NEAR(car.headLights[0]->intensity, 0.5f * 0.2f, 1e-4f);
    // Each frame closes a fifth of the remaining distance, so after 50 frames about 0.8 to the
    // power of 50, or 0.00001 of it, is left.
    Seconds(1);
    for (auto& l : car.headLights) {
        EXPECT_NEAR(l->intensity, 0.5f, 1e-3f);
    }
    for (auto& l : car.brakeLights) {
        EXPECT_NEAR(l->intensity, 0.3f, 1e-3f);
    }
    car.distance = 30;
    Seconds(1);
    for (auto& l : car.brakeLights) {
        EXPECT_NEAR(l->intensity, 1, 1e-3f);
    }
}

TEST_F(TrafficCarTest, WheelsTurnBySpeedEachAtTheNextAngle) {
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    car.desiredSpeed = 0;
    car.wheelRotation = 0;
    Frames(1);  // the physics step sets desiredSpeed 16 before the frame turns the wheels
    float step = 16 * 20 * static_cast<float>(kStep);
    EXPECT_NEAR(car.wheelRotation, 2 * step, 1e-3f);
    Quaternion first = car.wheelModels[0]->LocalRotation();
    Quaternion second = car.wheelModels[1]->LocalRotation();
    EXPECT_NEAR(Quaternion::Angle(first, Quaternion::Euler(step, 0, 0)), 0, 1e-2f);
    EXPECT_NEAR(Quaternion::Angle(second, Quaternion::Euler(2 * step, 0, 0)), 0, 1e-2f);
}

TEST_F(TrafficCarTest, WhileNothingDrawsTheWheelsStayPutAndTheAngleCounts) {
    // Created without a window, the renderer is headless and marks the world as drawing nothing;
    // destroying it takes that mark away.
    auto renderer = RenderSystem::Create(*world, nullptr);
    ASSERT_TRUE(renderer->IsHeadless());
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    car.wheelRotation = 0;
    Frames(3);
    EXPECT_GT(car.wheelRotation, 0);
    for (auto& wheel : car.wheelModels) EXPECT_FLOAT_EQ(Quaternion::Angle(wheel->LocalRotation(), Quaternion::Identity()), 0);
    // Gone with its renderer: the wheels turn again, at the angle counted meanwhile.
    renderer.reset();
    EXPECT_FALSE(world->drawsNothing);
    Frames(1);
    // The second wheel is the last one turned in a frame, so it stands exactly at the running
    // angle.
    EXPECT_NEAR(Quaternion::Angle(car.wheelModels[1]->LocalRotation(), Quaternion::Euler(car.wheelRotation, 0, 0)), 0, 1e-2f);
}

// Each re-alignment draws a top speed between the base and 1.5 times the base, here 12 to 18.
// Drawing from the previous result instead would let the speed climb over 200 rounds, which the
// last check rules out.
TEST_F(TrafficCarTest, ReAlignmentGivesAFreshStateAndATopSpeedWithinHalfAgainTheBase) {
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0}, 12);
    Seconds(1);
    for (int i = 0; i < 200; ++i) {
        // Every field is spoiled again on each round, so each pass shows that the message itself
        // restores it.
        car.distance = 11;
        car.immobilized = true;
        car.signalsOn = Signals::All;
        car.changingLines = Lines::Right;
        car.spawnProtection = 3;
        car.Owner().SendMessage("OnReAligned");
        EXPECT_GE(car.maximumSpeed, 12);
        EXPECT_LE(car.maximumSpeed, 18);
        EXPECT_FLOAT_EQ(car.distance, 50);
        EXPECT_FALSE(car.immobilized);
        EXPECT_EQ(car.signalsOn, Signals::Off);
        EXPECT_EQ(car.changingLines, Lines::Straight);
        // Zero starts the half second of crash protection over again.
        EXPECT_FLOAT_EQ(car.spawnProtection, 0);
        EXPECT_EQ(car.rigid->Velocity(), Vector3::Zero());
    }
    EXPECT_FLOAT_EQ(car._maximumSpeed, 12);  // the base never drifts
}

// After one frame and 3.8 s the clock is at 3.82, just short of the first tick, and the further
// 0.4 s carry it to 4.22, past it.
TEST_F(TrafficCarTest, SpeedUpFreesTheRoadEveryFourSeconds) {
    Kora_TrafficCarController& car = SpawnCar({0, 0, 0});
    Frames(1);
    car.distance = 20;
    Seconds(3.8);
    EXPECT_FLOAT_EQ(car.distance, 20);
    Seconds(0.4);
    EXPECT_FLOAT_EQ(car.distance, 50);
    // The lane change runs as a timed call under its method name, and it must still be pending
    // after the tick.
    EXPECT_TRUE(car.IsInvoking("ChangeLines"));
}

}  // namespace
}  // namespace kora::test
