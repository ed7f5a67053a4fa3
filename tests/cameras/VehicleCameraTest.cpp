// The chase camera: snapping to a car, the damped follow, reversing, field of view, roll, the
// highway rig and the car reset. Bodies live without a physics world here, so a car's velocity is
// exactly what the test sets and the car stays where it is put.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "cameras/Kora_VehicleCamera.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/VehicleCameraConfig.h"
#include "platform/vehicle/VehicleController.h"

namespace kora::test {
namespace {

// The frame counts below are times at this step: 600 frames make 10 s, 300 make 5 s and 110 make
// 1.83 s.
constexpr double kFrame = 1.0 / 60;

// Holds one rig with a camera child and one car with a body. A test places the car, attaches the
// rig, sets a velocity, ticks frames and then reads the rig's transform and the camera. Tests that
// loop over cases keep the same objects, so what one case leaves behind (pose, velocity, field of
// view) is where the next one starts unless the loop sets it again.
class VehicleCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<World>(ProjectSettings{}, std::filesystem::temp_directory_path().string());
        // Built asleep, like a rig from a scene file: the camera child exists when the rig wakes.
        rig = world->CreateObject("CameraRig");
        rig->SetActive(false);
        SceneObject* camObject = world->CreateObject("Camera", rig);
        camera = camObject->AddComponent<Camera>();
        chase = rig->AddComponent<Kora_VehicleCamera>();
        rig->SetActive(true);
        car = world->CreateObject("Car");
        body = car->AddComponent<RigidBody>();
    }
    void TearDown() override { world.reset(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(kFrame);
    }
    // Attaching the car that is already followed snaps the rig again, which is why the looping
    // tests can call this once per case.
    void Attach() { chase->SetPlayerCar(car); }
    // In degrees and not signed, so a yaw just below zero may read as nearly 360. Compare it
    // through DeltaAngle, not by plain subtraction.
    float RigYaw() const { return rig->GetTransform().EulerAngles().y; }
    // The rig's roll as a signed angle.
    float RigRoll() const { return Mathf::DeltaAngle(0, rig->GetTransform().EulerAngles().z); }

    std::unique_ptr<World> world;
    // These point at things made through the world, so they are good only until TearDown resets
    // it.
    SceneObject* rig = nullptr;
    Kora_VehicleCamera* chase = nullptr;
    Camera* camera = nullptr;
    SceneObject* car = nullptr;
    RigidBody* body = nullptr;
};

TEST_F(VehicleCameraTest, CreationFindsTheCameraUnderTheRig) {
    EXPECT_EQ(chase->cam.Get(), camera);
    // The second rig is awake the whole time and gets its camera child first. The chase component
    // therefore has to find the camera while it is being added, with no later wake-up and no frame
    // to help.
    SceneObject* other = world->CreateObject("OtherRig");
    SceneObject* child = world->CreateObject("Eye", other);
    Camera* eye = child->AddComponent<Camera>();
    auto* c = other->AddComponent<Kora_VehicleCamera>();
    EXPECT_EQ(c->cam.Get(), eye);
}

TEST_F(VehicleCameraTest, AttachingSnapsTheRigToTheCarPitchedDownAndTakesTheCarsSettings) {
    car->GetTransform().SetPositionAndRotation({3, 1, 20}, Quaternion::Euler(0, 90, 0));
    auto* config = car->AddComponent<VehicleCameraConfig>();
    config->distance = 7;
    config->height = 3;
    Attach();
    EXPECT_EQ(chase->playerCar.Get(), &car->GetTransform());
    EXPECT_EQ(chase->playerRigid.Get(), body);
    EXPECT_EQ(rig->GetTransform().Position(), (Vector3{3, 1, 20}));
    // The order matters: the pitch on the right is applied in the car's own frame. The other way
    // round it would turn about the world X axis, which for this car facing +X is a roll and
    // leaves the view level.
    Quaternion expected = Quaternion::Euler(0, 90, 0) * Quaternion::Euler(10, 0, 0);
    EXPECT_NEAR(Quaternion::Angle(rig->GetTransform().Rotation(), expected), 0, 1e-3f);
    // Pitched down: the rig looks below the horizon.
    EXPECT_LT(rig->GetTransform().Forward().y, 0);
    // No frame has run since Attach, so the config's 7 and 3 were copied by the attach itself, in
    // place of the 10 and 5 that the settling test sees without a config.
    EXPECT_FLOAT_EQ(chase->distance, 7);
    EXPECT_FLOAT_EQ(chase->height, 3);
}

TEST_F(VehicleCameraTest, WritingThePropertyAttachesButThePlainFieldDoesNot) {
    car->GetTransform().SetPosition({0, 0, 50});
    // The accessor with an argument attaches at once, so the rig is at z 50 before a frame has
    // run. Without an argument it reads the car back.
    chase->_playerCar(&car->GetTransform());
    EXPECT_EQ(rig->GetTransform().Position().z, 50);
    EXPECT_EQ(chase->_playerCar(), &car->GetTransform());

    SceneObject* other = world->CreateObject("Other");
    RigidBody* otherBody = other->AddComponent<RigidBody>();
    other->GetTransform().SetPosition({0, 0, 500});
    // A bare field write runs no attach code. The rig can notice it only by comparing in its next
    // frame, and that is when it must fetch the new car's body.
    chase->playerCar = &other->GetTransform();
    EXPECT_EQ(rig->GetTransform().Position().z, 50);  // no snap
    Frames(1);
    EXPECT_EQ(chase->playerRigid.Get(), otherBody);  // taken in the next frame
}

TEST_F(VehicleCameraTest, TheListenerOnTheRigHearsFromTheFollowedCar) {
    // The listener is added long after the rig woke, so the attach has to look for it then and
    // cannot rely on a lookup done at creation.
    auto* listener = camera->Owner().AddComponent<AudioListener>();
    Attach();
    EXPECT_EQ(listener->hearFrom.Get(), &car->GetTransform());
    car->GetTransform().SetPosition({2, 0, 40});
    Frames(1);
    EXPECT_EQ(listener->HearingPosition(), (Vector3{2, 0, 40})) << "the car's place, not the camera's";

    SceneObject* other = world->CreateObject("Other");
    other->AddComponent<RigidBody>();
    chase->playerCar = &other->GetTransform();  // written straight in, as the level games do
    Frames(1);
    EXPECT_EQ(listener->hearFrom.Get(), &other->GetTransform());
    // Letting go of the car must clear the listener's source in the call itself, since no frame
    // runs before the check.
    chase->SetPlayerCar(nullptr);
    EXPECT_EQ(listener->hearFrom.Get(), nullptr) << "no car: the camera hears for itself";
}

TEST_F(VehicleCameraTest, WithoutACarNothingMoves) {
    rig->GetTransform().SetPosition({1, 2, 3});
    Frames(30);
    EXPECT_EQ(rig->GetTransform().Position(), (Vector3{1, 2, 3}));
    chase->ResetCarButton();  // no car: nothing to reset, nothing breaks
}

// With the default distance of 10 and height of 5, a car at (2, 1, 100) facing +Z puts the rig at
// (2, 6, 90). From there the view drops 4.25 over 10 to the look-at point, about 23 degrees.
TEST_F(VehicleCameraTest, TheRigSettlesBehindAndAboveTheCar) {
    car->GetTransform().SetPosition({2, 1, 100});
    Attach();
    Frames(600);
    Vector3 p = rig->GetTransform().Position();
    EXPECT_NEAR(p.x, 2, 1e-2f);
    EXPECT_NEAR(p.y, 1 + 5, 1e-2f);
    EXPECT_NEAR(p.z, 100 - 10, 1e-2f);
    // Looking at the point 0.75 above the car.
    Vector3 toTarget = (Vector3{2, 1.75f, 100} - p).Normalized();
    EXPECT_GT(Vector3::Dot(rig->GetTransform().Forward(), toTarget), 0.9999f);
}

// The speeds 1.9 and 2.1 km/h sit on either side of the threshold. The cases with reverseCam off
// show that the speed alone, even 30 km/h, does not turn the rig.
TEST_F(VehicleCameraTest, ItTurnsAroundOnlyWhenReversingFasterThanTwoKmh) {
    struct Case {
        float reverseKmh;
        bool reverseCam;
        float yaw;  // where the rig settles
    } cases[] = {{1.9f, true, 0}, {2.1f, true, 180}, {2.1f, false, 0}, {30, false, 0}, {30, true, 180}};
    for (const Case& c : cases) {
        // Puts the rig back to yaw 0, so that a case expecting 0 does not start from the 180 of
        // the case before it.
        rig->GetTransform().SetPositionAndRotation({}, Quaternion::Identity());
        car->GetTransform().SetPositionAndRotation({0, 0, 0}, Quaternion::Identity());
        Attach();
        chase->reverseCam = c.reverseCam;
        // The car faces +Z, so a negative z is reversing. Velocities are in m/s: 2.1 km/h becomes
        // about 0.58.
        body->SetVelocity({0, 0, -c.reverseKmh / 3.6f});
        Frames(600);
        EXPECT_NEAR(Mathf::DeltaAngle(RigYaw(), c.yaw), 0, 0.5f) << c.reverseKmh << " km/h, " << c.reverseCam;
        // Behind the way it looks: in front of the car when turned around.
        float expectedZ = c.yaw == 180 ? 10.0f : -10.0f;
        EXPECT_NEAR(rig->GetTransform().Position().z, expectedZ, 0.1f);
    }
}

// The angle grows in a straight line from 50 at rest to 70 at 200 km/h: 100 km/h gives 50 + 20 x
// 100 / 200 = 60, and 250 is held at 70. The last case, 50 km/h after 250, also makes the camera
// narrow again.
TEST_F(VehicleCameraTest, FieldOfViewWidensWithSpeedUpToTwoHundredKmh) {
    struct Case {
        float kmh, fov;
    } cases[] = {{0, 50}, {100, 60}, {200, 70}, {250, 70}, {50, 55}};
    for (const Case& c : cases) {
        // The target is a function of the speed alone and needs no car; in the first case none is
        // attached yet. The camera's own angle reaches that target over the frames that follow.
        EXPECT_NEAR(chase->TargetFieldOfView(c.kmh), c.fov, 1e-4f) << c.kmh;
        Attach();
        body->SetVelocity({0, 0, c.kmh / 3.6f});
        Frames(300);
        EXPECT_NEAR(camera->fieldOfView, c.fov, 0.01f) << c.kmh << " km/h";
    }
}

TEST_F(VehicleCameraTest, NitroWidensTheFieldOfViewWhileItBoosts) {
    auto* controller = car->AddComponent<VehicleController>();
    Attach();
    body->SetVelocity({0, 0, 100 / 3.6f});
    Frames(300);
    EXPECT_NEAR(camera->fieldOfView, 60, 0.01f);
    controller->nitroActive = true;  // what the controller reports while the tank boosts
    Frames(300);
    // Guards the next check: had the controller cleared the flag during these frames, the angle
    // would be back at 60 for a reason that has nothing to do with the camera.
    ASSERT_TRUE(controller->nitroActive);
    EXPECT_NEAR(camera->fieldOfView, 60 + chase->nitroFOV, 0.01f);
    controller->nitroActive = false;
    Frames(300);
    EXPECT_NEAR(camera->fieldOfView, 60, 0.01f);
}

TEST_F(VehicleCameraTest, OnAPortraitScreenTheCameraAimsDownAtTheRoad) {
    // Keeping 64 degrees across on a 720 by 1280 screen takes a vertical angle of 2 x atan(tan 32
    // x 16 / 9), about 96 degrees. That is some 41 more than the 55 set here, well past the 30
    // checked below.
    camera->minHorizontalFov = 64;
    camera->fieldOfView = 55;
    camera->GetTransform().SetLocalEulerAngles({17, 0, 0});
    Frames(1);
    EXPECT_NEAR(camera->GetTransform().LocalEulerAngles().x, 17, 0.01f) << "landscape keeps the scene's aim";

    // The screen size is set through a static call and does not belong to this test's world. The
    // switch back to landscape below therefore also keeps the portrait size from reaching later
    // tests.
    Camera::SetScreenSize(720, 1280);
    Frames(1);
    const float widened = camera->EffectiveFieldOfView() - camera->fieldOfView;
    EXPECT_GT(widened, 30);
    EXPECT_NEAR(chase->PortraitPitch(), chase->portraitAim * widened / 2, 1e-3f);
    EXPECT_NEAR(camera->GetTransform().LocalEulerAngles().x, 17 + chase->PortraitPitch(), 0.01f);

    Camera::SetScreenSize(1280, 720);  // turned back: the scene's aim again, not a drift
    Frames(1);
    EXPECT_NEAR(camera->GetTransform().LocalEulerAngles().x, 17, 0.01f);
}

// The lean is 2 degrees for each m/s sideways, held at 15, and the roll put on the rig is held at
// 10. So 3 m/s gives 6 for both, while 20 m/s would give 40 and ends as a lean of 15 with a roll
// of 10.
TEST_F(VehicleCameraTest, LeanFollowsSidewaysSpeedButTheRollStaysWithinTenDegrees) {
    struct Case {
        float sideways;  // m/s along the car's right
        float tilt;      // settled lean
        float roll;      // applied to the rig
    } cases[] = {{3, 6, 6}, {-4, -8, -8}, {20, 15, 10}, {-20, -15, -10}};
    for (const Case& c : cases) {
        Attach();
        body->SetVelocity({c.sideways, 0, 0});
        Frames(400);
        EXPECT_NEAR(chase->tiltAngle, c.tilt, 0.01f) << c.sideways;
        EXPECT_NEAR(RigRoll(), c.roll, 0.05f) << c.sideways;
        EXPECT_LE(std::fabs(RigRoll()), 10.0f + 1e-3f);
    }
}

TEST_F(VehicleCameraTest, TheLeanIsTakenInTheCarsOwnFrame) {
    car->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));  // the car faces +X
    Attach();
    // The velocity has no part along the world X axis, so a lean read from world axes would be 0.
    // In the car's frame it is 3 m/s to the right, hence 6 degrees.
    body->SetVelocity({0, 0, -3});  // world -Z is the car's right
    Frames(400);
    EXPECT_NEAR(chase->tiltAngle, 6, 0.01f);
}

