/*
 * On creation, goes through the vehicle controllers beneath its object, clears each car's tag,
 * hands the car to MakeShowroomCar and disables its player handlers.
 */
#include "frontend/ShowroomPieces.h"

#include "frontend/ShowroomCar.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

KORA_REGISTER_COMPONENT(ShowroomPieces);

void ShowroomPieces::OnCreated() {
    for (VehicleController* car : Owner().GetComponentsInChildren<VehicleController>(true)) {
        SceneObject& object = car->Owner();
        object.tag = "Untagged";
        MakeShowroomCar(object);
        // MakeShowroomCar does not touch these handlers, so they are disabled here.
        for (Kora_PlayerHandler* player : object.GetComponentsInChildren<Kora_PlayerHandler>(true))
            player->SetEnabled(false);
    }
}

}  // namespace kora
