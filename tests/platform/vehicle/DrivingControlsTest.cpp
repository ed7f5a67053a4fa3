/*
 * Feeds simulated keys, gamepad axes, on-screen buttons and tilt to DrivingControls and reads the
 * outcome from the input fields of a VehicleController. The Controls fixture joins the two in a
 * small world: a test sets the input state, steps time with Run, then compares the fields, often
 * through ExpectInputs. Order and time matter, because input takes effect in a step and steering
 * by key needs several to reach its end. ShapeTilt is static and is tested as plain arithmetic,
 * and the last test builds its own world to cover the search for a car by tag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {
namespace {

// A car (controller only: the controls do not need its physics) and the controls object.
struct Controls {
    World world;
    SceneObject* car;
    VehicleController* vc;
    DrivingControls* controls;

    explicit Controls(ProjectSettings s = {}) : world(std::move(s), KORA_SOURCE_DIR "/content") {
        // The echo switch is shared by the whole process, so the destructor has to turn it back on
        // for the tests that follow.
        LogRecord::SetEcho(false);
        PhysicsWorld::Install(world);  // the autopilot case casts rays
        car = world.CreateObject("Car");
        vc = car->AddComponent<VehicleController>();
        controls = world.CreateObject("DrivingControls")->AddComponent<DrivingControls>();
        // Set directly, so these tests do not depend on the search by tag.
        controls->vehicle = vc;
    }
    ~Controls() { LogRecord::SetEcho(true); }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest step count: 0.1 s must give 5 steps, but a quotient of
        // 4.9999 would be cut to 4 by the cast alone.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) world.Tick(0.02);
    }
    // Replaces the held keys instead of adding to them; an empty list lets go of all keys.
    void Hold(const std::vector<std::string>& keys) {
        world.input.ReleaseAll();
        for (const auto& k : keys) world.input.SetKey(k, true);
    }
};

struct Expect {
    float throttle, brake, steer, handbrake;
    bool nitro;
};

void ExpectInputs(const VehicleController& vc, const Expect& e) {
    EXPECT_NEAR(vc.throttleInput, e.throttle, 1e-3f);
    EXPECT_NEAR(vc.brakeInput, e.brake, 1e-3f);
    EXPECT_NEAR(vc.steerInput, e.steer, 1e-3f);
    EXPECT_NEAR(vc.handbrakeInput, e.handbrake, 1e-3f);
    EXPECT_EQ(vc.useNitro, e.nitro);
}

TEST(DrivingControls, DefaultKeysWhenTheProjectBindsNothing) {
    struct Case {
        std::vector<std::string> keys;
        Expect e;
    } cases[] = {
        {{}, {0, 0, 0, 0, false}},
        {{"Up"}, {1, 0, 0, 0, false}},
        {{"W", "D"}, {1, 0, 1, 0, false}},
        {{"S", "Left"}, {0, 1, -1, 0, false}},
        {{"A", "Right"}, {0, 0, 0, 0, false}},  // both ways at once cancel
        {{"Space", "LeftShift"}, {0, 0, 0, 1, true}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.keys));
        // A new world for each case, so no key or half-finished ramp carries over from the one
        // before.
        Controls c;
        c.Hold(k.keys);
        c.Run(0.5f);  // long enough for key steering to ramp all the way
        ExpectInputs(*c.vc, k.e);
    }
}

TEST(DrivingControls, KeySteeringRampsInAndCentres) {
    Controls c;
    c.Hold({"Right"});
    c.Run(0.1f);
    // Five steps in, the ramp must be under way but not finished. The later checks ask for exactly
    // 1 and exactly 0, so it has to land on its end values and not just approach them.
    EXPECT_GT(c.vc->steerInput, 0.2f);
    EXPECT_LT(c.vc->steerInput, 0.8f);
    c.Run(0.3f);
    EXPECT_EQ(c.vc->steerInput, 1);
    c.Hold({});
    c.Run(0.3f);
    EXPECT_EQ(c.vc->steerInput, 0);
}

TEST(DrivingControls, ProjectBindingsReplaceTheDefaultsPerAction) {
    ProjectSettings s;
    s.inputBindings["Throttle"] = {"K"};
    s.inputBindings["Nitro"] = {};  // explicitly unbound
    s.inputBindings["Handbrake"] = {"Space", "B"};
    Controls c(s);
    c.Hold({"W", "LeftShift", "B"});
    c.Run(0.1f);
    // W no longer accelerates because K took its place, LeftShift is dead because the empty list
    // unbinds nitro, and B works as the second key of the handbrake.
    ExpectInputs(*c.vc, {0, 0, 0, 1, false});
    c.Hold({"K", "S"});  // an action the project leaves out keeps its defaults
    c.Run(0.1f);
    ExpectInputs(*c.vc, {1, 1, 0, 0, false});
}

TEST(DrivingControls, GamepadAxesWithDeadZoneAndNegativeSides) {
    ProjectSettings s;
    // The minus sign picks the negative half of the axis, so one stick can serve throttle one way
    // and brake the other.
    s.inputBindings["Throttle"] = {"axis:-LeftY"};
    s.inputBindings["Brake"] = {"axis:LeftY"};
    Controls c(s);
    const float dead = c.controls->axisDeadZone;
    // Stretches what lies beyond the dead zone back to 0..1, so the output does not jump at its
    // edge. With a dead zone of 0.2, a stick at 0.8 gives 0.6 / 0.8 = 0.75.
    auto scaled = [&](float v) { return (v - dead) / (1 - dead); };

    c.world.input.SetAxis("LeftY", -0.8f);  // stick up
    c.world.input.SetAxis("LeftX", 0.5f);
    // Two steps are enough here: unlike a key, an axis sets the steering without a ramp. LeftX is
    // not bound by this project, so it acts through the steering defaults.
    c.Run(0.04f);
    ExpectInputs(*c.vc, {scaled(0.8f), 0, scaled(0.5f), 0, false});

    c.world.input.SetAxis("LeftY", 0.06f);  // resting stick noise
    c.world.input.SetAxis("LeftX", -1);
    c.Run(0.04f);
    ExpectInputs(*c.vc, {0, 0, -1, 0, false});
}

TEST(DrivingControls, TouchButtonsAndTheirModes) {
    Controls c;
    // A touch button stays pressed until it is set to false, and the later parts of this test
    // build on the ones held here.
    c.controls->SetTouchButton("Gas", true);
    c.controls->SetTouchButton("Left", true);
    c.controls->SetTouchButton("Nitro", true);
    c.Run(0.5f);
    ExpectInputs(*c.vc, {1, 0, -1, 0, true});

    c.controls->SetMode(1);  // tilt steering: the on-screen steering buttons are hidden and ignored
    // The mouse in the middle means no tilt, so any steering left would have to come from the Left
    // button, which is still held.
    c.world.input.SetMousePosition({c.controls->screenWidthPx / 2, 300});
    c.Run(0.1f);
    EXPECT_EQ(c.vc->steerInput, 0);

    c.controls->SetTouchButton("Brake", true);
    c.controls->SetTouchButton("Handbrake", true);
    c.controls->SetTouchButton("Gas", false);
    c.Run(0.1f);
    EXPECT_EQ(c.vc->brakeInput, 1);
    EXPECT_EQ(c.vc->handbrakeInput, 1);
    EXPECT_EQ(c.vc->throttleInput, 0);

    LogRecord::Clear();
    c.controls->SetTouchButton("Horn", true);
    EXPECT_TRUE(LogRecord::Contains("no touch button \"Horn\""));
    // A mode that does not exist falls back to mode 0.
    c.controls->SetMode(7);
    EXPECT_EQ(c.controls->mode, 0);
}

TEST(DrivingControls, TiltSteersFromTheAccelerometerOrTheMouse) {
    Controls c;
    c.controls->SetMode(1);
    c.controls->screenWidthPx = 1000;
    c.world.input.SetMousePosition({800, 200});  // desktop: 300 px right of centre
    c.Run(0.04f);
    // Full lock lies at a fraction of the half width. With a fraction of 0.8 that is 400 px, so
    // 300 px would steer 0.75; no dead zone enters for the mouse.
    EXPECT_NEAR(c.vc->steerInput, 300.0f / (500 * c.controls->mouseFullLockFraction), 1e-3f);
    c.world.input.SetMousePosition({0, 200});
    c.Run(0.04f);
    EXPECT_EQ(c.vc->steerInput, -1);

    c.world.input.SetAcceleration({c.controls->tiltFullLockG * 0.5f, 0, -0.9f}, /*fromDevice=*/true);
    c.Run(0.04f);
    const float dz = c.controls->tiltDeadZone;
    // Half of full lock, less the dead zone and stretched again: with a dead zone of 0.1 it is 0.4
    // / 0.9 = 0.444.
    EXPECT_NEAR(c.vc->steerInput, (0.5f - dz) / (1 - dz), 1e-3f);  // a phone: the mouse no longer counts

    // The acceleration is still set, but outside tilt mode it must not steer.
    c.controls->SetMode(0);
    c.Run(0.5f);
    EXPECT_EQ(c.vc->steerInput, 0);
}