TEST_F(VehicleCameraTest, TheHighwayRigStaysOnTheCentreLineWithItsSceneRotation) {
    // Has to be set before Attach: the attach reads it to decide whether to turn the rig to the
    // car, and here the rotation must survive it unchanged.
    chase->highwayCam = true;
    rig->GetTransform().SetRotation(Quaternion::Euler(20, 0, 0));
    const Quaternion sceneRotation = rig->GetTransform().Rotation();  // as stored
    car->GetTransform().SetPosition({6, 0, 0});
    Attach();
    EXPECT_EQ(rig->GetTransform().Rotation(), sceneRotation);
    body->SetVelocity({-1, 0, 30});
    for (int frame = 0; frame < 300; ++frame) {
        // Nothing integrates the velocity here, so the test moves the car itself: 0.5 a frame at
        // 60 frames a second matches the 30 m/s set above. Sideways it drifts from x 6 to about 0
        // in 300 frames, and the rig must not follow that at all.
        car->GetTransform().SetPosition(car->GetTransform().Position() + Vector3{-0.02f, 0, 0.5f});
        Frames(1);
        // Exact equality is meant: x is fixed at 0 from the first frame on, not damped toward it,
        // although the car starts 6 to the side.
        ASSERT_EQ(rig->GetTransform().Position().x, 0) << "frame " << frame;
        ASSERT_EQ(rig->GetTransform().Rotation(), sceneRotation) << "frame " << frame;
    }
    EXPECT_NEAR(rig->GetTransform().Position().y, 5, 0.05f);
    EXPECT_LT(rig->GetTransform().Position().z, car->GetTransform().Position().z);
}

