// The game's additions to the vehicle controller: message handlers, the stored steering mode and
// lens flares, the opponent knock-out count, and the highway helpers.
#include <gtest/gtest.h>

#include <string>

#include "gameplay/Kora_VehicleControllerAdditions.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/OpponentDriver.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleLight.h"
#include "tests/gameplay/GameplayFixture.h"
#include "tests/gameplay/TestComponents.h"

#if KORA_WITH_HIGHWAY
#include "highway/Kora_RoadPooling.h"
#endif

namespace kora {
namespace {

using Additions = Kora_VehicleControllerAdditions;

// Checks how the additions react to messages, triggers and stored settings on a real car prefab,
// then checks the highway steering helpers, first as pure functions over tables of numbers and
// then on a car beside a road pool. Cars read the store and look for other objects as they are
// created, so a test prepares the settings, the driving controls or the road before it calls Car.
// Resetting the world and calling Car again gives a fresh scene without those objects.
class AdditionsTest : public test::GameplayFixture {
protected:
    SceneObject* Car(Vector3 at = {0, 0.5f, 0}) {
        // The world is made only on first use, so a test can write settings first, or drop the
        // world and get an empty one here.
        if (!world) MakeWorld();
        std::string error;
        const SceneObject* prefab = PrefabLibrary::Get(world->ContentDir(), world->settings, "PlayerCar", &error);
        EXPECT_NE(prefab, nullptr) << error;
        return prefab ? world->Instantiate(*prefab, at, Quaternion::Identity()) : nullptr;
    }
    // Counts direct children only, matching the full name "OneShot " plus the clip; each sound
    // played this way adds one such child.
    int OneShots(SceneObject& car, const std::string& clip) {
        int n = 0;
        for (size_t i = 0; i < car.ChildCount(); ++i)
            if (car.Child(i)->name == "OneShot " + clip) ++n;
        return n;
    }
};

TEST_F(AdditionsTest, MessagesDriveTheController) {
    SceneObject* car = Car();
    auto* c = car->GetComponent<VehicleController>();
    car->SendMessage("DisableController");
    EXPECT_FALSE(c->canControl);
    // Losing control also switches on all the indicators, and regaining it switches them off
    // again.
    EXPECT_EQ(c->indicatorMode, VehicleController::IndicatorMode::All);
    car->SendMessage("EnableController");
    EXPECT_TRUE(c->canControl);
    EXPECT_EQ(c->indicatorMode, VehicleController::IndicatorMode::Off);
    car->SendMessage("EnableLights");
    EXPECT_TRUE(c->lowBeamHeadlightsOn);
    // A throttle is set first so that the check after the cut shows the engine message clearing
    // it.
    c->throttleInput = 1;
    car->SendMessage("DisableEngine");
    EXPECT_FALSE(c->engineRunning);
    EXPECT_FLOAT_EQ(c->throttleInput, 0);
    car->SendMessage("EnableEngine");
    // Enabling the engine begins a start-up rather than setting it running at once, so the
    // starting state is what can be seen straight after the message.
    EXPECT_TRUE(c->IsEngineStarting());
    EXPECT_TRUE(car->SendMessage("Horn") == false) << "messages nobody handles are ignored";
}

// The second cut reaches an engine that is already off and must still add a sound, hence two
// one-shots and not one.
TEST_F(AdditionsTest, EveryEngineCutPlaysTheLowBatterySound) {
    SceneObject* car = Car();
    car->SendMessage("DisableEngine");
    car->SendMessage("DisableEngine");
    EXPECT_EQ(OneShots(*car, "LowBattery"), 2);
    for (auto* s : car->GetComponentsInChildren<AudioSource>()) {
        EXPECT_FLOAT_EQ(s->minDistance, 1);
        EXPECT_FLOAT_EQ(s->maxDistance, 10);
        EXPECT_FLOAT_EQ(s->volume, 1);
    }
}

TEST_F(AdditionsTest, NewCarsStartInTheStoredSteeringMode) {
    struct Case {
        int stored;  // -1: no key
        int mode;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 1}};
    // With no key the mode is 0, and a stored 2 gives mode 1 just as 1 does, so any mode but the
    // first selects the second control scheme in these cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        world.reset();
        // Each case opens its own store folder, steer0 for the missing key up to steer3 for a
        // stored 2, so no value carries over from the case before.
        StoredSettings::Open(dir / ("steer" + std::to_string(c.stored + 1)));
        if (c.stored >= 0) Store().SetInt("ControllerType", c.stored);
        MakeWorld();
        auto* controls = world->CreateObject("DrivingControls")->AddComponent<DrivingControls>();
        // The controls begin in the opposite mode, so the check passes only if creating the car
        // really writes the mode.
        controls->mode = 1 - c.mode;
        Car();
        EXPECT_EQ(controls->mode, c.mode);
    }
    // Dropping the world removes the driving controls; Car then builds a new world in which the
    // stored mode has nothing to be applied to.
    world.reset();
    Store().SetInt("ControllerType", 1);
    EXPECT_NE(Car(), nullptr) << "a scene without the driving controls is fine";
}

