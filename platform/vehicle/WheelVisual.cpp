#include "platform/vehicle/WheelVisual.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/WheelCollider.h"

namespace kora {

KORA_REGISTER_COMPONENT(WheelVisual);

void WheelVisual::Fields(FieldVisitor& f, WheelVisual& c) { f("wheel", c.wheel); }

void WheelVisual::OnCreated() {
    if (!wheel)
        if (SceneObject* parent = Owner().Parent()) wheel = parent->GetComponent<WheelCollider>();
}

void WheelVisual::OnAfterFrame() {
    const WheelCollider* w = wheel.Get();
    if (!w || !w->IsActiveAndEnabled()) return;
    Vector3 position;
    Quaternion rotation;
    w->GetWorldPose(position, rotation);
    GetTransform().SetPositionAndRotation(position, rotation);
}

}  // namespace kora
