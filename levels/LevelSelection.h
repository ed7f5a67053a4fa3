#pragma once
// The one-scene level game's level selection: ten level buttons (child 0 of each is its lock icon),
// the chosen level stored under "level", a lock dialog for a level not unlocked yet, and the load
// of "GamePlay" behind the loading bar. Level n is locked while n > "UnlockedLevel"; level 1 is
// always open. Refreshed each time the panel is shown.
//
// Its twin for the scene-per-level game, whose class name differs only in case, lives in
// LevelselectionScenes.h so the two never share a file name on a case-blind file system.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class Button;
class SceneObject;
class Slider;
class Text;

class LevelSelection : public Component {
public:
    std::vector<Handle<Button>> levelButton;  // element i is level i + 1
    Handle<Slider> loadingbar;
    Handle<Text> loadingPercentageText;
    int levelNum = 1;                         // the level chosen
    int unlockLevelNum = 0;                   // levels unlocked, from "UnlockedLevel"
    Handle<SceneObject> lockLevelPanel;       // the lock dialog
    Handle<SceneObject> levelSelectionPanel;  // not used by the operations
    Handle<SceneObject> previousPanel;        // where Back goes
    Handle<SceneObject> loading;              // cover while a level loads or Back runs
    float timeToLoad = 0;                     // seconds of game time for the Back transition

    static void Fields(FieldVisitor& f, LevelSelection& c);

    void OnEnabled() override;

    // --- button operations ---
    void LoadLevel(const std::string& levelName);  // the button's level number, as text
    void Selectlevel();
    void NextButtonFunction();
    void OkButtonClick();
    void BackButton();
    void DoLoadingAnimation(Handle<SceneObject> target);
    void Unlocklevelbutton();
    void OpenURL(const std::string& url);

    bool IsLocked(int level) const { return level > unlockLevelNum; }

private:
    void RefreshLockIcons();
    Routine Play();
    Routine Transition(Handle<SceneObject> target);
};

// "3" -> 3. Empty, signed, non-numeric or trailing text, and numbers below 1, give 0 (no level).
int ParseLevelNumber(const std::string& text);

}  // namespace kora
