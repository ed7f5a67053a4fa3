/*
 * Settles the outcome of a played level from the stored settings and leads on to the next scene.
 * Creation reads the level number, then start credits the earning, updates the unlocked level and
 * picks a banner. The buttons afterwards show the loading cover and start a routine that loads the
 * scene. Restart goes by levelNo and Next by the stored "Level", so both must advance together.
 */
#include "levels/FinalGameOver.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(FinalGameOver);
KORA_UI_ACTION(FinalGameOver, Restart);
KORA_UI_ACTION(FinalGameOver, Next);
KORA_UI_ACTION(FinalGameOver, mainMenu);
KORA_UI_ACTION(FinalGameOver, playCrashSound);
KORA_UI_ACTION(FinalGameOver, playCompleteSound);
KORA_UI_ACTION(FinalGameOver, rateuslater);

namespace {
void Show(const Handle<SceneObject>& o) {
    if (SceneObject* object = o.Get()) object->SetActive(true);
}
}  // namespace

void FinalGameOver::Fields(FieldVisitor& f, FinalGameOver& c) {
    f("crash", c.crash);
    f("timeUp", c.timeUp);
    f("levelComplete", c.levelComplete);
    f("loading", c.loading);
    f("earningTxt", c.earningTxt);
    f("totalEarning", c.totalEarning);
    f("NextButtonSkip", c.NextButtonSkip);
    f("levelNo", c.levelNo);
}

void FinalGameOver::OnCreated() {
    const int level = StoredSettings::Current().GetInt("Level", 0);
    levelNo = level;
    // On level 10 there is nothing to go on to, so the button is hidden.
    if (level == kLastLevel)
        if (SceneObject* next = NextButtonSkip.Get()) next->SetActive(false);
    Log("Level number is going on " + std::to_string(levelNo));
}

void FinalGameOver::OnStart() {
    StoredSettings& store = StoredSettings::Current();
    // With 500 stored and an earning of 200, the balance becomes 700 while the label shows " $
    // 200". "Earning" itself is left as it is.
    totalEarning = store.GetInt("TotalEarning", 0) + store.GetInt("Earning", 0);
    store.SetInt("TotalEarning", totalEarning);

    if (SceneObject* label = earningTxt.Get())
        if (Text* text = label->GetComponentInChildren<Text>(/*includeInactive=*/true))
            text->text = " $ " + std::to_string(store.GetInt("Earning", 0));

    // A skipped level, or a result not listed here, shows no banner.
    const std::string result = store.GetText("GameOver");
    const int level = store.GetInt("Level", 0);
    if (result == "TimeUp") {
        Show(timeUp);
    } else if (result == "Crash") {
        Show(crash);
    } else if (result == "LevelComplete") {
        // Only the frontier level moves the unlock: with 5 stored, completing 5 makes it 6, while
        // replaying 3 changes nothing.
        if (store.GetInt("UnlockedLevel", 0) == level) store.SetInt("UnlockedLevel", level + 1);
        Show(levelComplete);
    } else if (result == "LevelSkipped") {
        if (level <= kLastSkipUnlockLevel) store.SetInt("UnlockedLevel", store.GetInt("UnlockedLevel", 0) + 1);
    }
}

void FinalGameOver::ShowLoading() { Show(loading); }

void FinalGameOver::Restart() {
    ShowLoading();
    StartRoutine(LoadLevel("Level" + std::to_string(levelNo)));
    GetWorld().time.timeScale = 1;
}

void FinalGameOver::Next() {
    StoredSettings& store = StoredSettings::Current();
    const int level = store.GetInt("Level", 0);
    // Level 9 still passes and leads to "Level10"; level 10 stops here, before the cover is shown
    // or anything is stored.
    if (level > kLastLevel - 1) return;  // no level after the last: the button does nothing
    ShowLoading();
    store.SetInt("Level", level + 1);
    ++levelNo;
    StartRoutine(LoadLevel("Level" + std::to_string(levelNo)));
}

void FinalGameOver::mainMenu() {
    ShowLoading();
    StartRoutine(LoadMenu());
}

// The name is taken by value because the routine outlives the caller's temporary string. The cover
// is shown again on each frame until the load is done; a null load ends the routine at once.
Routine FinalGameOver::LoadLevel(std::string scene) {
    auto load = GetWorld().LoadSceneAsync(scene);
    while (load && !load->isDone) {
        ShowLoading();
        co_await WaitFrame();
    }
}

Routine FinalGameOver::LoadMenu() {
    // The wait comes before the load begins, so the cover stays up for at least that long.
    co_await WaitSeconds(kMenuWaitSeconds);
    GetWorld().LoadSceneAsync("MainMenu");
}

}  // namespace kora
