/*
 * Prepares a level scene on creation by storing the values other screens read, then activating one
 * car and deactivating the rest.
 */
#include "levels/LevelSceneSetup.h"

#include "cameras/SmoothFollow.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/StoredSettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(LevelSceneSetup);

void LevelSceneSetup::Fields(FieldVisitor& f, LevelSceneSetup& c) {
    f("cars", c.cars);
    f("menuReturnPanel", c.menuReturnPanel);
    f("levelNumber", c.levelNumber);
}

int LevelSceneSetup::CarIndex(int storedVehicle, int carCount) {
    // With 5 cars, a stored 4 gives 4, while 5 or -1 gives 0.
    return storedVehicle >= 0 && storedVehicle < carCount ? storedVehicle : 0;
}

void LevelSceneSetup::OnCreated() {
    StoredSettings& store = StoredSettings::Current();
    store.SetText("MenuReturnPanel", menuReturnPanel);
    if (levelNumber > 0) store.SetInt("Level", levelNumber);
    // Comes after the stores, so a scene without cars still records its panel and level.
    if (cars.empty()) return;
    const int chosen = CarIndex(store.GetInt(SmoothFollow::kVehicleKey, 0), static_cast<int>(cars.size()));
    for (size_t k = 0; k < cars.size(); ++k)
        if (SceneObject* car = cars[k].Get()) car->SetActive(static_cast<int>(k) == chosen);
}

}  // namespace kora