TEST_F(VehicleCameraTest, StoppedGameTimeFreezesTheDampedParts) {
    Attach();
    Frames(1);  // the attach's placement, which is not damped
    world->time.timeScale = 0;
    const Vector3 placed = rig->GetTransform().Position();
    const float placedFov = camera->fieldOfView;
    car->GetTransform().SetPosition({0, 3, 0});
    // Gives the frozen parts something to chase: 50 m/s is 180 km/h, a target angle of 68, and 5
    // m/s sideways is a lean of 10. The car's new height asks the rig to go from 5 to 8.
    body->SetVelocity({5, 0, 50});
    Frames(60);
    EXPECT_EQ(rig->GetTransform().Position().y, placed.y);  // the height never rises toward 3 + 5
    EXPECT_FLOAT_EQ(camera->fieldOfView, placedFov);
    EXPECT_FLOAT_EQ(chase->tiltAngle, 0);
    world->time.timeScale = 1;
    Frames(60);
    // One second of running time must cover more than 2 of the 3 units of height, so the freeze
    // left the follow able to resume.
    EXPECT_GT(rig->GetTransform().Position().y, placed.y + 2);
    EXPECT_GT(camera->fieldOfView, placedFov);
}

TEST_F(VehicleCameraTest, TheFirstFrameAfterAttachingIsAlreadyTheFollowPose) {
    // The pose the damped follow settles at, reached in one frame: the first picture of a play.
    struct Case {
        bool highway;
        float yaw;
    } cases[] = {{false, 0}, {false, 90}, {true, 0}};
    for (const Case& c : cases) {
        chase->highwayCam = c.highway;
        // The rig starts far off, so a damped step could not land near the expected pose in one
        // frame.
        rig->GetTransform().SetPositionAndRotation({40, -20, 7}, Quaternion::Euler(10, 0, 0));
        car->GetTransform().SetPositionAndRotation({1.5f, 0.6f, 4}, Quaternion::Euler(0, c.yaw, 0));
        Attach();
        // The new offsets must count, so the placement has to be worked out in the next frame and
        // not during the attach.
        chase->distance = 6.5f;  // changed after the attach, in the same frame, as the highway does
        chase->height = 7.5f;
        Frames(1);
        const Vector3 p = rig->GetTransform().Position();
        // At yaw 90 the car faces +X, so this is (-6.5, 0, 0) and the rig is expected at x = 1.5 -
        // 6.5 = -5 and z = 4.
        const Vector3 back = Quaternion::Euler(0, c.yaw, 0) * Vector3::Forward() * -6.5f;
        EXPECT_NEAR(p.y, 0.6f + 7.5f, 1e-3f) << c.highway << " " << c.yaw;
        EXPECT_NEAR(p.z, 4 + back.z, 1e-3f) << c.highway << " " << c.yaw;
        EXPECT_NEAR(p.x, c.highway ? 0 : 1.5f + back.x, 1e-3f) << c.highway << " " << c.yaw;
        EXPECT_FLOAT_EQ(camera->fieldOfView, chase->minimumFOV);
        if (!c.highway) {
            const Vector3 toCar = (Vector3{1.5f, 0.6f + 0.75f, 4} - p).Normalized();
            EXPECT_GT(Vector3::Dot(rig->GetTransform().Forward(), toCar), 0.9999f);
        }
        // From this second frame the damped follow is at work. It must agree with the placement,
        // or the picture would drift right after the start.
        Frames(1);
        EXPECT_NEAR(rig->GetTransform().Position().y, p.y, 1e-3f) << "and stays there";
    }
}

