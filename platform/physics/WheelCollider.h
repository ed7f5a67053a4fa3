#pragma once
// A wheel: a ray-cast suspension with tyre friction, driving the RigidBody of its car (the nearest
// enabled one on this object or a parent). Each step a ray goes down the wheel's local -Y from the
// top of travel (center + up * suspensionDistance) for suspensionDistance + radius, against the
// layers the car's layer collides with. The spring carries the car's share of weight (mass / wheel
// count) at targetPosition, so a car at rest sits with its wheels there; spring and damper act
// about that point. Grip is friction coefficient 1 times the stiffness, as a friction ellipse that
// keeps some side grip under wheelspin. With no motor and no brake a little rolling resistance
// (1.5 % of the load) slows the car. Cars with wheels never sleep.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace kora {

class Collider;

struct WheelHit {
    Vector3 point;          // contact point, world
    Vector3 normal;         // ground normal
    float force = 0;        // suspension force, N
    float forwardSlip = 0;  // (wheel surface speed - ground speed) / max(|ground speed|, 1 m/s)
    float sidewaysSlip = 0; // sideways speed / max(|forward speed|, 1 m/s), positive sliding right
    Collider* collider = nullptr;
};

class WheelCollider final : public Component {
public:
    // Designer-set.
    float radius = 0.35f;              // m
    float suspensionDistance = 0.2f;   // m of travel
    Vector3 center;                    // local offset of the wheel centre at full extension
    float wheelMass = 20;              // kg
    float spring = 35000;              // N/m
    float damper = 4500;               // N·s/m
    float targetPosition = 0.5f;       // rest point of the suspension, 0..1 of its travel
    float forwardStiffness = 1;        // tyre grip multipliers
    float sidewaysStiffness = 1;

    // Set by the vehicle every step.
    float steerAngle = 0;   // degrees, positive turns right
    float motorTorque = 0;  // N·m, positive drives forward
    float brakeTorque = 0;  // N·m, >= 0

    static void Fields(FieldVisitor& f, WheelCollider& w);

    bool IsGrounded() const;
    bool GetGroundHit(WheelHit& hit) const;
    float Rpm() const;
    float Compression() const;  // 0 fully extended .. 1 fully compressed
    // Where the wheel's visual should be this frame.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    Vector3 WorldCenter() const;

    void OnEnabled() override;
    void OnDisabled() override;

    // Engine side (PhysicsWorld) state, written every physics step.
    struct State {
        bool grounded = false;
        WheelHit hit;
        float compression = 0;
        float rpm = 0;
        float spinDegrees = 0;
        float angularVelocity = 0;  // rad/s, positive rolling forward
        float spinExcess = 0;       // rad/s of wheelspin above rolling speed
    } state;
};

}  // namespace kora
