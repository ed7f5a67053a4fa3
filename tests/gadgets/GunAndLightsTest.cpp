// The tank's gun (reload, first shot, aim, barrel limits, hinge limits), the helicopter's skid and
// the police lights on the game clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gadgets/Kora_ChopperSledge.h"
#include "gadgets/Kora_LightsSiren.h"
#include "gadgets/Kora_ProjectorRotation.h"
#include "gadgets/TankGunController.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Light.h"

namespace kora {
namespace {

// Checks the tank gun, the helicopter skid, the police lights and the shadow projector on scenes
// built from bare objects with physics installed. Some tests tick the world and read the result;
// others call Aim or SledgeAlign directly, which leaves out everything else a frame would do. Fire
// presses and light patterns depend on game time, so those tests choose the frame length or set
// the clock themselves.
class GunAndLightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<World>(settings, "");
        PhysicsWorld::Install(*world);
    }
    void Frames(int n, double seconds = 0.1) {
        for (int i = 0; i < n; ++i) world->Tick(seconds);
    }
    // Fired shells are active root objects with the template's name. The template itself is
    // inactive and so isn't counted.
    size_t Count(const char* name) const {
        size_t n = 0;
        for (const auto& root : world->Roots()) n += root->name == name && root->ActiveSelf();
        return n;
    }

    // A turret floating in the air (no gravity) with a barrel, a muzzle and an inactive shell template.
    TankGunController* MakeGun() {
        SceneObject* shell = world->CreateObject("Shell");
        shell->AddComponent<RigidBody>()->useGravity = false;
        shell->AddComponent<BoxCollider>();
        shell->GetTransform().SetPosition({0, -50, 0});
        shell->SetActive(false);
        turret = world->CreateObject("Turret");
        turret->GetTransform().SetPosition({0, 5, 0});
        turret->AddComponent<RigidBody>()->useGravity = false;
        turret->AddComponent<BoxCollider>();
        barrel = world->CreateObject("Barrel", turret);
        SceneObject* muzzle = world->CreateObject("Muzzle", barrel);
        // The barrel points along +z, so shells leave two units in front of its pivot.
        muzzle->GetTransform().SetLocalPosition({0, 0, 2});
        auto* gun = turret->AddComponent<TankGunController>();
        gun->barrel = barrel;
        gun->barrelOut = &muzzle->GetTransform();
        gun->bullet = shell->GetComponent<RigidBody>();
        return gun;
    }

    ProjectSettings settings;
    std::unique_ptr<World> world;
    SceneObject* turret = nullptr;
    SceneObject* barrel = nullptr;
};

TEST_F(GunAndLightsTest, TheGunFiresOnTheFirstPressThenOnlyAfterMoreThanTheReloadTime) {
    TankGunController* gun = MakeGun();
    gun->PressFire();
    Frames(1);
    EXPECT_EQ(gun->ammo, 14) << "it starts loaded: any positive frame time passes 3 s";
    EXPECT_EQ(Count("Shell"), 1u);
    ASSERT_NE(gun->fireSoundSource.Get(), nullptr);
    EXPECT_EQ(gun->fireSoundSource.Get()->name, "FireSound");
    // The turret faces +z and is thrown back along -z.
    EXPECT_LT(turret->GetComponent<RigidBody>()->Velocity().z, -100) << "recoil is a velocity change";

    Frames(28);  // 2.9 s after the shot
    // A press is handled in the frame that follows it. That is the 29th since the shot here, 2.9
    // s, and too early; the later press falls in the 31st, 3.1 s, and fires.
    gun->PressFire();
    Frames(1);
    EXPECT_EQ(gun->ammo, 14);
    Frames(1);  // 3.1 s
    gun->PressFire();
    Frames(1);
    EXPECT_EQ(gun->ammo, 13);
    EXPECT_NEAR(gun->loadingTime, 0, 1e-6f);
    EXPECT_EQ(gun->Shots(), 2);

    gun->ammo = 0;
    // Four seconds are well past the reload time, so only the empty magazine can hold back this
    // shot.
    Frames(40);
    gun->PressFire();
    Frames(1);
    EXPECT_EQ(gun->ammo, 0) << "an empty gun never fires";
}

TEST_F(GunAndLightsTest, Fire1IsTheBoundKeyOrTheDefaultWhenUnbound) {
    world->input.SetKey("F", true);
    EXPECT_TRUE(TankGunController::FireButtonDown(*world));
    // A binding replaces the default instead of adding to it: F is still held down but no longer
    // fires.
    world->settings.inputBindings["Fire1"] = {"G"};
    EXPECT_FALSE(TankGunController::FireButtonDown(*world));
    world->input.SetKey("G", true);
    EXPECT_TRUE(TankGunController::FireButtonDown(*world));
}

