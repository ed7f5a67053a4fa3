/*
 * Runs the screen of a play: a timed loop copies the figures of the car and the arena into bars
 * and labels, while the button operations open, stack and close panels over them. The spawn event
 * hands over the car to show; without a player handler a refresh does nothing. Pausing stops the
 * game clock and the sound together, and the refresh loop with them, since it waits in game time.
 * The pause flag and the stack of panels are shared state: CloseAllPanels clears both but leaves
 * clock and sound to its caller.
 */
#include "gameplay/Kora_MenuHandlerGameplay.h"

#include <string>

#include "gameplay/ComponentFields.h"
#include "gameplay/GameAudio.h"
#include "gameplay/GameProperties.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "platform/anim/Animator.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/services/AddressOpener.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_MenuHandlerGameplay);
KORA_UI_ACTION(Kora_MenuHandlerGameplay, OptionsMenu);
KORA_UI_ACTION(Kora_MenuHandlerGameplay, EnableSound);
KORA_UI_ACTION(Kora_MenuHandlerGameplay, ResetCar);
KORA_UI_ACTION(Kora_MenuHandlerGameplay, RestartScene);
KORA_UI_ACTION(Kora_MenuHandlerGameplay, MainMenu);
KORA_UI_ACTION(Kora_MenuHandlerGameplay, ShowRateDialog);
KORA_UI_ACTION(Kora_MenuHandlerGameplay, RateUs);
KORA_UI_ACTION(Kora_MenuHandlerGameplay, Back);
// Registered by hand because the action's name and its method differ: a button hands over an
// object name as text, so "EnableMenu" has to lead to EnableMenuNamed and not to the overload-like
// method that takes an object.
static const bool kora_ui_action_EnableMenu =
    UiActions::Register<Kora_MenuHandlerGameplay>("EnableMenu", &Kora_MenuHandlerGameplay::EnableMenuNamed);

namespace {
// The helicopter package is not part of this engine; a car carrying a component registered under
// this name is treated as one.
constexpr const char* kHelicopterControllerType = "HelicopterController";
constexpr const char* kHelicopterPlatformName = "platform02";

// Compares registered type names, so a component can be recognised without its class being known
// here. The name has to match exactly.
bool HasComponentNamed(const SceneObject& o, const char* typeName) {
    for (const auto& c : o.Components())
        if (c->Type().name == typeName) return true;
    return false;
}
}  // namespace

void Kora_MenuHandlerGameplay::Fields(FieldVisitor& f, Kora_MenuHandlerGameplay& c) {
    f("playerHandler", c.playerHandler);
    f("playerCar", c.playerCar);
    f("totalEnergyBar", c.totalEnergyBar);
    f("totalPointsLabel", c.totalPointsLabel);
    f("nosBar", c.nosBar);
    f("enemiesLeftLabel", c.enemiesLeftLabel);
    f("overSpeedBarAnimator", c.overSpeedBarAnimator);
    f("overSpeedBarText", c.overSpeedBarText);
    f("gameplayCanvas", c.gameplayCanvas);
    f("gameoverCanvas", c.gameoverCanvas);
    f("optionsMenu", c.optionsMenu);
    f("soundSprite", c.soundSprite);
    f("soundsONSprite", c.soundsONSprite);
    f("soundsOFFSprite", c.soundsOFFSprite);
    f("optionsMenuOn", c.optionsMenuOn);
    f("soundsOn", c.soundsOn);
    f("tiltInfo", c.tiltInfo);
    f("RateUsDialog", c.RateUsDialog);
}

Kora_MenuHandlerGameplay* Kora_MenuHandlerGameplay::Instance() {
    static Handle<Kora_MenuHandlerGameplay> cached;
    return FindCachedInstance(cached);
}

// Both handlers capture this, so the tokens are kept for OnDisabled to unsubscribe with. Routines
// are stopped before the loop is started, which leaves one refresh loop however often the
// component is switched off and on.
void Kora_MenuHandlerGameplay::OnEnabled() {
    spawnedToken_ = Kora_GameplayHandler::OnPlayerSpawned.Subscribe(
        [this](Kora_PlayerHandler* player) { GameplayHandler_OnPlayerSpawned(player); });
    diedToken_ = Kora_GameplayHandler::OnPlayerDied.Subscribe([this] { GameplayHandler_OnPlayerDied(); });
    StopAllRoutines();
    StartRoutine("DisplayRefresh", DisplayRefresh());
}

