/*
 * Rebuilds the object's world rotation every frame from a fixed 90 degree pitch and the yaw of its
 * topmost ancestor.
 */
#include "gadgets/Kora_ProjectorRotation.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Transform.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_ProjectorRotation);

void Kora_ProjectorRotation::OnFrame() {
    Transform* root = &GetTransform();
    while (Transform* up = root->Parent()) root = up;
    GetTransform().SetEulerAngles({90, root->EulerAngles().y, 0});
}

}  // namespace kora
