/*
 * Holds a wheel's settings and the results of its last physics step, and computes no suspension or
 * tyre force itself. Enabling hands the wheel to the scene, the accessors turn `state` into ground
 * hits and poses, and disabling takes the wheel out and clears that state.
 */
#include "platform/physics/WheelCollider.h"

#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsScene.h"

namespace kora {

KORA_REGISTER_COMPONENT(WheelCollider);

void WheelCollider::Fields(FieldVisitor& f, WheelCollider& w) {
    f("radius", w.radius);
    f("suspensionDistance", w.suspensionDistance);
    f("center", w.center);
    f("wheelMass", w.wheelMass);
    f("spring", w.spring);
    f("damper", w.damper);
    f("targetPosition", w.targetPosition);
    f("forwardStiffness", w.forwardStiffness);
    f("sidewaysStiffness", w.sidewaysStiffness);
}


bool WheelCollider::IsGrounded() const { return IsActiveAndEnabled() && state.grounded; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!IsGrounded()) return false;
    hit = state.hit;
    return true;
}

float WheelCollider::Rpm() const { return state.rpm; }
float WheelCollider::Compression() const { return state.compression; }

Vector3 WheelCollider::WorldCenter() const {
    const Transform& t = GetTransform();
    // A negative or non-finite travel counts as zero, which keeps the pose finite. With 0.2 m of
    // travel and compression 0.5 the wheel sits 0.1 m above `center`.
    float travel = std::isfinite(suspensionDistance) ? std::max(0.0f, suspensionDistance) : 0.0f;
    return t.TransformPoint(center) + t.Up() * (state.compression * travel);
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    position = WorldCenter();
    float steer = std::isfinite(steerAngle) ? steerAngle : 0.0f;
    // Read right to left: the wheel spins about its own axle, is then steered about the car's up
    // axis, and last takes the car's rotation. Swapping spin and steer would make the steering
    // axis roll with the wheel.
    rotation = GetTransform().Rotation() * Quaternion::AngleAxis(steer, Vector3::Up()) *
               Quaternion::AngleAxis(state.spinDegrees, Vector3::Right());
}

void WheelCollider::OnEnabled() {
    if (auto* s = PhysicsWorld::SceneOf(*this)) s->AddWheel(*this);
}

void WheelCollider::OnDisabled() {
    if (auto* s = PhysicsWorld::SceneOf(*this)) s->RemoveWheel(*this);
    // Cleared so that a wheel enabled again does not start with old spin or ground contact.
    // Steering and torques lie outside State and keep their values.
    state = {};
}

}  // namespace kora