void Kora_MenuHandlerGameplay::OnDisabled() {
    Kora_GameplayHandler::OnPlayerSpawned.Unsubscribe(spawnedToken_);
    Kora_GameplayHandler::OnPlayerDied.Unsubscribe(diedToken_);
    spawnedToken_ = 0;
    diedToken_ = 0;
}

void Kora_MenuHandlerGameplay::OnStart() {
    StoredSettings& store = StoredSettings::Current();
    // "PlayerVolume" works as a mute flag, not as a level: a missing key or 0 means sound on, any
    // other value means sound off.
    ShowSound(!(store.HasKey("PlayerVolume") && store.GetInt("PlayerVolume", 0) != 0));
    // A previous play may have ended with the audio paused.
    GameAudio::SetPaused(false);
    // OnEnabled has normally started the loop already; the test keeps a second one from running
    // beside it.
    if (!IsRoutineRunning("DisplayRefresh")) StartRoutine("DisplayRefresh", DisplayRefresh());
    RememberThisScene();
}

void Kora_MenuHandlerGameplay::RememberThisScene() {
    World& world = GetWorld();
    // Test and tool scenes outside the build list are nobody's choice.
    if (world.ActiveSceneIndex() < 0) return;
    const Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    StoredSettings& store = StoredSettings::Current();
    // Scene and mode are written as one step, so a stored scene is not left paired with the mode
    // of another play by a half-finished write. "SceneIndex" holds the scene's name, not a number.
    // "ModeIndex" holds the number behind GameType, so reordering that enum would change what
    // stored values mean.
    store.Atomically([&] {
        store.SetText("SceneIndex", world.ActiveSceneName());
        if (game) store.SetInt("ModeIndex", static_cast<int>(game->_gameType));
    });
}

// Applies the sound state to the volume, the button's image and soundsOn in one place, so the
// three agree. It does not write the setting: OnStart calls it with what is stored, EnableSound
// after storing the new value.
void Kora_MenuHandlerGameplay::ShowSound(bool on) {
    GameAudio::SetVolume(on ? 1.0f : 0.0f);
    if (soundSprite) soundSprite->sprite = on ? soundsONSprite : soundsOFFSprite;
    soundsOn = on;
}

Routine Kora_MenuHandlerGameplay::DisplayRefresh() {
    for (;;) {
        co_await WaitSeconds(kRefreshSeconds);  // game time: halts while the game is frozen
        RefreshDisplay();
    }
}

void Kora_MenuHandlerGameplay::RefreshDisplay() {
    if (!playerHandler) return;
    // Battery and nitro count from 0 to 100 while the sliders take 0 to 1, so 40 shows as 0.4. A
    // car without a controller shows an empty nitro bar.
    if (totalEnergyBar) totalEnergyBar->SetValue(playerHandler->totalEnergy / 100);
    if (nosBar) nosBar->SetValue(playerCar ? playerCar->nitro / 100 : 0);
    if (totalPointsLabel) totalPointsLabel->text = std::to_string(playerHandler->totalCoins);
    // The flag is kept apart from the handle so that finding nothing is remembered too; otherwise
    // a scene without an arena would be searched again at each refresh.
    if (!arenaLooked_) {
        arena_ = ComponentFields::Find(GetWorld(), "Kora_ArenaHandler");
        arenaLooked_ = true;
    }
    // The arena is read through the names of its type and fields, so the compiler does not notice
    // a rename on the other side. With 3 of 8 opponents out the label reads "3/8".
    if (Component* arena = arena_.Get()) {
        int knockedOut = 0;
        size_t opponents = 0;
        ComponentFields::GetInt(*arena, "diedAICars", knockedOut);
        ComponentFields::GetListSize(*arena, "aiCars", opponents);
        if (enemiesLeftLabel) enemiesLeftLabel->text = std::to_string(knockedOut) + "/" + std::to_string(opponents);
    }
    // The same threshold and comparison as in the player handler's OverSpeed, so the bar is up
    // just while coins are building up. The text is written only then, which leaves the last
    // amount in place when the bar is switched off.
    const bool fast = playerHandler->speed >= GameProperties().minimumSpeedForOverSpeed;
    if (overSpeedBarAnimator) overSpeedBarAnimator->SetBool("BarEnabled", fast);
    if (fast && overSpeedBarText) overSpeedBarText->text = std::to_string(playerHandler->overSpeedCoins);
}