TEST_F(AdditionsTest, SteeringButtonsSwitchTheControls) {
    MakeWorld();
    auto* controls = world->CreateObject("DrivingControls")->AddComponent<DrivingControls>();
    SceneObject* car = Car();
    car->SendMessage("EnableAccelerometer");
    EXPECT_EQ(controls->mode, 1);
    car->SendMessage("DisableAccelerometer");
    EXPECT_EQ(controls->mode, 0);
}

TEST_F(AdditionsTest, CarLightsLoseTheirFlaresWhenSwitchedOff) {
    // A missing key leaves the flares on; only a stored 0 turns them off, which is why the
    // expected value is stored != 0.
    for (int stored : {-1, 0}) {
        SCOPED_TRACE(stored);
        world.reset();
        StoredSettings::Open(dir / ("flares" + std::to_string(stored + 1)));
        if (stored >= 0) Store().SetInt("LensFlares", stored);
        std::string prefab = test::kPlayerCarPrefab;
        // The 13 characters replaced are exactly the opening of the children list, so the
        // headlight becomes the first child and the existing children follow it.
        prefab.replace(prefab.find(R"("children": [)"), 13,
                       R"("children": [{"name": "Headlight", "components": [{"type": "VehicleLight"}]},)");
        Write("prefabs/PlayerCar.json", prefab);
        // The library is emptied so that the next Car reads the prefab just written and not one
        // loaded earlier.
        PrefabLibrary::Clear();
        SceneObject* car = Car();
        Frame();  // the lights' start-up
        auto* light = car->GetComponentInChildren<VehicleLight>();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->flareEnabled, stored != 0);
    }
}

// The trigger handler is called directly, without waiting for physics contacts. A coin trigger
// leaves the opponent in play, the dead zone raises the arena's count and deactivates the
// opponent, and the player, which has no OpponentDriver, is neither counted nor removed.
TEST_F(AdditionsTest, OpponentInADeadZoneIsCountedAndRemoved) {
    MakeWorld();
    auto* arena = world->CreateObject("Arena")->AddComponent<test::Kora_ArenaHandler>();
    SceneObject* opponent = Car({10, 0.5f, 0});
    opponent->AddComponent<OpponentDriver>();
    SceneObject* player = Car({-10, 0.5f, 0});
    SceneObject* zone = Box("Zone", {0, -5, 0}, {100, 1, 100}, 0, true, "DeadZone");
    SceneObject* coin = Box("Coin", {0, 5, 0}, {1, 1, 1}, 0, true, "HundredCoins");
    auto& zoneCollider = *zone->GetComponent<BoxCollider>();
    opponent->GetComponent<Additions>()->OnTriggerEnter(*coin->GetComponent<BoxCollider>());
    EXPECT_TRUE(opponent->ActiveSelf());
    opponent->GetComponent<Additions>()->OnTriggerEnter(zoneCollider);
    EXPECT_EQ(arena->diedAICars, 1);
    EXPECT_FALSE(opponent->ActiveSelf());
    player->GetComponent<Additions>()->OnTriggerEnter(zoneCollider);
    EXPECT_EQ(arena->diedAICars, 1) << "only opponents count";
    EXPECT_TRUE(player->ActiveSelf());
}

