/*
 * Registers the marker component, which has no fields to visit.
 */
#include "frontend/Kora_CanvasElements.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_CanvasElements);

}  // namespace kora
