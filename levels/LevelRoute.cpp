/*
 * Registers the route component and exposes its points and speeds as named fields.
 */
#include "levels/LevelRoute.h"

#include "platform/core/ComponentRegistry.h"

namespace kora {

KORA_REGISTER_COMPONENT(LevelRoute);

void LevelRoute::Fields(FieldVisitor& f, LevelRoute& c) {
    f("points", c.points);
    f("speedsKmh", c.speedsKmh);
    f("defaultSpeedKmh", c.defaultSpeedKmh);
}

}  // namespace kora
