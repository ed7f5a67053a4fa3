/*
 * Registers the shared test components under their type names.
 */
#include "TestComponents.h"

namespace kora::test {
KORA_REGISTER_COMPONENT(Recorder);
KORA_REGISTER_COMPONENT(Everything);
}  // namespace kora::test