// The car has to lie over for 2 s before it is righted. Rolls of 90 and 180 degrees count as
// capsized; a roll of 40 or a pitch of 30 does not.
TEST_F(VehicleCameraTest, ACapsizedCarRightsItselfWithALiftNotAJump) {
    struct Case {
        Vector3 euler;
        bool rights;
    } cases[] = {{{0, 30, 180}, true}, {{0, 0, 90}, true}, {{0, 0, 40}, false}, {{30, 0, 0}, false}};
    for (const Case& c : cases) {
        car->GetTransform().SetPositionAndRotation({4, 0.5f, 80}, Quaternion::Euler(c.euler));
        body->SetVelocity(Vector3::Zero());
        Attach();
        Frames(110);  // 1.83 s: still lying there
        EXPECT_LT(Quaternion::Angle(car->GetTransform().Rotation(), Quaternion::Euler(c.euler)), 1e-2f);
        // From 2 s on, a few tenths of a second of lifting and turning, never a one-frame jump.
        float highest = 0.5f, biggestStep = 0;
        Vector3 last = car->GetTransform().Position();
        for (int i = 0; i < 40; ++i) {  // to 2.5 s
            Frames(1);
            const Vector3 now = car->GetTransform().Position();
            // Lifting the car 3 m in one frame would show here as a step of 3. A limit of 0.5
            // forces the lift to spread over more than six frames.
            biggestStep = std::max(biggestStep, (now - last).Magnitude());
            highest = std::max(highest, now.y);
            last = now;
        }
        if (c.rights) {
            // The car ends at the identity rotation, so its heading is lost as well: the first
            // case starts with a yaw of 30 and finishes at 0.
            EXPECT_LT(Quaternion::Angle(car->GetTransform().Rotation(), Quaternion::Identity()), 0.5f) << c.euler.z;
            EXPECT_NEAR(highest, 3.5f, 0.01f) << "lifted by the reset's 3 m";
            EXPECT_LT(biggestStep, 0.5f) << "animated over several frames";
            EXPECT_FALSE(chase->IsRighting());
            EXPECT_FALSE(body->isKinematic) << "back to the physics";
        } else {
            EXPECT_EQ(highest, 0.5f) << "a tilted car is left alone";
            EXPECT_FLOAT_EQ(chase->CapsizedSeconds(), 0);
        }
    }
}

