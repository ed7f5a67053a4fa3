/*
 * Switches off whatever would move, drive or sound a car, working on the object it is given and on
 * the controls and sound sources beneath it.
 */
#include "frontend/ShowroomCar.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

void MakeShowroomCar(SceneObject& car) {
    // A car without a body or a controller simply skips that step.
    if (auto* body = car.GetComponent<RigidBody>()) body->SetKinematic(true);
    if (auto* controller = car.GetComponent<VehicleController>()) controller->SetCanControl(false);
    for (DrivingControls* controls : car.GetComponentsInChildren<DrivingControls>(true))
        controls->SetEnabled(false);
    for (AudioSource* source : car.GetComponentsInChildren<AudioSource>(true)) source->SetEnabled(false);
}

}  // namespace kora
