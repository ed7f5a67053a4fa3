#include "levels/LevelSceneLoader.h"

#include <string>

#include "frontend/CarSelectionScript.h"
#include "frontend/LoadingDisplay.h"
#include "levels/LevelselectionScenes.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/storage/StoredSettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(LevelSceneLoader);

void LevelSceneLoader::Fields(FieldVisitor& f, LevelSceneLoader& c) {
    f("selection", c.selection);
    f("loadingBar", c.loadingBar);
    f("loadingPercentageText", c.loadingPercentageText);
}

void LevelSceneLoader::OnEnabled() { StartRoutine("Load", Load()); }

Routine LevelSceneLoader::Load() {
    // The selection shows this object before it starts its Back routine: look one frame later.
    co_await WaitFrame();
    if (Levelselection* s = selection.Get(); s && s->IsGoingBack()) co_return;
    StoredSettings& store = StoredSettings::Current();
    store.SetInt("Vehicle", CarSelectionScript::vehicleIndex);
    const std::string scene = "Level" + std::to_string(store.GetInt("Level", 0));
    co_await LoadingDisplay::LoadScene(GetWorld(), scene, loadingBar, loadingPercentageText);
    // Still here: the scene could not be loaded (logged); the selection stays usable.
    Owner().SetActive(false);
}

}  // namespace kora