void Kora_MenuHandlerGameplay::GameplayHandler_OnPlayerSpawned(Kora_PlayerHandler* player) {
    // Assigned before the null test, so a null player also clears the handle and stops the
    // refreshes from showing an earlier car.
    playerHandler = player;
    if (!player) return;
    if (auto* controller = player->Owner().GetComponent<VehicleController>()) playerCar = controller;
    // A helicopter gets the tilt hint, and the platform object is taken out of the scene for it.
    if (HasComponentNamed(player->Owner(), kHelicopterControllerType)) {
        if (tiltInfo) tiltInfo->SetActive(true);
        if (SceneObject* platform = GetWorld().Find(kHelicopterPlatformName)) platform->SetActive(false);
    }
}

void Kora_MenuHandlerGameplay::GameplayHandler_OnPlayerDied() {
    // The game-over panel takes the screen alone, even when the pause was opened in the same frame
    // as the crash; the gameplay handler freezes the clock and the sound right after.
    CloseAllPanels();
    if (gameplayCanvas) gameplayCanvas->SetActive(false);
    if (gameoverCanvas) gameoverCanvas->SetActive(true);
}

// Asks for the object's active state, not for the canvas being drawn. The instant replay hides the
// canvas alone, so this stays true while it plays and neither Back nor OptionsMenu can open the
// pause over it.
bool Kora_MenuHandlerGameplay::GameOverShown() const { return gameoverCanvas && gameoverCanvas->ActiveInHierarchy(); }

// A null menu just hides the pause menu. The pause menu itself is hidden and shown again but not
// pushed, because it is the base the stack stands on; any other menu goes on the stack for Back to
// close.
void Kora_MenuHandlerGameplay::EnableMenu(SceneObject* activeMenu) {
    if (optionsMenu) optionsMenu->SetActive(false);
    if (!activeMenu) return;
    activeMenu->SetActive(true);
    if (activeMenu != optionsMenu.Get()) overPause_.emplace_back(activeMenu);
}

void Kora_MenuHandlerGameplay::CloseAllPanels() {
    // Panels are held by handle and may be gone by now, hence the test on each.
    for (const Handle<SceneObject>& panel : overPause_)
        if (SceneObject* p = panel.Get()) p->SetActive(false);
    overPause_.clear();
    // The dialog lives inside the pause menu: left open, it would come back with the next pause.
    if (RateUsDialog) RateUsDialog->SetActive(false);
    if (optionsMenu) optionsMenu->SetActive(false);
    optionsMenuOn = false;
}

void Kora_MenuHandlerGameplay::Back() {
    if (GameOverShown()) return;
    // Entries are popped until one is found that is still open, so one key press closes one
    // visible panel. If ShowRateDialog ran twice, the dialog is on the stack twice: the first Back
    // closes it, and the next drops the stale entry and goes on to the pause itself.
    while (!overPause_.empty()) {
        SceneObject* top = overPause_.back().Get();
        overPause_.pop_back();
        if (!top || !top->ActiveSelf()) continue;  // already closed by its own button
        top->SetActive(false);
        // EnableMenu hid the pause menu when it opened the panel, so it has to come back while the
        // pause lasts.
        if (optionsMenuOn && optionsMenu) optionsMenu->SetActive(true);
        return;
    }
    // Catches a dialog that is open without being on the stack, so that the key closes it before
    // the pause.
    if (RateUsDialog && RateUsDialog->ActiveSelf()) {
        RateUsDialog->SetActive(false);
        return;
    }
    OptionsMenu();
}

