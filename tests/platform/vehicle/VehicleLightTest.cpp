/*
 * Checks which lights of a car glow as its controller's state changes, and what colour a single
 * light emits. The first two tests share a helper that stands a prefab car on flat ground; they
 * set controller inputs, run the world in fixed steps, then count the lit lights by type. The last
 * test works on a lone light with no car around it and sets its state by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/vehicle/VehicleLight.h"
#include "tests/platform/vehicle/VehicleWorld.h"

namespace kora {
namespace {

using Type = VehicleLight::LightType;
using Mode = VehicleController::IndicatorMode;

struct LitCar {
    test::VehicleWorld w;
    SceneObject* car = nullptr;
    VehicleController* vc = nullptr;

    LitCar() {
        w.Ground();
        car = w.Car({0, 0.4f, 0});
        // A car that failed to load leaves vc null too, so a test that asserts vc first may then
        // use car and Lit().
        vc = car ? car->GetComponent<VehicleController>() : nullptr;
        w.Run(1);
    }
    // Lit lights of the car by type.
    std::map<Type, int> Lit() const {
        // Types with no lit light get no entry, so comparing the whole map also proves that no
        // other type is on.
        std::map<Type, int> out;
        for (VehicleLight* l : car->GetComponentsInChildren<VehicleLight>())
            if (l->IsOn()) ++out[l->lightType];
        return out;
    }
};

TEST(VehicleLights, FollowTheCarsState) {
    LitCar c;
    ASSERT_NE(c.vc, nullptr);
    ASSERT_EQ(c.car->GetComponentsInChildren<VehicleLight>().size(), 9u);
    EXPECT_TRUE(c.Lit().empty());

    c.vc->SetLowBeams(true);
    c.w.Run(0.1f);
    EXPECT_EQ(c.Lit(), (std::map<Type, int>{{Type::Headlight, 2}}));
    c.vc->SetLowBeams(false);

    c.vc->throttleInput = 1;
    // Two seconds of throttle get the car moving, so the brake pedal that follows means braking
    // and not reverse.
    c.w.Run(2);
    c.vc->throttleInput = 0;
    c.vc->brakeInput = 1;
    c.w.Run(0.1f);
    EXPECT_EQ(c.Lit(), (std::map<Type, int>{{Type::BrakeLight, 2}}));

    c.w.RunUntil([&] { return c.vc->IsReversing(); }, 6);  // held brake at a standstill: reverse
    c.vc->brakeInput = 0.8f;
    c.w.Run(0.5f);
    // Lit() returns a fresh map, and [] on a missing type gives 0.
    EXPECT_EQ(c.Lit()[Type::ReverseLight], 1);
    EXPECT_EQ(c.Lit()[Type::BrakeLight], 0);  // reversing on the brake pedal is driving, not braking
}

TEST(VehicleLights, IndicatorsBlinkEveryHalfSecondOnTheirSide) {
    struct Case {
        Mode mode;
        int left, right;
    } cases[] = {{Mode::Left, 2, 0}, {Mode::Right, 0, 2}, {Mode::All, 2, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.mode));
        LitCar c;
        ASSERT_NE(c.vc, nullptr);
        c.vc->SetIndicator(k.mode);
        // Sample the middle of each half second: lit, dark, lit, dark.
        for (int phase = 0; phase < 4; ++phase) {
            // Samples fall at about 0.24, 0.74, 1.24 and 1.74 s, well away from the switches at
            // each half second.
            c.w.Run(phase == 0 ? 0.24f : 0.5f);
            bool lit = phase % 2 == 0;
            auto on = c.Lit();
            EXPECT_EQ(on[Type::IndicatorLeft], lit ? k.left : 0) << "phase " << phase;
            EXPECT_EQ(on[Type::IndicatorRight], lit ? k.right : 0) << "phase " << phase;
        }
        c.vc->SetIndicator(Mode::Off);
        c.w.Run(0.1f);
        EXPECT_EQ(c.Lit()[Type::IndicatorLeft] + c.Lit()[Type::IndicatorRight], 0);
    }
}

TEST(VehicleLights, EmissiveColourAndManualState) {
    test::VehicleWorld w;
    SceneObject* o = w.world.CreateObject("Lamp");  // no car: set from code
    auto* light = o->AddComponent<VehicleLight>();
    light->lightType = Type::BrakeLight;
    light->color = {1, 0, 0, 1};
    light->intensity = 2;
    light->offGlow = 0.25f;
    w.Run(0.1f);
    EXPECT_FALSE(light->IsOn());
    // Unlit, the colour is scaled by intensity and offGlow: 1 * 2 * 0.25 = 0.5 for red, while
    // alpha stays 1.
    EXPECT_EQ(light->EmissiveColor(), (Color{0.5f, 0, 0, 1}));
    light->SetOn(true);
    w.Run(0.1f);
    EXPECT_TRUE(light->IsOn());
    EXPECT_EQ(light->EmissiveColor(), (Color{2, 0, 0, 1}));
    EXPECT_TRUE(light->flareEnabled);
}

}  // namespace
}  // namespace kora
