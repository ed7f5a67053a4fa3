/*
 * Answers the main menu's buttons by showing and hiding panels, storing two switches and running a
 * loading transition. The stored ints "sound" and "vibration" are shared state: OnStart applies
 * them to the volume and the marks, and the two toggles flip them and bring the same marks into
 * line. PlayButton and DoLoadingAnimation both hand a target panel to the "Transition" routine,
 * which fills the bar, swaps the panels and then hides the menu itself.
 */
#include "frontend/MainMenuScript.h"

#include "frontend/AudioScript.h"
#include "frontend/LoadingDisplay.h"
#include "platform/audio/Listener.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/AddressOpener.h"
#include "platform/services/Device.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/UiActions.h"
#include "services/AdsPluginScript.h"

namespace kora {

KORA_REGISTER_COMPONENT(MainMenuScript);
KORA_UI_ACTION(MainMenuScript, PlayButton);
KORA_UI_ACTION(MainMenuScript, SettingsButton);
KORA_UI_ACTION(MainMenuScript, SettingsCloseButton);
KORA_UI_ACTION(MainMenuScript, SoundButton);
KORA_UI_ACTION(MainMenuScript, VibrateButton);
KORA_UI_ACTION(MainMenuScript, OpenURL);
KORA_UI_ACTION(MainMenuScript, Exitbtn);
KORA_UI_ACTION(MainMenuScript, YesButton);
KORA_UI_ACTION(MainMenuScript, NoButton);

namespace {
// A handle that resolves to nothing is skipped, so a scene may leave out a panel or mark without
// breaking the buttons.
void SetShown(const Handle<SceneObject>& o, bool shown) {
    if (SceneObject* obj = o.Get()) obj->SetActive(shown);
}

void Click() {
    if (AudioScript* audio = AudioScript::instance.Get()) audio->PlayClickSound();
}
}  // namespace

void MainMenuScript::Fields(FieldVisitor& f, MainMenuScript& c) {
    f("MainMenuPanel", c.MainMenuPanel);
    f("nextPanel", c.nextPanel);
    f("loading", c.loading);
    f("exitDialogue", c.exitDialogue);
    f("settingsDialogue", c.settingsDialogue);
    f("audioLine", c.audioLine);
    f("vibrateLine", c.vibrateLine);
    f("loadingbar", c.loadingbar);
    f("loadingPercentageText", c.loadingPercentageText);
    f("isMusicOn", c.isMusicOn);
    f("timeToLoad", c.timeToLoad);
}

void MainMenuScript::OnCreated() { instance = this; }

void MainMenuScript::OnStart() {
    GetWorld().time.timeScale = 1;  // undoes a pause or slow motion left by the scene before
    if (AdsPluginScript* ads = AdsPluginScript::Instance()) ads->RequestBannerTopRight();
    const StoredSettings& store = StoredSettings::Current();
    // A missing key reads as 0, so a first launch starts with volume 1 and the mark hidden.
    const bool soundOff = store.GetInt("sound", 0) != 0;
    Listener::SetVolume(soundOff ? 0.0f : 1.0f);
    SetShown(audioLine, soundOff);
    SetShown(vibrateLine, store.GetInt("vibration", 0) != 0);
}

void MainMenuScript::PlayButton() {
    if (AdsPluginScript* ads = AdsPluginScript::Instance()) ads->ShowInterstitial();
    Click();
    if (IsRoutineRunning("Transition")) return;  // a second press while the cover is up
    // The cover has to go up here, because Transition only takes it down.
    SetShown(loading, true);
    StartRoutine("Transition", Transition(nextPanel));
}

// Unlike PlayButton, this neither raises the cover nor asks whether a transition is already
// running; both are left to the caller.
void MainMenuScript::DoLoadingAnimation(Handle<SceneObject> target) {
    StartRoutine("Transition", Transition(target));
}

void MainMenuScript::SettingsButton() {
    Click();
    SetShown(settingsDialogue, true);
}

void MainMenuScript::SettingsCloseButton() {
    Click();
    SetShown(settingsDialogue, false);
}

void MainMenuScript::SoundButton() {
    StoredSettings& store = StoredSettings::Current();
    // The value read before the write decides the rest: a stored 1 becomes 0, with volume 1 and
    // the mark hidden; a stored 0 becomes 1, with volume 0 and the mark shown.
    const bool wasOff = store.GetInt("sound", 0) != 0;
    store.SetInt("sound", wasOff ? 0 : 1);
    Listener::SetVolume(wasOff ? 1.0f : 0.0f);
    SetShown(audioLine, !wasOff);
}

void MainMenuScript::VibrateButton() {
    StoredSettings& store = StoredSettings::Current();
    const bool wasOff = store.GetInt("vibration", 0) != 0;
    store.SetInt("vibration", wasOff ? 0 : 1);
    SetShown(vibrateLine, !wasOff);
}

void MainMenuScript::OpenURL(const std::string& url) {
    Click();
    AddressOpener::Open(url);
}

void MainMenuScript::Exitbtn() {
    Click();
    SetShown(exitDialogue, true);
}

void MainMenuScript::YesButton() {
    Click();
    Device::Quit();
}

void MainMenuScript::NoButton() {
    Click();
    SetShown(exitDialogue, false);
}

Routine MainMenuScript::Transition(Handle<SceneObject> target) {
    co_await LoadingDisplay::FillBar(loadingbar, loadingPercentageText, timeToLoad);
    // The target goes on before the cover comes off, so the new panel is in place when it is
    // uncovered.
    SetShown(target, true);
    SetShown(loading, false);
    Owner().SetActive(false);  // last: hiding this panel ends the routine
}

}  // namespace kora