TEST_F(GunAndLightsTest, TheTurretSteersTowardItsTargetAndStraightAheadWithout) {
    TankGunController* gun = MakeGun();
    SceneObject* mark = world->CreateObject("Target");
    struct Case { Vector3 at; float steer; };
    // A target at the turret's own centre has no direction: no turn rather than a non-finite torque.
    for (Case c : {Case{{0, 5, 20}, 0}, Case{{20, 5, 0}, 1}, Case{{-20, 5, 0}, -1}, Case{{0, 5, 0}, 0}}) {
        mark->GetTransform().SetPosition(c.at);
        gun->target = &mark->GetTransform();
        // Each case starts from the same heading, or the expected steer would depend on the case
        // before.
        turret->GetTransform().SetRotation({});
        gun->Aim(0.02f);
        EXPECT_NEAR(gun->inputSteer, c.steer, 1e-5f);
        // A rotation that is not a number would spread to everything below the barrel, so the
        // zero-distance case checks for it.
        EXPECT_TRUE(std::isfinite(barrel->GetTransform().Rotation().w));
    }
    gun->target = nullptr;
    gun->Aim(0.02f);
    EXPECT_NEAR(gun->inputSteer, 0, 1e-5f);
}

TEST_F(GunAndLightsTest, TheBarrelIsHeldAtTenDegreesDownAndTwentyFiveUp) {
    TankGunController* gun = MakeGun();
    struct Case { float pitch, held; };
    // Pitch is positive downward and reads from 0 to 360, so 320 means 40 degrees up and is held
    // at 25 up, which reads 335; 350 is 10 up and stays.
    for (Case c : {Case{15, 10}, Case{5, 5}, Case{320, 335}, Case{350, 350}}) {
        // Aim along the barrel so only the clamp moves it.
        barrel->GetTransform().SetLocalEulerAngles({c.pitch, 0, 0});
        SceneObject* mark = world->CreateObject("Target");
        mark->GetTransform().SetPosition(turret->GetTransform().Position() + barrel->GetTransform().Forward() * 10);
        gun->target = &mark->GetTransform();
        gun->Aim(0.02f);
        EXPECT_NEAR(barrel->GetTransform().LocalEulerAngles().x, c.held, 0.05f) << c.pitch;
        world->Destroy(mark);
    }
}

TEST_F(GunAndLightsTest, TheHingeLimitsAreSetEveryFrameOrSwitchedOff) {
    TankGunController* gun = MakeGun();
    auto* hinge = turret->AddComponent<HingeJoint>();
    hinge->axis = {0, 1, 0};
    Frames(1);
    // A limit changed from outside lasts only until the next frame, when the gun writes its own
    // range back.
    hinge->minAngle = -5;
    Frames(1);
    EXPECT_FLOAT_EQ(hinge->minAngle, -160);
    EXPECT_FLOAT_EQ(hinge->maxAngle, 160);
    EXPECT_FLOAT_EQ(gun->jointRotationLimit.min, -160);
    // Limits are switched on at the hinge first, so the check shows that the gun switches them off
    // rather than finding them off.
    hinge->SetUseLimits(true);
    gun->useLimitsForRotation = false;
    Frames(1);
    EXPECT_FALSE(hinge->useLimits);
}

TEST_F(GunAndLightsTest, TheSkidSitsAtTheWheelsHitPointOrAtFullExtension) {
    SceneObject* ground = world->CreateObject("Ground");
    ground->AddComponent<BoxCollider>()->size = {50, 1, 50};
    ground->GetTransform().SetPosition({0, -0.5f, 0});  // top at y = 0
    struct Case { float scale, height, skidY; };
    // Wheel centre 0.3 above the ground with radius 0.2 and travel 0.3: the skid sits 0.2 above
    // it; 0.6 above (out of reach) the skid hangs 0.3 under the centre; scaled by 2 both double.
    for (Case c : {Case{1, 0.3f, 0.2f}, Case{1, 0.6f, 0.3f}, Case{2, 0.3f, 0.4f}, Case{2, 1.5f, 0.9f}}) {
        SCOPED_TRACE(c.height);
        SceneObject* chopper = world->CreateObject("Chopper");
        chopper->GetTransform().SetLocalScale({1, c.scale, 1});
        SceneObject* hub = world->CreateObject("Wheel", chopper);
        auto* wheel = hub->AddComponent<WheelCollider>();
        wheel->radius = 0.2f;
        wheel->suspensionDistance = 0.3f;
        SceneObject* skid = world->CreateObject("Skid", chopper);
        chopper->GetTransform().SetPosition({0, c.height, 0});
        auto* sledge = chopper->AddComponent<Kora_ChopperSledge>();
        sledge->col = wheel;
        sledge->sledge = &skid->GetTransform();
        // A frame of zero seconds runs the world once without letting any time pass.
        Frames(1, 0.0);
        sledge->SledgeAlign();
        // The wheel reaches as far as radius plus travel: 0.5 at scale 1, so a height of 0.6
        // misses and gives 0.6 - 0.3 = 0.3. At scale 2 it reaches 1.0, so 1.5 misses and gives 1.5
        // - 0.6 = 0.9.
        EXPECT_NEAR(skid->GetTransform().Position().y, c.skidY, 1e-4f);
        EXPECT_FLOAT_EQ(wheel->brakeTorque, 100);
        world->Destroy(chopper);
        Frames(1, 0.0);
    }
}