TEST_F(VehicleCameraTest, NoRightingForACarNobodyDrivesOrOnceSomeoneElseMovesIt) {
    auto* controller = car->AddComponent<VehicleController>();
    controller->canControl = false;  // the play is over
    car->GetTransform().SetPositionAndRotation({0, 0.5f, 0}, Quaternion::Euler(0, 0, 180));
    Attach();
    // Three seconds, well past the 2 s after which a driven car would be lifted.
    Frames(180);
    EXPECT_LT(car->GetTransform().Up().y, -0.99f) << "left as it lies";

    controller->canControl = true;
    // 125 frames are 2.08 s. The lift can still be under way only if the count began when control
    // came back; had the 3 s before it counted, the righting would be over by now.
    Frames(125);  // 2 s capsized, then a few frames of the lift
    ASSERT_TRUE(chase->IsRighting());
    car->GetTransform().SetPositionAndRotation({0, 1, -60}, Quaternion::Identity());  // the menu's reset
    Frames(30);
    // An exact match shows that the righting gave up instead of writing its next step over the new
    // pose. It must also hand the body back from kinematic, or the car would stay out of the
    // physics.
    EXPECT_EQ(car->GetTransform().Position(), (Vector3{0, 1, -60}));
    EXPECT_FALSE(chase->IsRighting());
    EXPECT_FALSE(body->isKinematic);
}

TEST_F(VehicleCameraTest, ResetPutsACapsizedCarUprightThreeMetresHigher) {
    car->GetTransform().SetPositionAndRotation({4, 0.5f, 80}, Quaternion::Euler(0, 30, 180));
    body->SetVelocity({1, 2, 3});
    Attach();
    // Unlike the timed righting, the button works at once: no frame runs before the checks, and y
    // goes from 0.5 to 3.5.
    chase->ResetCarButton();
    EXPECT_EQ(car->GetTransform().Rotation(), Quaternion::Identity());
    EXPECT_EQ(car->GetTransform().Position(), (Vector3{4, 3.5f, 80}));
    EXPECT_EQ(body->Velocity(), (Vector3{1, 2, 3}));  // velocities untouched

    body->isKinematic = true;
    // Capsized again, so a reset that ignored the kinematic flag would show up as an upright car
    // at y 6.5.
    car->GetTransform().SetRotation(Quaternion::Euler(0, 0, 180));
    chase->ResetCarButton();
    EXPECT_EQ(car->GetTransform().Position(), (Vector3{4, 3.5f, 80}));
    EXPECT_NE(car->GetTransform().Rotation(), Quaternion::Identity());
}

}  // namespace
}  // namespace kora::test
