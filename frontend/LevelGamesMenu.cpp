/*
 * Switches between the hub menu and the level games' panels. Open and BackToHub are opposite
 * moves, and both first hide every listed panel so that two are not up together. OnStart may call
 * Open from a stored panel name, while OnFrame derives the balance display from which panels are
 * visible, so no separate open or closed state has to be kept.
 */
#include "frontend/LevelGamesMenu.h"

#include "frontend/Kora_MenuHandlerMainMenu.h"
#include "frontend/VehicleSelection.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(LevelGamesMenu);
KORA_UI_ACTION(LevelGamesMenu, OpenOneScene);
KORA_UI_ACTION(LevelGamesMenu, OpenPerLevel);
KORA_UI_ACTION(LevelGamesMenu, BackToHub);
KORA_UI_ACTION(LevelGamesMenu, Back);

namespace {
constexpr const char* kReturnKey = "MenuReturnPanel";

// Looks at the whole hierarchy: an active object under a hidden parent is not shown, nor is an
// empty handle.
bool Shown(const Handle<SceneObject>& o) {
    const SceneObject* obj = o.Get();
    return obj && obj->ActiveInHierarchy();
}
}  // namespace

void LevelGamesMenu::Fields(FieldVisitor& f, LevelGamesMenu& c) {
    f("oneScenePanel", c.oneScenePanel);
    f("perLevelPanel", c.perLevelPanel);
    f("panels", c.panels);
    f("displays", c.displays);
    f("hubBalance", c.hubBalance);
    f("balanceTexts", c.balanceTexts);
    f("escapeButtons", c.escapeButtons);
    f("covers", c.covers);
}

void LevelGamesMenu::OnStart() {
    StoredSettings& store = StoredSettings::Current();
    const std::string back = store.GetText(kReturnKey);
    if (back.empty()) return;
    if (back == "LevelsOneScene")
        Open(oneScenePanel);
    else if (back == "LevelsPerLevel")
        Open(perLevelPanel);
    else
        Log("LevelGamesMenu: \"MenuReturnPanel\" names no level game (\"" + back + "\"); the menu opens as usual");
    // Cleared after an unknown name too, so a bad value is logged once and not at every start.
    store.SetText(kReturnKey, "");
}

void LevelGamesMenu::OnFrame() {
    const bool levels = AnyPanelShown();
    // Equal values mean the hub balance is in the wrong state, so SetActive runs only on a change.
    if (SceneObject* hub = hubBalance.Get(); hub && hub->ActiveSelf() == levels) hub->SetActive(!levels);
    const std::string balance = VehicleSelection::CoinsShown();
    if (balance == shownBalance_) return;
    shownBalance_ = balance;
    for (const Handle<Text>& t : balanceTexts)
        if (Text* text = t.Get()) text->text = balance;
}

bool LevelGamesMenu::AnyPanelShown() const {
    // Only objects in this list count: a panel missing from it would open with the hub balance
    // still visible, and BackToHub would not close it.
    for (const Handle<SceneObject>& p : panels)
        if (Shown(p)) return true;
    return false;
}

void LevelGamesMenu::OpenOneScene() { Open(oneScenePanel); }
void LevelGamesMenu::OpenPerLevel() { Open(perLevelPanel); }

void LevelGamesMenu::Open(const Handle<SceneObject>& panel) {
    for (const Handle<SceneObject>& p : panels)
        if (SceneObject* obj = p.Get()) obj->SetActive(false);
    if (Kora_MenuHandlerMainMenu* hub = Kora_MenuHandlerMainMenu::Instance()) hub->EnableMenu(nullptr);
    // An empty handle leaves the listed panels hidden with nothing opened in their place.
    if (SceneObject* obj = panel.Get()) obj->SetActive(true);
}

void LevelGamesMenu::BackToHub() {
    for (const Handle<SceneObject>& p : panels)
        if (SceneObject* obj = p.Get()) obj->SetActive(false);
    // Only the children are switched off; the display object keeps its own active state.
    for (const Handle<SceneObject>& d : displays)
        if (SceneObject* obj = d.Get())
            for (size_t i = 0; i < obj->ChildCount(); ++i) obj->Child(i)->SetActive(false);
    if (Kora_MenuHandlerMainMenu* hub = Kora_MenuHandlerMainMenu::Instance()) hub->EnableMenu(hub->entranceMenu.Get());
}

void LevelGamesMenu::Back() {
    // A panel on its way (the buttons under a cover are out of the pointer's reach too).
    for (const Handle<SceneObject>& cover : covers)
        if (Shown(cover)) return;
    for (const Handle<Button>& b : escapeButtons) {
        Button* button = b.Get();
        // Hidden or non-interactable buttons are passed over, and the return after a click makes
        // one press one step.
        if (button && button->Owner().ActiveInHierarchy() && button->IsInteractable()) {
            button->Click();
            return;
        }
    }
}

}  // namespace kora
