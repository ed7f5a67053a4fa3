/*
 * Reads one stored switch and clears flare flags on objects that already exist. The two removal
 * functions neither consult Enabled() nor set a flag back, so the decision to call them rests with
 * the caller, and lights added later keep their own flags.
 */
#include "gameplay/LensFlares.h"

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/storage/StoredSettings.h"
#include "platform/vehicle/VehicleLight.h"

namespace kora::LensFlares {

bool Enabled() { return StoredSettings::Current().GetInt("LensFlares", 1) != 0; }

void RemoveFromScene(World& world) {
    for (Light* light : world.FindComponents<Light>(true)) light->flare = false;
    for (VehicleLight* light : world.FindComponents<VehicleLight>(true)) light->flareEnabled = false;
    for (Camera* camera : world.FindComponents<Camera>(true)) camera->flareLayerEnabled = false;
}

void RemoveFromCarLights(SceneObject& car) {
    for (VehicleLight* light : car.GetComponentsInChildren<VehicleLight>(true)) light->flareEnabled = false;
}

}  // namespace kora::LensFlares
