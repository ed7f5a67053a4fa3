#include "frontend/Kora_CanvasElements.h"

#include "platform/core/ComponentRegistry.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_CanvasElements);

}  // namespace kora
