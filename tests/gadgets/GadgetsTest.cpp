// The small gadgets: centre of mass, the late collider, delayed removals, the per-frame spin, the
// panel opener and the showroom's drifting light colours.
#include <gtest/gtest.h>

#include <memory>

#include "gadgets/Kora_LightsShowroom.h"
#include "gadgets/Kora_Orla5ColliderBug.h"
#include "gadgets/Kora_SelfDestroy.h"
#include "gadgets/Kora_SetCOM.h"
#include "gadgets/StarRoate.h"
#include "gadgets/Temp.h"
#include "gadgets/destroySceneObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

namespace kora {
namespace {

// Puts each small component on bare objects in an empty world with physics installed, ticks the
// world by hand and reads the effect from the transform, body, collider or light. No real time is
// involved: a test chooses the frame length and count, so delays can be checked just before and
// just after they end. Setting timeScale to 0 stands for a paused game, in which frames go by but
// game time doesn't.
class GadgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<World>(settings, "");
        PhysicsWorld::Install(*world);
    }
    void Frames(int n, double seconds = 1.0 / 60) {
        for (int i = 0; i < n; ++i) world->Tick(seconds);
    }
    bool Exists(const char* name) const { return world->Find(name) != nullptr; }

    ProjectSettings settings;
    std::unique_ptr<World> world;
};

TEST_F(GadgetsTest, SetCOMPutsTheCentreOfMassAtTheMarker) {
    SceneObject* car = world->CreateObject("Car");
    // The car stands away from the origin to show that the result is in the body's own space: the
    // marker is at (3, 0.5, -2) in the world, yet the centre of mass must be (0, -0.5, 0).
    car->GetTransform().SetPosition({3, 1, -2});
    car->AddComponent<RigidBody>();
    SceneObject* marker = world->CreateObject("COM", car);
    marker->GetTransform().SetLocalPosition({0, -0.5f, 0});
    car->AddComponent<Kora_SetCOM>()->COM = &marker->GetTransform();
    Frames(1);
    const Vector3 com = car->GetComponent<RigidBody>()->centerOfMass;
    EXPECT_NEAR(com.x, 0, 1e-5f);
    EXPECT_NEAR(com.y, -0.5f, 1e-5f);
    EXPECT_NEAR(com.z, 0, 1e-5f);
}

TEST_F(GadgetsTest, TheLateColliderComesOnHalfAGameSecondAfterStartAndWaitsWhilePaused) {
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        world->time.timeScale = timeScale;
        SceneObject* o = world->CreateObject("Box");
        auto* box = o->AddComponent<BoxCollider>();
        box->SetEnabled(false);
        o->AddComponent<Kora_Orla5ColliderBug>();
        Frames(27);  // 0.45 s
        EXPECT_FALSE(box->IsEnabled());
        Frames(6);  // 0.55 s
        // The same 33 frames are run in both cases; at time scale 0 none of them counts, so the
        // collider must still be off.
        EXPECT_EQ(box->IsEnabled(), timeScale > 0);
        world->Destroy(o);
        Frames(1);
    }
}

TEST_F(GadgetsTest, DelayedRemovalsHappenOnTimeInGameTimeOnly) {
    world->CreateObject("One")->AddComponent<Kora_SelfDestroy>();
    world->CreateObject("Two")->AddComponent<destroySceneObject>()->timeToDestroy = 2;
    Frames(57);  // 0.95 s
    EXPECT_TRUE(Exists("One"));
    // 63 frames make 1.05 s, past the one-second delay that the first component has without being
    // told; the second was given 2 s.
    Frames(6);
    EXPECT_FALSE(Exists("One"));
    EXPECT_TRUE(Exists("Two"));
    world->time.timeScale = 0;  // paused: the second one waits
    Frames(120);
    EXPECT_TRUE(Exists("Two"));
    world->time.timeScale = 1;
    // Only unpaused frames count: 63 + 70 = 133, or about 2.2 s. Had the 120 paused ones counted,
    // the object would have gone before the check above.
    Frames(70);
    EXPECT_FALSE(Exists("Two"));
}

TEST_F(GadgetsTest, StarRoateTurnsByItsSpeedEveryFrameWhateverTheFrameRate) {
    for (double frameSeconds : {1.0 / 60, 1.0 / 30}) {
        SceneObject* star = world->CreateObject("Star");
        star->AddComponent<StarRoate>()->speed = 2;
        // The speed is in degrees per frame, not per second: 45 frames of 2 degrees make 90,
        // whether they last 0.75 s or 1.5 s.
        Frames(45, frameSeconds);  // 90 degrees, at either rate
        EXPECT_NEAR(star->GetTransform().EulerAngles().y, 90, 1e-2f);
        world->Destroy(star);
        Frames(1);
    }
}

TEST_F(GadgetsTest, TempOpensAHiddenPanelByPath) {
    SceneObject* canvas = world->CreateObject("Canvas");
    SceneObject* panel = world->CreateObject("Shop", canvas);
    panel->SetActive(false);
    auto* opener = world->CreateObject("Opener")->AddComponent<Temp>();
    opener->EnableMenu("Canvas/Shop");
    EXPECT_TRUE(panel->ActiveSelf());
    opener->EnableMenu("Canvas/Nothing");  // logged, nothing else
}

TEST_F(GadgetsTest, ShowroomColoursDriftTowardANewPickEveryThreeSeconds) {
    SceneObject* main = world->CreateObject("LightsMain");
    auto* glow = main->AddComponent<MeshRenderer>();
    glow->color = Color::White();
    Light* lamp = world->CreateObject("Lamp", main)->AddComponent<Light>();
    auto* showroom = world->CreateObject("Showroom")->AddComponent<Kora_LightsShowroom>();
    showroom->illuminMaterial = glow;
    showroom->lightsMain = main;
    showroom->red = 1, showroom->green = 0, showroom->blue = 0;
    Frames(1);
    // The lamp was never assigned; the showroom found it among the children of lightsMain.
    ASSERT_EQ(showroom->parentLights.size(), 1u);
    // One frame moves a third of a frame's time of the way: 1 -> 1 - (1/60)/3 for green and blue.
    const float step = (1.0f / 60) / 3;
    // The step is about 0.0056, so green goes from 1 to about 0.9944 and the lamp, with the factor
    // applied twice, to about 0.9889.
    EXPECT_NEAR(glow->color.g, 1 - step, 1e-4f);
    EXPECT_NEAR(glow->emissiveColor.g, glow->color.g, 1e-6f);
    EXPECT_NEAR(lamp->color.g, (1 - step) * (1 - step), 1e-4f);  // the lamps run one step ahead
    // Red already stands at its target of 1, so it doesn't move.
    EXPECT_FLOAT_EQ(glow->color.r, 1);

    Frames(170);  // 2.85 s: still the first target
    EXPECT_FLOAT_EQ(showroom->red, 1);
    EXPECT_FLOAT_EQ(showroom->green, 0);
    // 181 frames in all, about 3.02 s, just past the change of target.
    Frames(10);
    // The new target isn't known in advance, so the test asks only that it differs from the old
    // one and that its parts stay within 0 to 1.
    EXPECT_FALSE(showroom->red == 1 && showroom->green == 0 && showroom->blue == 0);  // a new pick
    for (float c : {showroom->red, showroom->green, showroom->blue}) {
        EXPECT_GE(c, 0);
        EXPECT_LE(c, 1);
    }
}

}  // namespace
}  // namespace kora