// The correction is the angle away from straight ahead divided by 30 degrees, limited to 1 either
// way and signed against the turn. A yaw of 15 gives -0.5, 45 would give -1.5 and is cut to -1,
// and 345 is 15 to the left, giving 0.5.
TEST(HighwayHelpers, HeadingCorrectionPointsBackToStraightAhead) {
    struct Case {
        Vector3 euler;
        float h;
    } cases[] = {
        {{0, 0, 0}, 0},     {{0, 15, 0}, -0.5f}, {{0, 45, 0}, -1},  // pointing right: steer left
        {{0, 345, 0}, 0.5f}, {{0, 300, 0}, 1},                       // pointing left: steer right
        {{20, 0, 0}, -2.0f / 3},  // tilted, not turned: still reads as a deviation
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Additions::HeadingCorrection(Quaternion::Euler(c.euler)), c.h, 1e-3f) << c.euler.y;
}

// The edges lie at plus and minus w, and m is the steering lock in degrees. Beyond an edge the
// driver's part is i times m with the outward side cut to 0, and h then adds 30 degrees per unit.
// At x -14 with i 0.5 and h 1 that is 7.5 + 30 = 37.5, past the lock of 15.
TEST(HighwayHelpers, SteeringIsBoundedByTheRoad) {
    const float w = 13.5f, m = 15;
    struct Case {
        float x, i, h;
        bool set;
        float angle;
    } cases[] = {
        {0, 0.5f, 0, true, 7.5f},     // inside: the driver's steering
        {0, 0, -1, true, -15},        // plus the correction, within the lock
        {0, 1, 0.2f, true, 15},
        {14, 1, 0, true, 0},          // beyond the right edge: no more right
        {14, 1, -0.5f, true, -15},    // ...only the heading correction is left
        {14, -1, 0, true, -15},       // steering back left is fine
        {-14, -1, 0, true, 0},        // beyond the left edge: no more left
        {-14, 0.5f, 1, true, 37.5f},  // the correction is added outside the clamp
        {13.5f, 1, 0, false, 0},      // exactly on an edge: the package's angle stays
    };
    for (const Case& c : cases) {
        // The angle starts at a value no case expects. When the function returns false it has no
        // angle to give, so only the return value is checked.
        float angle = 99;
        EXPECT_EQ(Additions::AssistedSteerAngle(c.x, w, m, c.i, c.h, angle), c.set) << c.x;
        if (c.set) {
            EXPECT_NEAR(angle, c.angle, 1e-4f) << "x " << c.x << " i " << c.i << " h " << c.h;
        }
    }
}

// Each step moves the sideways speed a small fraction toward a target. An input of 0.2 still
// counts as straight: the target is 0 and the fraction 0.01, so 2 becomes 1.98. Changing lanes
// aims at 5 m/s times the input with a fraction of 0.002, so full input from rest gives 0.01. At
// or past an edge, steering outward has a target of 0.
TEST(HighwayHelpers, LateralVelocityChangesLanesWithinTheRoad) {
    const float w = 13.5f, dt = 0.02f;
    struct Case {
        float vx, x, i, expected;
    } cases[] = {
        {2, 0, 0.2f, 2 + (0 - 2) * 0.01f},       // straight: the drift dies out
        {2, 14, 0, 2},                            // outside, straight: left alone
        {0, 0, 1, 5 * 0.002f},                    // lane change toward 5 m/s
        {0, 0, -0.5f, -2.5f * 0.002f},
        {3, 13.5f, 1, 3 + (0 - 3) * 0.002f},     // at the right edge: pulled to 0, never further right
        {-3, -14, -1, -3 + (0 + 3) * 0.002f},    // beyond the left edge likewise
        {-3, -14, 1, -3 + (5 + 3) * 0.002f},     // steering back in is allowed
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Additions::AssistedLateralVelocity(c.vx, c.x, w, c.i, dt), c.expected, 1e-5f)
            << "vx " << c.vx << " x " << c.x << " i " << c.i;
}

