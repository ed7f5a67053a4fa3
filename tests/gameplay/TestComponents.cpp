/*
 * Defines the test components: one listens for five vehicle messages and tallies each by name, the
 * other exposes its fields by name.
 */
#include "tests/gameplay/TestComponents.h"

#include "platform/core/ComponentRegistry.h"

namespace kora::test {

KORA_REGISTER_COMPONENT(MessageCounter);

MessageCounter::MessageCounter() {
    // Each handler holds its own string copy as the key it increments in received.
    for (const char* name : {"EnableController", "DisableController", "EnableEngine", "DisableEngine", "EnableLights"})
        ListenMessage(name, [this, n = std::string(name)] { ++received[n]; });
}

}  // namespace kora::test

#include "platform/core/SceneObject.h"

namespace kora::test {

KORA_REGISTER_COMPONENT(Kora_ArenaHandler);

void Kora_ArenaHandler::Fields(FieldVisitor& f, Kora_ArenaHandler& c) {
    f("playerVehicle", c.playerVehicle);
    f("aiCars", c.aiCars);
    f("diedAICars", c.diedAICars);
}

}  // namespace kora::test
