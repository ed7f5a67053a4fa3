// Wheel colliders on a test car: rest height, driving, braking, steering, poses.
#include "PhysicsFixture.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/WheelCollider.h"

namespace kora::test {
namespace {

class WheelTest : public PhysicsTest {
protected:
    // A 1000 kg box 2 x 0.5 x 4 m with four wheels on child objects 0.25 m below its centre.
    void BuildCar(Vector3 at = {0, 1, 0}) {
        StaticBox("Ground", {0, -0.5f, 0}, {400, 1, 400});
        car = BodyBox("Car", at, {2, 0.5f, 4}, 1000);
        const char* names[] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
        Vector3 spots[] = {{-0.8f, -0.25f, 1.5f}, {0.8f, -0.25f, 1.5f}, {-0.8f, -0.25f, -1.5f}, {0.8f, -0.25f, -1.5f}};
        for (int i = 0; i < 4; ++i) {
            SceneObject* w = world->CreateObject(names[i], car);
            w->GetTransform().SetLocalPosition(spots[i]);
            wheels[i] = w->AddComponent<WheelCollider>();
        }
    }
    float Speed() { return Vector3::Dot(Body(car).Velocity(), car->GetTransform().Forward()); }

    SceneObject* car = nullptr;
    WheelCollider* wheels[4] = {};
};

TEST_F(WheelTest, CarRestsOnItsSuspensionAtTheTargetPosition) {
    BuildCar();
    Steps(250);
    // Rest: each wheel carries a quarter of the weight at half travel (0.1 m up from full
    // extension), so the wheel centres sit at the radius (0.35), full extension 0.1 lower, and the
    // body centre 0.25 above that: 0.5 m.
    EXPECT_NEAR(car->GetTransform().Position().y, 0.5f, 0.01f);
    EXPECT_LT(Body(car).Velocity().Magnitude(), 0.01f);
    for (WheelCollider* w : wheels) {
        ASSERT_TRUE(w->IsGrounded());
        EXPECT_NEAR(w->Compression(), 0.5f, 0.02f);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.force, 1000 * 9.81f / 4, 30);
        EXPECT_NEAR(hit.point.y, 0, 1e-3);
        EXPECT_NEAR(hit.normal.y, 1, 1e-3);
        EXPECT_EQ(hit.collider->Owner().name, "Ground");
        Vector3 p;
        Quaternion q;
        w->GetWorldPose(p, q);
        EXPECT_NEAR(p.y, 0.35f, 0.01f);
    }
}

TEST_F(WheelTest, MotorDrivesBrakesStopAndSteeringTurnsRight) {
    BuildCar();
    Steps(50);
    for (int i = 0; i < 150; ++i) {  // 3 s at 300 N·m on each rear wheel
        wheels[2]->motorTorque = wheels[3]->motorTorque = 300;
        Steps(1);
    }
    float v = Speed();
    EXPECT_GT(v, 3.5f);  // about (600 / 0.35 N) / 1000 kg over 3 s, less rolling losses
    EXPECT_LT(v, 5.5f);
    EXPECT_NEAR(wheels[0]->Rpm(), v / 0.35f * 60 / (2 * kPi), 5);
    EXPECT_GT(car->GetTransform().Position().z, 4);
    EXPECT_NEAR(car->GetTransform().Position().x, 0, 0.05f);

    // Steering right while driving turns the heading toward +X.
    for (int i = 0; i < 100; ++i) {
        wheels[0]->steerAngle = wheels[1]->steerAngle = 20;
        Steps(1);
    }
    float yaw = car->GetTransform().EulerAngles().y;
    EXPECT_GT(yaw, 10);
    EXPECT_LT(yaw, 180);
    EXPECT_GT(car->GetTransform().Position().x, 0.5f);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    Vector3 p;
    Quaternion q;
    wheels[0]->GetWorldPose(p, q);
    // The visual's axle turns with the steer (its spin leaves the axle alone).
    EXPECT_NEAR(Vector3::SignedAngle(car->GetTransform().Right(), q * Vector3::Right(), car->GetTransform().Up()), 20,
                0.5f);

    // Brakes bring it to a stop and hold it there.
    for (WheelCollider* w : wheels) {
        w->motorTorque = 0;
        w->steerAngle = 0;
        w->brakeTorque = 3000;
    }
    Steps(200);
    EXPECT_LT(Body(car).Velocity().Magnitude(), 0.05f);
    EXPECT_TRUE(car->GetTransform().Position().IsFinite());
}

TEST_F(WheelTest, ResetsAndDropsNeverExplodeTheSprings) {
    BuildCar({0, 3, 0});
    for (int i = 0; i < 400; ++i) {
        // Every 40 steps the game resets the car: sometimes into the ground, sometimes high.
        if (i % 40 == 0) {
            car->GetTransform().SetPositionAndRotation({0, (i / 40) % 2 ? 0.1f : 2.0f, 0},
                                                      Quaternion::Euler(0, i * 3.0f, 0));
            Body(car).SetVelocity({});
        }
        for (WheelCollider* w : wheels) w->motorTorque = (i % 80) < 40 ? 500 : -500;
        Steps(1);
        ASSERT_TRUE(car->GetTransform().Position().IsFinite()) << "step " << i;
        ASSERT_LT(Body(car).Velocity().Magnitude(), 30) << "step " << i;
        for (WheelCollider* w : wheels) ASSERT_TRUE(std::isfinite(w->Rpm()));
    }
}

TEST_F(WheelTest, AWheelWithoutABodyIsHarmless) {
    StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    SceneObject* loose = world->CreateObject("Loose");
    loose->GetTransform().SetPosition({0, 0.4f, 0});
    auto* w = loose->AddComponent<WheelCollider>();
    Steps(5);
    EXPECT_FALSE(w->IsGrounded());
    Vector3 p;
    Quaternion q;
    w->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, 0.4f, 1e-4);
}

}  // namespace
}  // namespace kora::test