// The limits themselves do not cause a reset: exactly 5 km/h and exactly 10 to the side are still
// fine. Height counts in both directions, so a car thrown up or fallen below by more than 10 is
// reset as well.
TEST(HighwayHelpers, ResetWhenStoppedOrOffTheRoad) {
    struct Case {
        float kmh;
        Vector3 p;
        bool reset;
    } cases[] = {
        {4.9f, {0, 0.5f, 0}, true}, {5, {0, 0.5f, 0}, false}, {80, {10.5f, 0.5f, 0}, true},
        {80, {-10, 0.5f, 0}, false}, {80, {0, 10.5f, 0}, true}, {80, {0, -10.5f, 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Additions::NeedsReset(c.kmh, c.p), c.reset) << c.kmh << " " << c.p.x;
}

#if KORA_WITH_HIGHWAY
// Puts a road pool in the world before any car exists, because a car turns its highway helpers on
// only if it finds one when it is created. The pool's own animation is off, so the road plays no
// part in where the car ends up.
class HighwayAdditionsTest : public AdditionsTest {
protected:
    void SetUp() override {
        AdditionsTest::SetUp();
        MakeWorld();
        road = world->CreateObject("Roads")->AddComponent<Kora_RoadPooling>();
        road->animateNow = false;
    }
    Kora_RoadPooling* road = nullptr;
};

TEST_F(HighwayAdditionsTest, HelpersOnlyWithARoadPool) {
    SceneObject* car = Car();
    EXPECT_TRUE(car->GetComponent<Additions>()->useHelpersForHighway);
    EXPECT_EQ(car->GetComponent<Additions>()->roadPooling.Get(), road);
    // The next Car gets a new world that has no road pool, so its helpers must stay off.
    world.reset();
    SceneObject* elsewhere = Car();
    EXPECT_FALSE(elsewhere->GetComponent<Additions>()->useHelpersForHighway);
}

TEST_F(HighwayAdditionsTest, StoppedCarIsPutBackOnTheRoadWhileThePlayRuns) {
    Kora_PlayerHandler* player = StartPlay(GameType::highwayMode);
    ASSERT_NE(player, nullptr);
    RigidBody* body = player->rigid.Get();
    // The car is off centre, turned and standing still. The reset puts it on the centre line at
    // height 2, 5 further along the road, facing straight ahead and rolling at 10 m/s.
    player->GetTransform().SetPositionAndRotation({3, 0.5f, 40}, Quaternion::Euler(0, 30, 0));
    body->SetVelocity(Vector3::Zero());
    Frame();
    EXPECT_NEAR(Vector3::Distance(player->GetTransform().Position(), {0, 2, 45}), 0, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(player->GetTransform().Rotation(), Quaternion::Identity()), 0, 1e-3f);
    EXPECT_NEAR(Vector3::Distance(body->Velocity(), {0, 0, 10}), 0, 1e-4f);
    EXPECT_EQ(body->AngularVelocity(), Vector3::Zero());
    // Put back on the centre line, perhaps onto a crawling car: traffic passes through for a moment.
    EXPECT_TRUE(handler->InGrace());

    // Strayed while fast: X 10.5 is still inside the road's 13.5 but past the reset's 10.
    player->GetTransform().SetPosition({10.5f, 0.5f, 100});
    // 25 m/s is 90 km/h, far above the stopping limit, so only the sideways distance can cause
    // this reset.
    body->SetVelocity({0, 0, 25});
    Frame();  // one 0.02 s physics step (0.5 m) before the frame's reset
    EXPECT_NEAR(player->GetTransform().Position().x, 0, 1e-4f);
    EXPECT_NEAR(player->GetTransform().Position().z, 100.5f + 5, 1e-3f);

    // After a game over the car is left alone; a kinematic body always.
    handler->GameOver(GameOverState::GameOver);
    // A stopped car would be reset during a play; it must stay at 200 now that the play is over.
    player->GetTransform().SetPosition({3, 0.5f, 200});
    body->SetVelocity(Vector3::Zero());
    Frame();
    EXPECT_NEAR(player->GetTransform().Position().z, 200, 1e-3f);
    // The play is marked as running again, so the kinematic body is the one thing left that holds
    // the reset back.
    handler->gameStarted = true;
    body->SetKinematic(true);
    Frame();
    EXPECT_NEAR(player->GetTransform().Position().z, 200, 1e-3f);
}

TEST_F(HighwayAdditionsTest, CarWaitingForThePlayIsLeftAlone) {
    SceneObject* car = Car({3, 0.5f, 40});
    MakeHandler(GameType::highwayMode);  // its play has not started yet
    Kora_GameplayHandler::Instance()->gameStarted = false;
    // Called directly on a standing car that would otherwise qualify for a reset; its X of 3 would
    // become 0 if the missing play were ignored.
    car->GetComponent<Additions>()->RoadKeepingReset();
    EXPECT_NEAR(car->GetTransform().Position().x, 3, 1e-4f);
}

TEST_F(HighwayAdditionsTest, BeyondTheRightEdgeOnlyTheHeadingCorrectionSteers) {
    SceneObject* car = Car({14, 0.5f, 0});
    auto* c = car->GetComponent<VehicleController>();
    c->steerInput = 1;
    c->steerDegreesPerSecond = 10000;  // the package would reach its full lock at once
    MakeHandler(GameType::highwayMode)->gameStarted = false;  // no reset: this is about steering
    Frame();
    // Cleared again and the car put back at 14, so that nothing the first frame did to the play or
    // the position can affect the frame being measured.
    Kora_GameplayHandler::Instance()->gameStarted = false;
    car->GetTransform().SetPosition({14, 0.5f, 0});
    Frame();
    const auto wheels = c->Wheels();
    ASSERT_GE(wheels.size(), 2u);
    // The heading is straight, so the correction adds nothing, and the cut right-hand steering
    // leaves the wheels at 0. The controller's own angle stays large, which shows that the helper
    // overrides the wheels and not the controller's state.
    EXPECT_NEAR(wheels[0]->steerAngle, 0, 1e-3f);
    EXPECT_NEAR(wheels[1]->steerAngle, 0, 1e-3f);
    EXPECT_GT(c->CurrentSteerAngle(), 10) << "the package alone would steer right";
}

// The brakes are released strictly below 20 km/h; at exactly 20 they hold. Each case sets the
// torque and the speed by hand and calls the lock on its own, without a physics step.
TEST_F(HighwayAdditionsTest, NoBrakingBelowTheMinimumSpeed) {
    SceneObject* car = Car();
    auto* c = car->GetComponent<VehicleController>();
    auto* add = car->GetComponent<Additions>();
    struct Case {
        float kmh;
        bool braked;
    } cases[] = {{15, false}, {19.9f, false}, {20, true}, {25, true}};
    for (const Case& k : cases) {
        for (WheelCollider* w : c->Wheels()) w->brakeTorque = 100;
        c->speedKmh = k.kmh;
        add->BrakeLock();
        EXPECT_EQ(c->Wheels()[0]->brakeTorque > 0, k.braked) << k.kmh;
    }
    // In the physics step the lock comes after the controller has set its brakes.
    c->SetCanControl(false);  // full brakes from the package
    Frame(0.05);              // at least one physics step
    for (WheelCollider* w : c->Wheels()) EXPECT_FLOAT_EQ(w->brakeTorque, 0);
}
#endif

}  // namespace
}  // namespace kora