// The expected values measure the reading from neutral, divide by the room on that side, stretch
// past the dead zone, multiply by the sensitivity and clamp. With neutral 0.3 the right side has
// 0.7 of room and the left 1.3, so 0.65 gives 0.35 / 0.7 = 0.5 and -0.35 gives -0.65 / 1.3 = -0.5.
TEST(DrivingControls, ShapeTiltAppliesNeutralDeadZoneAndSensitivity) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float raw, neutral, deadZone, sensitivity, steer;
    } cases[] = {
        {0.0f, 0, 0, 1, 0},        {0.5f, 0, 0, 1, 0.5f},     {-1.0f, 0, 0, 1, -1},
        {0.05f, 0, 0.1f, 1, 0},    {-0.1f, 0, 0.1f, 1, 0},    {0.55f, 0, 0.1f, 1, 0.5f},  // past the dead zone: from 0 again
        {1.0f, 0, 0.1f, 1, 1},     {0.25f, 0, 0, 2, 0.5f},    {0.75f, 0, 0, 2, 1},        // more sensitive: clamped
        {0.5f, 0, 0, 0.5f, 0.25f}, {1.0f, 0, 0.2f, 0.5f, 0.5f},
        {0.3f, 0.3f, 0, 1, 0},     {1.0f, 0.3f, 0, 1, 1},     {-1.0f, 0.3f, 0, 1, -1},    // calibrated: full range both ways
        {0.65f, 0.3f, 0, 1, 0.5f}, {-0.35f, 0.3f, 0, 1, -0.5f}, {0.33f, 0.3f, 0.1f, 1, 0},
        {2.0f, 0, 0, 1, 1},        {-inf, 0, 0, 1, 0},        {NAN, 0, 0, 1, 0},          // bad readings never steer wildly
        {0.5f, NAN, 0, 1, 0.5f},   {0.5f, 0, NAN, 1, 0.5f},   {0.5f, 0, 0, NAN, 0.5f},
        {0.9f, 1.0f, 0, 1, 0},     {-1.0f, 1.0f, 0, 1, -1},   // a neutral at the end is kept off it
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DrivingControls::ShapeTilt(c.raw, c.neutral, c.deadZone, c.sensitivity), c.steer, 1e-4f)
            << c.raw << " neutral " << c.neutral << " dead " << c.deadZone << " sens " << c.sensitivity;
}

