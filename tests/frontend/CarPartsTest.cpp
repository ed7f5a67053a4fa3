// The car helpers: lamps that glow and light the road as their VehicleLight says, and wheel models
// that follow their wheel colliders.
#include <gtest/gtest.h>

#include "platform/vehicle/VehicleLamp.h"
#include "platform/vehicle/WheelVisual.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleLight.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

class CarPartsTest : public test::GameplayFixture {};

TEST_F(CarPartsTest, LampGlowAndBeamFollowTheVehicleLight) {
    MakeWorld();
    SceneObject* lampObject = world->CreateObject("Headlight");
    auto* glass = lampObject->AddComponent<MeshRenderer>();
    auto* light = lampObject->AddComponent<VehicleLight>();
    light->followVehicle = false;
    light->color = Color{1, 0.9f, 0.8f, 1};
    light->intensity = 0.5f;
    light->offGlow = 0.2f;
    auto* beam = world->CreateObject("Beam")->AddComponent<Light>();
    auto* lamp = lampObject->AddComponent<VehicleLamp>();
    lamp->beam = beam;
    lamp->beamIntensity = 3;

    lamp->Refresh();
    EXPECT_FALSE(beam->IsEnabled());  // dark lamp: the road stays dark
    EXPECT_NEAR(glass->emissiveColor.r, 1 * 0.5f * 0.2f, 1e-5f);  // the tail-lamp style off glow

    light->SetOn(true);
    Frame();
    EXPECT_TRUE(beam->IsEnabled());
    EXPECT_NEAR(beam->intensity, 1.5f, 1e-5f);
    EXPECT_NEAR(glass->emissiveColor.g, 0.9f * 0.5f, 1e-5f);

    light->intensity = 0;  // a traffic car fades its lamps to nothing by day
    Frame();
    EXPECT_FALSE(beam->IsEnabled());
    EXPECT_NEAR(glass->emissiveColor.r, 0, 1e-5f);
}

TEST_F(CarPartsTest, WheelModelTakesTheWheelsPose) {
    MakeWorld();
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject* car = world->CreateObject("Car");
    car->GetTransform().SetPosition({0, 0.6f, 0});
    auto* body = car->AddComponent<RigidBody>();
    body->mass = 200;
    car->AddComponent<BoxCollider>()->size = {1.6f, 0.4f, 3};
    WheelCollider* front = nullptr;
    SceneObject* model = nullptr;
    for (float x : {-0.75f, 0.75f})
        for (float z : {-1.1f, 1.1f}) {
            SceneObject* w = world->CreateObject("Wheel", car);
            w->GetTransform().SetLocalPosition({x, 0, z});
            auto* wc = w->AddComponent<WheelCollider>();
            wc->radius = 0.32f;
            wc->suspensionDistance = 0.2f;
            if (x < 0 && z > 0) {
                front = wc;
                model = world->CreateObject("Model", w);
                model->GetTransform().SetLocalScale({0.3f, 0.64f, 0.64f});
                model->AddComponent<WheelVisual>();
            }
        }
    Frames(90);  // settle on the springs
    front->steerAngle = 20;
    Frames(2);
    Vector3 position;
    Quaternion rotation;
    front->GetWorldPose(position, rotation);
    EXPECT_LT(Vector3::Distance(model->GetTransform().Position(), position), 1e-4f);
    EXPECT_LT(Quaternion::Angle(model->GetTransform().Rotation(), rotation), 0.01f);
    EXPECT_NEAR(model->GetTransform().LocalScale().x, 0.3f, 1e-6f);  // the model keeps its size
    // Resting on the springs lifts the wheel above its fully extended point.
    EXPECT_GT(model->GetTransform().Position().y, front->GetTransform().Position().y + 0.01f);
}

}  // namespace
}  // namespace kora
