#pragma once
// `Levelselection`: the scene-per-level game's level selection (its one-scene twin is
// `LevelSelection` in LevelSelection.h; the names differ only in case, the files by more). Ten
// level buttons (child 0 of each is its lock icon; an open button also drops its own image), the
// chosen level stored under "Level", a lock dialog, and the `loading` object shown to start the
// level: LevelSceneLoader on that object stores the car and loads "Level" + the stored "Level".

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class Button;
class SceneObject;

class Levelselection : public Component {
public:
    std::vector<Handle<Button>> levelButton;  // element i is level i + 1
    Handle<SceneObject> loading;              // shown to start the chosen level
    int levelNum = 1;
    int unlockLevelNum = 0;
    Handle<SceneObject> lockDialog;
    Handle<SceneObject> LevelSelection;       // this panel
    Handle<SceneObject> MainMenu;             // where Back goes

    static void Fields(FieldVisitor& f, Levelselection& c);

    void OnEnabled() override;

    // --- button operations ---
    void LoadLevel(const std::string& levelName);  // chooses; starts nothing
    void selectlevel();
    void nextButtonFunction();
    void modeselction();
    void snow() { nextButtonFunction(); }
    void OkButtonClick();
    void BackButton();
    void unlocklevelbutton();
    void HandleLock() {}
    void playClickSound() {}

    bool IsLocked(int level) const { return level > unlockLevelNum; }
    // Back shows `loading` as its cover too; the loader must not start a level then.
    bool IsGoingBack() const { return IsRoutineRunning("Back"); }

private:
    void RefreshLockIcons();
    Routine BackRoutine();
};

}  // namespace kora
