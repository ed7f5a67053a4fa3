/*
 * Runs a level selection panel around two numbers: the chosen level and the highest open one.
 * Enabling the panel loads the stored progress and resets the choice; LoadLevel then records a
 * choice, and selectlevel or nextButtonFunction raises the lock dialog or shows the loading
 * object, depending on IsLocked. Going back uses a timed routine that borrows the same loading
 * object as a cover.
 */
#include "levels/LevelselectionScenes.h"

#include <climits>

#include "levels/LevelSelection.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Levelselection);
KORA_UI_ACTION(Levelselection, LoadLevel);
KORA_UI_ACTION(Levelselection, selectlevel);
KORA_UI_ACTION(Levelselection, nextButtonFunction);
KORA_UI_ACTION(Levelselection, modeselction);
KORA_UI_ACTION(Levelselection, snow);
KORA_UI_ACTION(Levelselection, OkButtonClick);
KORA_UI_ACTION(Levelselection, BackButton);
KORA_UI_ACTION(Levelselection, unlocklevelbutton);
KORA_UI_ACTION(Levelselection, HandleLock);
KORA_UI_ACTION(Levelselection, playClickSound);

namespace {
void SetShown(const Handle<SceneObject>& o, bool shown) {
    if (SceneObject* obj = o.Get()) obj->SetActive(shown);
}
}  // namespace

void Levelselection::Fields(FieldVisitor& f, Levelselection& c) {
    f("levelButton", c.levelButton);
    f("loading", c.loading);
    f("levelNum", c.levelNum);
    f("unlockLevelNum", c.unlockLevelNum);
    f("lockDialog", c.lockDialog);
    f("LevelSelection", c.LevelSelection);
    f("MainMenu", c.MainMenu);
}

void Levelselection::OnEnabled() {
    StoredSettings& store = StoredSettings::Current();
    // A missing or zero entry becomes 1, so level 1 is open on a fresh store.
    if (store.GetInt("UnlockedLevel", 0) == 0) store.SetInt("UnlockedLevel", 1);
    unlockLevelNum = store.GetInt("UnlockedLevel", 0);
    levelNum = 1;
    RefreshLockIcons();
}

void Levelselection::RefreshLockIcons() {
    // A negative count is cut to 0 here, because converting it to size_t would give a huge number
    // and open every button.
    const size_t open = unlockLevelNum > 0 ? static_cast<size_t>(unlockLevelNum) : 0;
    // With 3 levels open, elements 0 to 2 lose their locks. The count may exceed the number of
    // buttons, hence both bounds. Locks are only removed here, never put back.
    for (size_t i = 0; i < levelButton.size() && i < open; ++i) {
        Button* b = levelButton[i].Get();
        if (!b) continue;
        if (SceneObject* lock = b->Owner().Child(0)) lock->SetActive(false);
        if (Image* image = b->Owner().GetComponent<Image>()) image->SetEnabled(false);
    }
}

void Levelselection::LoadLevel(const std::string& levelName) {
    const int level = ParseLevelNumber(levelName);
    // Zero stands for text that is no level number; the earlier choice and the stored one both
    // stay as they were.
    if (level == 0) {
        Log("Levelselection: \"" + levelName + "\" is not a level number; nothing is chosen");
        return;
    }
    levelNum = level;
    Log("Current Level Number" + std::to_string(levelNum));
    StoredSettings::Current().SetInt("Level", levelNum);
    // The choice is already stored at this point, locked or not. With unlockLevelNum at 3, level 3
    // passes and level 4 raises the dialog.
    if (IsLocked(levelNum)) {
        SetShown(loading, false);
        SetShown(lockDialog, true);
    } else {
        SetShown(lockDialog, false);
    }
}

void Levelselection::selectlevel() {
    StoredSettings::Current().SetInt("Level", levelNum);
    if (IsLocked(levelNum)) {
        Log(std::to_string(levelNum));
        SetShown(lockDialog, true);
    } else {
        SetShown(lockDialog, false);
    }
    // Called for locked levels too: it tests the lock again and then shows the dialog instead of
    // loading.
    nextButtonFunction();
}

void Levelselection::nextButtonFunction() {
    if (IsLocked(levelNum))
        SetShown(lockDialog, true);
    else
        SetShown(loading, true);
}

void Levelselection::modeselction() {
    // Modes 1 and 2 both end in nextButtonFunction, since snow forwards to it; a missing or
    // different value does nothing.
    switch (StoredSettings::Current().GetInt("Selectedmode", 0)) {
        case 2:
            nextButtonFunction();
            break;
        case 1:
            snow();
            break;
        default:
            break;
    }
}

void Levelselection::OkButtonClick() { SetShown(lockDialog, false); }

void Levelselection::BackButton() {
    // A second press during the wait is ignored, so the routine is not started twice.
    if (IsRoutineRunning("Back")) return;
    SetShown(loading, true);
    StartRoutine("Back", BackRoutine());
}

void Levelselection::unlocklevelbutton() {
    StoredSettings& store = StoredSettings::Current();
    const int unlocked = store.GetInt("UnlockedLevel", 0);
    // The count stays at INT_MAX once there, as adding 1 would overflow a signed int.
    store.SetInt("UnlockedLevel", unlocked == INT_MAX ? unlocked : unlocked + 1);
    unlockLevelNum = store.GetInt("UnlockedLevel", 0);
    RefreshLockIcons();
}

Routine Levelselection::BackRoutine() {
    co_await WaitSeconds(1);
    // The menu appears while the cover is still up, so the switch between panels stays hidden.
    SetShown(MainMenu, true);
    SetShown(loading, false);
    SetShown(LevelSelection, false);  // last: it may be this panel, whose hiding ends the routine
}

}  // namespace kora