void Kora_MenuHandlerGameplay::EnableMenuNamed(const std::string& objectName) {
    // An empty name is a valid request to hide the pause menu and show nothing, and so is not
    // logged.
    SceneObject* menu = objectName.empty() ? nullptr : GetWorld().Find(objectName);
    if (!objectName.empty() && !menu) Logf("Kora_MenuHandlerGameplay: no active object \"%s\" to show", objectName.c_str());
    EnableMenu(menu);
}

void Kora_MenuHandlerGameplay::OptionsMenu() {
    if (optionsMenuOn) {
        EnableMenu(nullptr);
        // The normal speed comes from the game properties and need not be 1, so the clock is set
        // to that value.
        GetWorld().time.timeScale = GameProperties().timeScale;
        CloseAllPanels();
        GameAudio::SetPaused(false);
    } else {
        // Pausing a finished play would hand its frozen clock back on resume.
        if (GameOverShown()) return;
        // Has to come before the menu is shown and the flag is set, since it hides the menu and
        // clears the flag.
        CloseAllPanels();  // nothing left over from the last pause
        EnableMenu(optionsMenu.Get());
        GetWorld().time.timeScale = 0;
        optionsMenuOn = true;
        GameAudio::SetPaused(true);
    }
}

void Kora_MenuHandlerGameplay::EnableSound() {
    StoredSettings& store = StoredSettings::Current();
    // The stored value means muted, so a stored 1 turns the sound on and writes 0, while 0 or a
    // missing key turns it off and writes 1.
    const bool turnOn = store.GetInt("PlayerVolume", 0) != 0;
    store.SetInt("PlayerVolume", turnOn ? 0 : 1);
    ShowSound(turnOn);
}

void Kora_MenuHandlerGameplay::ResetCar() {
    auto* player = GetWorld().FindComponent<Kora_PlayerHandler>();
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    if (!player || !game || !game->spawnPoint) return;
    // In highway mode only the distance along the road is kept: with the spawn point at (2, 1, 0)
    // and the car at (5, 1, 4200) it lands at (2, 1, 4200), turned like the spawn point.
    Vector3 at = game->spawnPoint->Position();
    // The highway's road moves on with the car: the road at the spawn point was recycled long ago
    // and a car put back there falls for ever. It goes back to the spawn lane where it is now.
    if (game->_gameType == Kora_GameplayHandler::GameType::highwayMode) at.z = player->GetTransform().Position().z;
    player->GetTransform().SetPositionAndRotation(at, game->spawnPoint->Rotation());
    // Both velocities are cleared so that the car neither rolls on nor spins with the motion it
    // had before.
    if (player->rigid) {
        player->rigid->SetVelocity(Vector3::Zero());
        player->rigid->SetAngularVelocity(Vector3::Zero());
    }
}

void Kora_MenuHandlerGameplay::RestartScene() {
    World& world = GetWorld();
    const int index = world.ActiveSceneIndex();
    // A scene outside the build list (a test or tool scene) is reloaded by its name.
    if (index >= 0)
        world.LoadScene(index);
    else
        world.LoadScene(world.ActiveSceneName());
}

void Kora_MenuHandlerGameplay::MainMenu() { GetWorld().LoadScene(0); }

// Leaves the pause menu visible, unlike EnableMenu: the dialog lives inside that menu and would
// vanish with it. The push lets Back close the dialog first.
void Kora_MenuHandlerGameplay::ShowRateDialog() {
    if (!RateUsDialog) return;
    RateUsDialog->SetActive(true);
    overPause_.emplace_back(RateUsDialog.Get());
}

void Kora_MenuHandlerGameplay::RateUs() {
    StoredSettings& store = StoredSettings::Current();
    // Stored before the address is looked up, so it records the press on the button and not that a
    // page was opened.
    store.SetInt("AlreadyRated", 1);
    const std::string address = store.GetText("StorePageAddress");
    if (address.empty()) {
        Log("Kora_MenuHandlerGameplay: no store page set (StorePageAddress); nothing to open");
        return;
    }
    AddressOpener::Open(address);
}

}  // namespace kora
