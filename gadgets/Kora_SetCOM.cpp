/*
 * Converts the marker's world position into the object's local space once, at start, so moving the
 * marker later has no effect; without a body or marker it only logs.
 */
#include "gadgets/Kora_SetCOM.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_SetCOM);

void Kora_SetCOM::OnStart() {
    auto* body = GetComponent<RigidBody>();
    Transform* marker = COM.Get();
    if (!body || !marker) {
        Log("Kora_SetCOM on \"" + Owner().name + "\": needs a RigidBody on the object and COM set");
        return;
    }
    body->SetCenterOfMass(GetTransform().InverseTransformPoint(marker->Position()));
}

}  // namespace kora
