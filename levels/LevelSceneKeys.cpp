/*
 * Routes key presses to either the level HUD or the result screen, whichever the scene has.
 * OnStart looks up the result screen once, while the HUD is read afresh from its static instance
 * each frame. A HUD takes precedence, so the result keys are read only when there is none.
 */
#include "levels/LevelSceneKeys.h"

#include <string>
#include <vector>

#include "levels/FinalGameOver.h"
#include "levels/HudCameraScript.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/storage/StoredSettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(LevelSceneKeys);

namespace {
bool Up(const Handle<SceneObject>& o) { return o && o->ActiveInHierarchy(); }
}  // namespace

void LevelSceneKeys::Fields(FieldVisitor& f, LevelSceneKeys& c) { f("skipDialog", c.skipDialog); }

void LevelSceneKeys::OnStart() { result_ = GetWorld().FindComponent<FinalGameOver>(); }

bool LevelSceneKeys::PausePressed() const {
    static const std::vector<std::string> defaults = {"Escape", "P"};
    const auto& bindings = GetWorld().settings.inputBindings;
    auto it = bindings.find("Pause");
    for (const std::string& key : it == bindings.end() ? defaults : it->second)
        if (key.rfind("axis:", 0) != 0 && GetWorld().input.GetKeyDown(key)) return true;
    return false;
}

void LevelSceneKeys::OnFrame() {
    if (HudCameraScript* hud = HudCameraScript::instance.Get()) {
        if (!Up(hud->Loading)) LevelKeys();
    } else if (FinalGameOver* result = result_.Get()) {
        if (!Up(result->loading)) ResultKeys(*result);
    }
}

void LevelSceneKeys::LevelKeys() {
    // Dereferenced unchecked: OnFrame calls this only after finding the instance non-null.
    HudCameraScript& hud = *HudCameraScript::instance.Get();
    if (!PausePressed()) return;
    // The skip question is tested before the pause menu, so while it is up a press answers it and
    // does not reach resumeFunction.
    if (Up(skipDialog)) {
        skipDialog->SetActive(false);
        hud.skipLevelNoButton();
    } else if (Up(hud.pauseMenu)) {
        hud.resumeFunction();
    } else {
        hud.pauseFunction();
    }
}

void LevelSceneKeys::ResultKeys(FinalGameOver& result) {
    const Input& input = GetWorld().input;
    if (input.GetKeyDown("Return")) {
        // Next needs both its button up and a stored "Level" below kLastLevel; at kLastLevel
        // itself Return restarts, even with the button showing.
        if (Up(result.NextButtonSkip) &&
            StoredSettings::Current().GetInt("Level", 0) < FinalGameOver::kLastLevel)
            result.Next();
        else
            result.Restart();
    } else if (input.GetKeyDown("Escape")) {
        result.mainMenu();
    }
}

}  // namespace kora
