/*
 * Seats a visible skid on the ground under a wheel collider and keeps the vehicle's wheels braked.
 * The wheels are gathered once at start; each frame then places the skid from a ray cast and sets
 * the brake torque again.
 */
#include "gadgets/Kora_ChopperSledge.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/WheelCollider.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_ChopperSledge);

namespace {
constexpr float kHoldingBrakeTorque = 100;  // N·m, enough to keep a toy from rolling
}  // namespace

void Kora_ChopperSledge::OnStart() {
    allColliders.clear();
    for (WheelCollider* wheel : Owner().GetComponentsInChildren<WheelCollider>(true)) allColliders.emplace_back(wheel);
}

void Kora_ChopperSledge::OnFrame() {
    SledgeAlign();
    Brake();
}

void Kora_ChopperSledge::SledgeAlign() {
    WheelCollider* wheel = col.Get();
    Transform* skid = sledge.Get();
    if (!wheel || !skid) return;
    // A vehicle scaled up along Y has a longer suspension and a bigger wheel, in proportion.
    const float s = GetTransform().LocalScale().y;
    const Transform& wheelFrame = wheel->Owner().GetTransform();
    const Vector3 centre = wheelFrame.TransformPoint(wheel->center);
    const Vector3 up = wheelFrame.Up();
    RaycastHit hit;
    // The ray ends where the extended wheel's rim would be, so both branches agree at the limit.
    // With suspension 0.2, radius 0.3 and scale 2 the ray is 1.0 long; a hit at its end, raised by
    // 0.6, puts the skid 0.4 below the centre, just as the miss does.
    if (Physics::Raycast(centre, -up, hit, (wheel->suspensionDistance + wheel->radius) * s))
        skid->SetPosition(hit.point + up * (wheel->radius * s));
    else
        skid->SetPosition(centre - up * (wheel->suspensionDistance * s));
}

void Kora_ChopperSledge::Brake() {
    for (Handle<WheelCollider>& wheel : allColliders)
        if (WheelCollider* w = wheel.Get()) w->brakeTorque = kHoldingBrakeTorque;
}

}  // namespace kora
