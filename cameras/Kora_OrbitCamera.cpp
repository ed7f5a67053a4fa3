/*
 * Turns a camera around a target at a fixed distance, with no input from the player. The start
 * rotation gives the wanted angles, each after-frame pass moves the yaw on, and the smoothed
 * angles that trail behind place the camera.
 */
#include "cameras/Kora_OrbitCamera.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimeState.h"
#include "platform/core/Transform.h"
#include "platform/physics/RigidBody.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_OrbitCamera);

namespace {
// The clamp on t stops a long frame from overshooting: at a rate of 5, any step of 0.2 s or more
// lands exactly on b.
float Lerp(float a, float b, float t) { return a + (b - a) * Mathf::Clamp(t, 0.0f, 1.0f); }
}  // namespace

void Kora_OrbitCamera::Fields(FieldVisitor& f, Kora_OrbitCamera& c) {
    f("target", c.target);
    f("distance", c.distance);
    f("xSpeed", c.xSpeed);
    f("ySpeed", c.ySpeed);
    f("yMinLimit", c.yMinLimit);
    f("yMaxLimit", c.yMaxLimit);
}

float Kora_OrbitCamera::ClampAngle(float angle, float min, float max) {
    // Takes off one turn at most before limiting: -365 becomes -5, which limits of -20 and 80
    // leave alone.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return Mathf::Clamp(angle, min, max);
}

void Kora_OrbitCamera::OnStart() {
    const Vector3 angles = GetTransform().EulerAngles();
    x = angles.y;
    y = angles.x;
    // Added to the constraints already set, so physics does not turn the camera against the orbit.
    if (auto* body = GetComponent<RigidBody>()) body->constraints |= RigidBody::FreezeRotation;
}

void Kora_OrbitCamera::OnAfterFrame() {
    const Transform* around = target.Get();
    if (!around) return;
    const float dt = Time().deltaTime;
    // At 50 frames per second and xSpeed 5 this is 0.4 + 0.1 = 0.5 degrees a frame.
    x += dt * 20 + xSpeed * 0.02f;
    smoothX = Lerp(smoothX, x, dt * 5);
    smoothY = Lerp(smoothY, y, dt * 5);
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    const Quaternion rotation = Quaternion::Euler(smoothY, smoothX, 0);
    // Stepping back along the camera's own forward axis keeps the target in the centre of view, so
    // no separate look-at is needed.
    const Vector3 position = around->Position() + rotation * Vector3{0, 0, -distance};
    GetTransform().SetRotation(rotation);
    GetTransform().SetPosition(position);
}

}  // namespace kora
