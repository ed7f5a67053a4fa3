#pragma once
// The interface of a play in the driving scenes. The gameplay canvas shows the battery, nitro,
// coins, the arena's opponents count and the over-speed bar, refreshed every kRefreshSeconds of
// game time; the game-over canvas appears when the player dies. Its buttons pause behind the
// options menu, toggle the sound, put the car back at the spawn point, restart the scene, go to
// the first scene of the build and open the rate dialog.
//
// One panel at a time: the pause menu, then whatever it opened on top of it (the rate dialog, a
// menu shown with EnableMenu) form a stack; Back() (Escape) closes the top one, and closing the
// pause closes everything it opened. The game-over canvas replaces them all and Back() leaves it
// alone: a finished play is not resumed by a key.
//
// The scene being played is stored as the last choice ("SceneIndex", "ModeIndex"), so the main
// menu opens on it however the play was started.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"

namespace kora {

class Animator;
class Image;
class Kora_PlayerHandler;
class SceneObject;
class Slider;
class Text;
class VehicleController;

class Kora_MenuHandlerGameplay : public Component {
public:
    static constexpr float kRefreshSeconds = 0.04f;  // game seconds between display refreshes

    Handle<Kora_PlayerHandler> playerHandler;   // from the player-spawned event
    Handle<VehicleController> playerCar;        // the same car's controller, when it has one
    Handle<Slider> totalEnergyBar;              // 0..1 battery
    Handle<Text> totalPointsLabel;              // coins of the play
    Handle<Slider> nosBar;                      // 0..1 nitro
    Handle<Text> enemiesLeftLabel;              // arena: "knocked out/opponents"
    Handle<Animator> overSpeedBarAnimator;      // bool "BarEnabled"
    Handle<Text> overSpeedBarText;              // pending over-speed coins
    Handle<SceneObject> gameplayCanvas;         // shown during the play; parent of the score pop-up
    Handle<SceneObject> gameoverCanvas;         // shown after the player's death
    Handle<SceneObject> optionsMenu;            // the pause menu
    Handle<Image> soundSprite;                  // the sound button's image
    std::string soundsONSprite;                 // sprite names for sound on / off
    std::string soundsOFFSprite;
    bool optionsMenuOn = false;                 // the pause menu is open
    bool soundsOn = true;
    Handle<SceneObject> tiltInfo;               // hint shown for a helicopter
    Handle<SceneObject> RateUsDialog;

    static void Fields(FieldVisitor& f, Kora_MenuHandlerGameplay& c);

    // The scene's first menu, cached; looked up again once the cached one is gone.
    static Kora_MenuHandlerGameplay* Instance();

    // --- play events ---
    void GameplayHandler_OnPlayerSpawned(Kora_PlayerHandler* player);
    void GameplayHandler_OnPlayerDied();

    // --- button operations ---
    void EnableMenu(SceneObject* activeMenu);  // hides the options menu, then shows activeMenu
    void EnableMenuNamed(const std::string& objectName);  // the same, by object name or path
    void OptionsMenu();                        // toggles the pause menu
    void EnableSound();                        // toggles the stored "PlayerVolume"
    void ResetCar();                           // back to the spawn point, at rest
    void RestartScene();
    void MainMenu();                           // the first scene of the build
    void ShowRateDialog();
    // The rate dialog's Rate: stores "AlreadyRated" and opens the store page, the stored
    // "StorePageAddress", through the allow-listed opener (nothing opens while it is unset).
    void RateUs();
    // Escape: closes the top panel (a dialog or menu over the pause, else the pause itself), or
    // opens the pause during a play. Nothing while the game-over canvas is up.
    void Back();
    bool GameOverShown() const;

    // One refresh of the display (what the routine does every kRefreshSeconds).
    void RefreshDisplay();

    void OnEnabled() override;
    void OnStart() override;
    void OnDisabled() override;

private:
    Routine DisplayRefresh();
    void ShowSound(bool on);
    void OpenOverPause(SceneObject* panel);  // pauses first when needed
    void CloseAllPanels();                   // the pause and what it opened; the clock is left as it is
    void RememberThisScene();

    Event<Kora_PlayerHandler*>::Token spawnedToken_ = 0;
    Event<>::Token diedToken_ = 0;
    // Panels opened over the pause menu, bottom first. A panel a button hid by itself (the rate
    // dialog's own close button) is skipped when popping.
    std::vector<Handle<SceneObject>> overPause_;
    // The arena's handler, looked for once per play (the refresh runs 25 times a second and the
    // search walks the whole scene).
    Handle<Component> arena_;
    bool arenaLooked_ = false;
};

}  // namespace kora
