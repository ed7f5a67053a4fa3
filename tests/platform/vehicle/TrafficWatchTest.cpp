// What the bot reads off the traffic: turn signals from the blinking lamps of each side (with a
// memory across the dark half of a blink), hazard lights, brake lights, and velocities.
#include <gtest/gtest.h>

#include "platform/vehicle/TrafficWatch.h"
#include "platform/vehicle/VehicleLight.h"
#include "tests/platform/vehicle/VehicleWorld.h"

namespace kora {
namespace {

using Signal = TrafficWatch::Signal;
using Type = VehicleLight::LightType;

struct Traffic {
    test::VehicleWorld w;
    SceneObject* car = nullptr;
    RigidBody* body = nullptr;
    VehicleLight *left = nullptr, *right = nullptr, *brake = nullptr;
    TrafficWatch watch;
    unsigned mask = 0;

    Traffic() {
        car = w.Box("Sedan", {1.5f, 0.7f, 30}, {1.7f, 1.4f, 4.2f}, {}, "TrafficCar");
        body = car->AddComponent<RigidBody>();
        body->useGravity = false;
        // Indicator types as a careless prefab might set them: the side is where the lamp sits.
        left = Lamp("SignalL", Type::IndicatorRight, {-0.8f, 0, 2});
        right = Lamp("SignalR", Type::IndicatorLeft, {0.8f, 0, 2});
        brake = Lamp("Brake", Type::BrakeLight, {-0.6f, 0, -2});
        mask = 1u << w.world.settings.LayerIndex("TrafficCar");
        w.Run(0.02f);
    }
    VehicleLight* Lamp(const std::string& name, Type type, Vector3 local) {
        SceneObject* o = w.world.CreateObject(name, car);
        o->GetTransform().SetLocalPosition(local);
        auto* light = o->AddComponent<VehicleLight>();
        light->lightType = type;
        light->followVehicle = false;
        light->SetOn(true);
        light->intensity = 0;
        return light;
    }
    const TrafficWatch::Car* Look(float now) {
        watch.Look({{0, 1, 30}, {8, 2, 20}}, mask, nullptr, now);
        return watch.Cars().size() == 1 ? &watch.Cars()[0] : nullptr;
    }
};

TEST(TrafficWatch, SignalsOfEachSideLastThroughTheDarkHalfOfABlink) {
    struct Step {
        float now;
        float left, right;  // lamp intensities at that moment
        Signal seen;
    } steps[] = {
        {0.0f, 0, 0, Signal::None},
        {0.1f, 1, 0, Signal::Left},
        {0.7f, 0, 0, Signal::Left},   // dark half of the blink
        {1.2f, 0, 0, Signal::Left},
        {1.4f, 0, 0, Signal::None},   // more than a blink period dark: the change is over
        {2.0f, 0, 1, Signal::Right},
        {2.1f, 1, 1, Signal::Hazard},
        {2.8f, 0, 0, Signal::Hazard},
        {3.5f, 0, 0, Signal::None},
    };
    Traffic t;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        t.left->intensity = s.left;
        t.right->intensity = s.right;
        const TrafficWatch::Car* car = t.Look(s.now);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->signal, s.seen);
    }
}

TEST(TrafficWatch, BrakeLightsVelocityAndWhatIsNotTraffic) {
    Traffic t;
    t.body->SetVelocity({0, 0, 12});
    t.brake->intensity = 0.3f;  // a tail lamp at night
    const TrafficWatch::Car* car = t.Look(0);
    ASSERT_NE(car, nullptr);
    EXPECT_FALSE(car->braking);
    EXPECT_NEAR(car->velocity.z, 12, 0.01f);
    EXPECT_NEAR(car->bounds.center.x, 1.5f, 0.01f);
    t.brake->intensity = 1;
    car = t.Look(0.1f);
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->braking);

    // The watching car's own body, trigger volumes and other layers are not traffic; a solid box
    // on the traffic layer without a body is, standing still.
    t.w.Box("Volume", {-1.5f, 0.7f, 30}, {1, 1, 8}, {}, "TrafficCar", true);
    t.w.Box("Rail", {-5, 0.5f, 30}, {0.2f, 1, 20});
    t.w.Box("Wreck", {-4.5f, 0.7f, 40}, {1.7f, 1.4f, 4.2f}, {}, "TrafficCar");
    t.w.Run(0.02f);
    t.watch.Look({{0, 1, 30}, {8, 2, 20}}, t.mask, t.body, 0.2f);
    ASSERT_EQ(t.watch.Cars().size(), 1u);
    EXPECT_EQ(t.watch.Cars()[0].object->name, "Wreck");
    EXPECT_EQ(t.watch.Cars()[0].velocity.z, 0);
}

}  // namespace
}  // namespace kora
