/*
 * Registers the probe components so that scene records can name them.
 */
#include "TestComponents.h"

#include "platform/core/ComponentRegistry.h"

namespace kora::test {
KORA_REGISTER_COMPONENT(ProbeWidget);
KORA_REGISTER_COMPONENT(ProbeSlider);
KORA_REGISTER_COMPONENT(ProbeGuarded);
}  // namespace kora::test
