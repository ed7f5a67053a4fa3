#include "tests/gameplay/TestComponents.h"

#include "platform/core/ComponentRegistry.h"

namespace kora::test {

KORA_REGISTER_COMPONENT(MessageCounter);

MessageCounter::MessageCounter() {
    for (const char* name : {"EnableController", "DisableController", "EnableEngine", "DisableEngine", "EnableLights"})
        ListenMessage(name, [this, n = std::string(name)] { ++received[n]; });
}

}  // namespace kora::test
