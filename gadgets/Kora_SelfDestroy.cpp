/*
 * Starts a routine that waits one game second and then hands the component's own object to the
 * world for destruction.
 */
#include "gadgets/Kora_SelfDestroy.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_SelfDestroy);

void Kora_SelfDestroy::OnStart() {
    StartRoutine("DestroyObject", DestroyObject());
}

Routine Kora_SelfDestroy::DestroyObject() {
    co_await WaitSeconds(1);
    GetWorld().Destroy(&Owner());
}

}  // namespace kora