TEST_F(GunAndLightsTest, SirenLightsFollowTheGameClock) {
    SceneObject* car = world->CreateObject("Police");
    auto* siren = car->AddComponent<Kora_LightsSiren>();
    auto light = [&](const char* name) {
        auto* l = world->CreateObject(name, car)->AddComponent<Light>();
        l->intensity = 1;
        return l;
    };
    Light* one = light("One");
    Light* two = light("Two");
    Light* head = light("Head");
    siren->lightGroup1 = {one};
    siren->lightGroup2 = {two};
    siren->headLights = {head};
    siren->sirenOn = true;
    // Step the clock to just before t, then one frame of 0.01 s lands on it.
    auto frameAt = [&](double t) {
        // Putting all lights back to 1 makes the result the change of one single frame: above 1 is
        // a flash, below 1 a fade.
        one->intensity = two->intensity = head->intensity = 1;
        // For t = 2.25 the clock is set to 2.2401 and the tick brings it to 2.2501. Landing
        // exactly on 2.25 could fall to either side through rounding.
        world->time.time = t - 0.01 + 1e-4;  // just past t, clear of rounding
        world->Tick(0.01);
    };
    struct Case { double t; float one, two, head; };  // +1 flashed, -1 faded, 0 unchanged
    for (Case c : {Case{2.0, -1, -1, -1}, Case{2.25, 1, 0, -1}, Case{3.75, -1, 1, -1}, Case{4.0, -1, -1, 1},
                   Case{4.5, 1, 0, -1}}) {
        SCOPED_TRACE(c.t);
        frameAt(c.t);
        auto moved = [](float v) { return v > 1.0001f ? 1.0f : v < 0.9999f ? -1.0f : 0.0f; };
        EXPECT_EQ(moved(one->intensity), c.one);
        EXPECT_EQ(moved(two->intensity), c.two);
        EXPECT_EQ(moved(head->intensity), c.head);
    }

    siren->sirenOn = false;
    siren->flashLightsOn = true;
    // With only the flash lights on, just the first group is checked: it flashes at 1.0, fades at
    // 1.06 and is left alone at 1.125.
    for (Case c : {Case{1.0, 1, 0, 0}, Case{1.06, -1, 0, 0}, Case{1.125, 0, 0, 0}}) {
        SCOPED_TRACE(c.t);
        frameAt(c.t);
        EXPECT_EQ(one->intensity > 1.0001f ? 1 : one->intensity < 0.9999f ? -1 : 0, c.one);
    }

    // At time scale 0 the clock stands and nothing moves; at 1.2 the pattern runs 20% faster.
    siren->flashLightsOn = false;
    siren->sirenOn = true;
    world->time.timeScale = 0;
    // This sets the clock to 2.0001, a moment at which the first case above saw the lights fade,
    // so unchanged lights show that the pattern stands still.
    frameAt(2.01);
    world->Tick(0.5);
    EXPECT_FLOAT_EQ(one->intensity, 1);
    EXPECT_FLOAT_EQ(two->intensity, 1);
    world->time.timeScale = 1.2f;
    world->time.time = 2.0 + 1e-4;
    // The real frame lasts about 0.208 s and the time scale stretches it to 0.25 s, from 2.0001 to
    // 2.2501. Without the scale the clock would only reach about 2.208.
    world->Tick(0.25 / 1.2);  // 2.25 s of game time: group 1's flash tick
    EXPECT_GT(one->intensity, 1);
}

TEST_F(GunAndLightsTest, TheProjectorPointsDownAndTurnsWithTheCar) {
    SceneObject* car = world->CreateObject("Car");
    // The car is pitched and rolled as well as turned; of the three angles only the 70 degrees of
    // heading may show in the projector.
    car->GetTransform().SetEulerAngles({20, 70, 15});
    // The projector hangs two levels below the car and inherits its tilt, which the component has
    // to cancel.
    SceneObject* shadow = world->CreateObject("Shadow", world->CreateObject("Body", car));
    shadow->AddComponent<Kora_ProjectorRotation>();
    Frames(1);
    // Two unit vectors have a dot product of 1 only when they point the same way, here straight
    // down.
    EXPECT_NEAR(Vector3::Dot(shadow->GetTransform().Forward(), {0, -1, 0}), 1, 1e-4f);
    EXPECT_NEAR(shadow->GetTransform().EulerAngles().y, 70, 0.05f);
}

}  // namespace
}  // namespace kora
