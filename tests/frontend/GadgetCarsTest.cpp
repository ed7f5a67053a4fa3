// The shipped gadget cars: the tank's shell knocks a box away and removes itself, the police car's
// horn switches its siren, the helicopter's skid rests on the ground.
#include <gtest/gtest.h>

#include "gadgets/Kora_ChopperSledge.h"
#include "gadgets/Kora_LightsSiren.h"
#include "gadgets/TankGunController.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Light.h"
#include "tests/frontend/ShippedContentTest.h"

namespace kora {
namespace {

// Runs three gadget car prefabs with real physics on a flat piece of road and checks what their
// gadgets do to the world. Place builds the ground and drops the car onto it; the tests then let
// frames pass, set the gadget off by a direct call or a message, and read the outcome from the
// components and the scene's root objects.
class GadgetCarsTest : public ShippedContentTest {
protected:
    SceneObject* Place(const char* prefab) {
        SceneObject* ground = world->CreateObject("Ground");
        ground->layer = settings.LayerIndex("Road");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        // One unit high and centred at -0.5, the ground has its top at y 0, so heights in the
        // tests are heights above the road.
        ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
        std::string error;
        const SceneObject* original = PrefabLibrary::Get(Content::Dir(), settings, prefab, &error);
        EXPECT_NE(original, nullptr) << error;
        // A prefab that cannot be loaded gives null after a non-fatal failure, which is why
        // callers assert on the result before using it.
        return original ? world->Instantiate(*original, {0, 0.8f, 0}, Quaternion::Identity()) : nullptr;
    }
    size_t Active(const char* name) const {
        size_t n = 0;
        // Looks at root objects alone, and adds 1 for a match. An object that was destroyed and
        // one that was merely switched off both drop out of the count.
        for (const auto& root : world->Roots()) n += root->name == name && root->ActiveSelf();
        return n;
    }
};

TEST_F(GadgetCarsTest, TheTanksShellKnocksABoxAwayAndRemovesItself) {
    SceneObject* tank = Place("Kora_Tank");
    ASSERT_NE(tank, nullptr);
    SceneObject* box = world->CreateObject("Crate");
    // The crate is 1.5 high, so centred at 1.3 its underside hangs at 0.55; the 60 frames below
    // let it drop and settle before the shot.
    box->GetTransform().SetPosition({0, 1.3f, 14});
    auto* crate = box->AddComponent<RigidBody>();
    crate->mass = 60;
    box->AddComponent<BoxCollider>()->size = {1.5f, 1.5f, 1.5f};
    Frames(60);
    auto guns = tank->GetComponentsInChildren<TankGunController>();
    ASSERT_EQ(guns.size(), 1u);
    TankGunController* gun = guns.front();
    for (auto& collider : gun->colliders) EXPECT_EQ(collider.Get()->Owner().tag, "Player");
    EXPECT_EQ(gun->target.Get(), &box->GetTransform()) << "the nearest body ahead is the target";

    gun->PressFire();
    Frames(1);
    EXPECT_EQ(gun->ammo, 14);
    EXPECT_EQ(Active("Shell"), 1u);
    Frames(60);
    EXPECT_GT(box->GetTransform().Position().z, 14.3f) << "the shell pushed the box";
    Frames(180);
    EXPECT_EQ(Active("Shell"), 0u);
    EXPECT_EQ(Active("FireSmoke"), 0u);
    // An up vector with y above 0.9 leans less than about 26 degrees, so the shot has not tipped
    // the tank over.
    EXPECT_GT(tank->GetTransform().Up().y, 0.9f);
}

TEST_F(GadgetCarsTest, ThePoliceHornSwitchesTheSirenAndItsLightsStrobe) {
    SceneObject* police = Place("Kora_Police");
    ASSERT_NE(police, nullptr);
    auto* siren = police->GetComponent<Kora_LightsSiren>();
    ASSERT_NE(siren, nullptr);
    EXPECT_FALSE(siren->sirenOn);
    police->SendMessage("Horn");
    EXPECT_TRUE(siren->sirenOn);
    // Both start values lie outside the limits checked below, so samples have to move them. A
    // light that burned steadily would end with the two equal and fail one of the checks.
    float brightest = 0, darkest = 10;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        const float blue = siren->lightGroup2.front().Get()->intensity;
        brightest = std::max(brightest, blue);
        darkest = std::min(darkest, blue);
    }
    EXPECT_GT(brightest, 2);
    EXPECT_LT(darkest, 1);
    police->SendMessage("Horn");
    EXPECT_FALSE(siren->sirenOn);
}

TEST_F(GadgetCarsTest, TheHelicoptersSkidRestsOnTheGround) {
    SceneObject* chopper = Place("Kora_Helicopter");
    ASSERT_NE(chopper, nullptr);
    auto* sledge = chopper->GetComponent<Kora_ChopperSledge>();
    ASSERT_NE(sledge, nullptr);
    Frames(120);
    ASSERT_TRUE(sledge->col.Get()->IsGrounded());
    // With the road at y 0, a wheel resting on it has its centre one radius up, and the skid must
    // sit at that height to within 0.03. This means something only once the wheel is grounded,
    // hence the ASSERT before it.
    EXPECT_NEAR(sledge->sledge.Get()->Position().y, sledge->col.Get()->radius, 0.03f);
    EXPECT_EQ(sledge->allColliders.size(), 4u);
}

}  // namespace
}  // namespace kora
