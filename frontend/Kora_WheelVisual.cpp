/*
 * Moves this object to the world pose of its wheel collider after the frame's updates; an unset
 * collider is looked for on the parent at creation.
 */
#include "frontend/Kora_WheelVisual.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/WheelCollider.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_WheelVisual);

void Kora_WheelVisual::Fields(FieldVisitor& f, Kora_WheelVisual& c) { f("wheel", c.wheel); }

void Kora_WheelVisual::OnCreated() {
    if (!wheel)
        if (SceneObject* parent = Owner().Parent()) wheel = parent->GetComponent<WheelCollider>();
}

void Kora_WheelVisual::OnAfterFrame() {
    const WheelCollider* w = wheel.Get();
    // With the collider missing or disabled, the object keeps its last pose.
    if (!w || !w->IsActiveAndEnabled()) return;
    Vector3 position;
    Quaternion rotation;
    w->GetWorldPose(position, rotation);
    GetTransform().SetPositionAndRotation(position, rotation);
}

}  // namespace kora