// Calibrating stores the attitude held now as neutral: held there the car goes straight, and the
// whole way to either end still steers to full lock, by mouse on desktop and by tilting a phone.
TEST(DrivingControls, CalibratedAttitudeSteersStraightAndKeepsTheFullRange) {
    Controls c;
    c.controls->SetMode(1);
    c.controls->screenWidthPx = 1000;
    c.controls->tiltDeadZone = 0.05f;
    c.world.input.SetMousePosition({700, 300});
    // RawTilt reads the source in use at this moment, so the input has to be set first. Here it is
    // the mouse, 200 px right of centre.
    c.controls->tiltNeutral = c.controls->RawTilt();
    c.Run(0.04f);
    EXPECT_EQ(c.vc->steerInput, 0);
    for (auto [x, steer] : {std::pair{1000.0f, 1.0f}, {0.0f, -1.0f}}) {
        c.world.input.SetMousePosition({x, 300});
        c.Run(0.04f);
        EXPECT_NEAR(c.vc->steerInput, steer, 1e-4f) << x;
    }

    const float g = c.controls->tiltFullLockG;
    c.world.input.SetAcceleration({-0.4f * g, 0, -0.9f}, /*fromDevice=*/true);  // held tipped to the left
    // Calibrated again, since a neutral taken from the mouse means nothing for the phone's
    // attitude.
    c.controls->tiltNeutral = c.controls->RawTilt();
    EXPECT_NEAR(c.controls->tiltNeutral, -0.4f, 1e-5f);
    c.Run(0.04f);
    EXPECT_EQ(c.vc->steerInput, 0);
    // The last case is a slight wobble: -0.42 is 0.02 left of neutral, and 0.02 / 0.6 = 0.033
    // stays inside the dead zone of 0.05.
    for (auto [x, steer] : {std::pair{g, 1.0f}, {-g, -1.0f}, {-0.42f * g, 0.0f}}) {
        c.world.input.SetAcceleration({x, 0, -0.9f}, true);
        c.Run(0.04f);
        EXPECT_NEAR(c.vc->steerInput, steer, 1e-4f) << x;
    }
}

TEST(DrivingControls, LeavesACarWithARunningAutopilotAlone) {
    Controls c;
    auto* pilot = c.car->AddComponent<Autopilot>();
    c.vc->throttleInput = 0.3f;
    c.Hold({"S"});
    c.Run(0.1f);
    EXPECT_NE(c.vc->brakeInput, 1);  // the autopilot drives, not the keys
    pilot->SetEnabled(false);
    // S has been held all along, so the brake comes on as soon as the autopilot is switched off.
    c.Run(0.1f);
    EXPECT_EQ(c.vc->brakeInput, 1);
}

TEST(DrivingControls, FindsThePlayersCarByTagAndReleasesItWhenDisabled) {
    ProjectSettings s;
    s.tags.push_back("Player");
    World world(s, KORA_SOURCE_DIR "/content");
    auto* controls = world.CreateObject("DrivingControls")->AddComponent<DrivingControls>();
    // Created before the player's car, so taking the first vehicle in the world would pick the
    // wrong one.
    world.CreateObject("Decoy")->AddComponent<VehicleController>();
    SceneObject* player = world.CreateObject("PlayerCar");
    player->tag = "Player";
    auto* vc = player->AddComponent<VehicleController>();
    world.input.SetKey("Up", true);
    world.Tick(0.02);
    EXPECT_EQ(controls->Target(), vc);
    EXPECT_EQ(vc->throttleInput, 1);
    controls->SetEnabled(false);
    // No step runs in between: the throttle has to be released by the disabling itself.
    EXPECT_EQ(vc->throttleInput, 0);  // no throttle left held by controls that are gone
}

}  // namespace
}  // namespace kora
