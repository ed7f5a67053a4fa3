/*
 * Polls the keyboard each frame and turns key presses into GameManager button calls, with
 * GameManager's own state deciding which call a key makes.
 */
#include "levels/LevelKeys.h"

#include <string>
#include <vector>

#include "levels/GameManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(LevelKeys);

namespace {
bool Up(const Handle<SceneObject>& o) { return o && o->ActiveInHierarchy(); }
}  // namespace

bool LevelKeys::PausePressed() const {
    static const std::vector<std::string> defaults = {"Escape", "P"};
    const auto& bindings = GetWorld().settings.inputBindings;
    auto it = bindings.find("Pause");
    // A "Pause" binding replaces both defaults, even when its list is empty. Entries starting with
    // "axis:" are passed over, as only key names go to GetKeyDown.
    for (const std::string& key : it == bindings.end() ? defaults : it->second)
        if (key.rfind("axis:", 0) != 0 && GetWorld().input.GetKeyDown(key)) return true;
    return false;
}

void LevelKeys::OnFrame() {
    GameManager* m = GameManager::instance.Get();
    if (!m) return;
    // Once a loading routine runs, the scene is on its way out: no key starts a second one.
    if (Up(m->loadingPanel)) return;
    const Input& input = GetWorld().input;
    if (PausePressed()) {
        if (m->isGamePaused)
            m->ResumeButton();
        else
            m->PauseButton();
    }
    if (input.GetKeyDown("R")) m->ResetCarButton();
    // The completion panel is tested first, so it wins if both end panels are up; with neither up,
    // Return does nothing.
    if (input.GetKeyDown("Return")) {
        if (Up(m->levelCompletePanel))
            m->NextButton();
        else if (Up(m->levelFailedPanel))
            m->RestartButton();
    }
}

}  // namespace kora
