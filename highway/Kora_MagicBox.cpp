/*
 * Registers a component whose whole definition sits inline in its header.
 */
#include "highway/Kora_MagicBox.h"

#include "platform/core/ComponentRegistry.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_MagicBox);

}  // namespace kora
