/*
 * Adds a yaw step each frame, unscaled by frame time: speed 2 gives 120 degrees a second at 60
 * frames.
 */
#include "gadgets/StarRoate.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Transform.h"

namespace kora {

KORA_REGISTER_COMPONENT(StarRoate);

void StarRoate::OnFrame() {
    GetTransform().Rotate({0, static_cast<float>(speed), 0}, true);
}

}  // namespace kora
