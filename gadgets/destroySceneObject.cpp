/*
 * Schedules one delayed call at start, which destroys the component's own object after
 * `timeToDestroy`.
 */
#include "gadgets/destroySceneObject.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(destroySceneObject);

void destroySceneObject::OnStart() {
    Invoke("Destroy", timeToDestroy, [this] { GetWorld().Destroy(&Owner()); });
}

}  // namespace kora
