/*
 * Takes a level choice from the panel's buttons to a scene load. LoadLevel and Selectlevel store
 * the choice under "level" and hand over to NextButtonFunction, which either raises the lock
 * dialog or starts the Play routine. BackButton runs Transition instead, which fills the same bar
 * and then swaps panels. Locks are judged against unlockLevelNum, a copy of the stored
 * "UnlockedLevel" that OnEnabled and Unlocklevelbutton renew.
 */
#include "levels/LevelSelection.h"

#include <charconv>
#include <climits>

#include "frontend/AudioScript.h"
#include "frontend/LoadingDisplay.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/AddressOpener.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiActions.h"
#include "services/AdsPluginScript.h"

namespace kora {

KORA_REGISTER_COMPONENT(LevelSelection);
KORA_UI_ACTION(LevelSelection, LoadLevel);
KORA_UI_ACTION(LevelSelection, Selectlevel);
KORA_UI_ACTION(LevelSelection, NextButtonFunction);
KORA_UI_ACTION(LevelSelection, OkButtonClick);
KORA_UI_ACTION(LevelSelection, BackButton);
KORA_UI_ACTION(LevelSelection, Unlocklevelbutton);
KORA_UI_ACTION(LevelSelection, OpenURL);

namespace {
void SetShown(const Handle<SceneObject>& o, bool shown) {
    if (SceneObject* obj = o.Get()) obj->SetActive(shown);
}

void Click() {
    if (AudioScript* audio = AudioScript::instance.Get()) audio->PlayClickSound();
}
}  // namespace

int ParseLevelNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is not part of a number, so "3a" yields 3 but
    // leaves ptr short of the end and gives 0. A number too large for int sets ec and gives 0 too.
    if (ec != std::errc() || ptr != end || text.empty() || text[0] == '-' || value < 1) return 0;
    return value;
}

void LevelSelection::Fields(FieldVisitor& f, LevelSelection& c) {
    f("levelButton", c.levelButton);
    f("loadingbar", c.loadingbar);
    f("loadingPercentageText", c.loadingPercentageText);
    f("levelNum", c.levelNum);
    f("unlockLevelNum", c.unlockLevelNum);
    f("lockLevelPanel", c.lockLevelPanel);
    f("levelSelectionPanel", c.levelSelectionPanel);
    f("previousPanel", c.previousPanel);
    f("loading", c.loading);
    f("timeToLoad", c.timeToLoad);
}

void LevelSelection::OnEnabled() {
    StoredSettings& store = StoredSettings::Current();
    // A missing key and a stored 0 both read as 0 here, and both become 1 so that the first level
    // is open.
    if (store.GetInt("UnlockedLevel", 0) == 0) store.SetInt("UnlockedLevel", 1);
    unlockLevelNum = store.GetInt("UnlockedLevel", 0);
    levelNum = 1;
    RefreshLockIcons();
}

void LevelSelection::RefreshLockIcons() {
    // A negative count is turned into 0 before the cast, which would otherwise make it a huge
    // size_t and clear every lock. With 3 unlocked, the icons of buttons 0, 1 and 2 are hidden.
    const size_t open = unlockLevelNum > 0 ? static_cast<size_t>(unlockLevelNum) : 0;
    for (size_t i = 0; i < levelButton.size() && i < open; ++i)
        if (Button* b = levelButton[i].Get())
            if (SceneObject* lock = b->Owner().Child(0)) lock->SetActive(false);
}

void LevelSelection::LoadLevel(const std::string& levelName) {
    const int level = ParseLevelNumber(levelName);
    if (level == 0) {
        Log("LevelSelection: \"" + levelName + "\" is not a level number; nothing is chosen");
        return;
    }
    levelNum = level;
    StoredSettings::Current().SetInt("level", levelNum);
    // Also closes a dialog left from an earlier choice. With 3 levels unlocked, "4" is stored and
    // opens the dialog, and NextButtonFunction then stops at its own lock test; "3" closes it and
    // goes on to load.
    SetShown(lockLevelPanel, IsLocked(levelNum));
    NextButtonFunction();
}

void LevelSelection::Selectlevel() {
    StoredSettings::Current().SetInt("level", levelNum);
    SetShown(lockLevelPanel, IsLocked(levelNum));
    NextButtonFunction();
}

void LevelSelection::NextButtonFunction() {
    Click();
    if (IsLocked(levelNum)) {
        SetShown(lockLevelPanel, true);
        return;
    }
    if (IsRoutineRunning("Play")) return;  // one load at a time
    SetShown(loading, true);
    StartRoutine("Play", Play());
}

void LevelSelection::OkButtonClick() {
    Click();
    SetShown(lockLevelPanel, false);
}

void LevelSelection::BackButton() {
    if (AdsPluginScript* ads = AdsPluginScript::Instance()) ads->ShowInterstitial();
    Click();
    // Play and Transition share the cover and the bar, so Back starts nothing while either runs.
    if (IsRoutineRunning("Play") || IsRoutineRunning("Transition")) return;
    SetShown(loading, true);
    StartRoutine("Transition", Transition(previousPanel));
}

// Runs the same transition as BackButton towards a panel the caller picks, without raising the
// cover itself.
void LevelSelection::DoLoadingAnimation(Handle<SceneObject> target) {
    StartRoutine("Transition", Transition(target));
}

void LevelSelection::Unlocklevelbutton() {
    Click();
    StoredSettings& store = StoredSettings::Current();
    const int unlocked = store.GetInt("UnlockedLevel", 0);
    // Stays at INT_MAX once there, because adding 1 would overflow a signed int, which is
    // undefined behaviour.
    store.SetInt("UnlockedLevel", unlocked == INT_MAX ? unlocked : unlocked + 1);
    unlockLevelNum = store.GetInt("UnlockedLevel", 0);
}

void LevelSelection::OpenURL(const std::string& url) {
    Click();
    AddressOpener::Open(url);
}

Routine LevelSelection::Play() {
    co_await LoadingDisplay::LoadScene(GetWorld(), "GamePlay", loadingbar, loadingPercentageText);
    SetShown(loading, false);  // still here: the load failed (logged) and the panel stays usable
}

Routine LevelSelection::Transition(Handle<SceneObject> target) {
    co_await LoadingDisplay::FillBar(loadingbar, loadingPercentageText, timeToLoad);
    // The target is shown before the cover is lowered, so the panel is already in place when the
    // cover goes. This object is switched off last, after its routine has no more work to do.
    SetShown(target, true);
    SetShown(loading, false);
    Owner().SetActive(false);
}

}  // namespace kora
