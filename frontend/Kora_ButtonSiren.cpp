/*
 * Passes a button press on to the player's car as a message.
 */
#include "frontend/Kora_ButtonSiren.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_ButtonSiren);
KORA_UI_ACTION(Kora_ButtonSiren, Horn);

void Kora_ButtonSiren::Horn() {
    // The search is repeated at a press only while the handle is empty.
    if (!playerCar) playerCar = GetWorld().FindWithTag("Player");
    if (SceneObject* car = playerCar.Get()) car->SendMessage("Horn");
}

}  // namespace kora
