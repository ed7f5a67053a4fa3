/*
 * Registers the chase camera settings component with the component registry.
 */
#include "cameras/Kora_VehicleCameraConfig.h"

#include "platform/core/ComponentRegistry.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_VehicleCameraConfig);

}  // namespace kora
