#include "platform/vehicle/WheelVisual.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/WheelCollider.h"

namespace kora {

KORA_REGISTER_COMPONENT(WheelVisual);

void WheelVisual::Fields(FieldVisitor& f, WheelVisual& c) { f("wheel", c.wheel); }

void WheelVisual::OnCreated() {
    if (!wheel)
        if (SceneObject* parent = Owner().Parent()) wheel = parent->GetComponent<WheelCollider>();
}

void WheelVisual::OnAfterFrame() {
    // The model carries nothing but a mesh: when nothing draws (headless) it is left where it is.
    if (GetWorld().drawsNothing) return;
    const WheelCollider* w = wheel.Get();
    if (!w || !w->IsActiveAndEnabled()) return;
    Vector3 position;
    Quaternion rotation;
    w->GetWorldPose(position, rotation);
    GetTransform().SetPositionAndRotation(position, rotation);
}

}  // namespace kora
