#pragma once
// The main menu of the driving modes. It prepares the stored settings on entry, shows the coin
// balance ("PlayerCoins", what the driving modes bank), switches the menu panels, runs the showroom
// in which every car of the catalogue can be looked at, stores the chosen car, mode and scene, and
// loads the chosen scene to start a play. Buttons bind its operations; the menu's other components
// reach it through Instance().
//
// Panels are scene objects; which buttons lead from which panel is scene content. Back() (Escape,
// the gamepad's B, the phone's back button) steps back one panel along the path the scene's
// buttons take: dialog, showroom, stages, mode choice, entrance.
//
// Coming back from a play that ended frozen (game over) or paused, the menu restores game time
// and the sound when it starts.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Image;
class SceneObject;
class Text;
class Transform;

class Kora_MenuHandlerMainMenu : public Component {
public:
    enum class GameType : int { freeRoamMode = 0, highwayMode = 1, arenaMode = 2 };

    GameType _gameType = GameType::freeRoamMode;
    Handle<Text> coinsText;                 // the stored "PlayerCoins"
    Handle<SceneObject> backgroundMenu, entranceMenu, optionsMenu, graphicsMenu, gameTypeMenu,
        selectVehicleMenu, showroom, freeRideStagesMenu, parkingStagesMenu, getCoinsMenu,
        loadingMenu;                        // loadingMenu covers the screen while a wait routine runs
    bool optionsMenuOn = false, graphicsMenuOn = false, showroomMenuOn = false, soundsOn = false;
    Handle<Image> soundSprite;              // the sound button's icon
    std::string soundsONSprite, soundsOFFSprite;  // sprite names
    Handle<SceneObject> showroomCamera;     // shown while the showroom is open
    Handle<Transform> spawnTransform;       // where the showroom cars stand
    int vehicleIndex = 0;                   // the car shown in the showroom
    int selectedMode = 0;                   // stored "ModeIndex" at start; only logged
    Handle<SceneObject> levelSelection;
    Handle<SceneObject> VehicleSelectionScript;  // the vehicle shop panel
    Handle<SceneObject> newPlayerVehicle;   // the car spawned last
    Handle<SceneObject> RateUsDialog;
    std::vector<Handle<SceneObject>> spawnedPlayerVehicles;  // one per catalogue entry, in order

    // Store pages, http or https only (the stored "StorePageAddress", when set, wins for the rate
    // buttons). Opened through the allow-listed opener; headless it only records them.
    std::string storePageAddress = "https://kora-rc.example/store";
    std::string secondStorePageAddress = "https://kora-rc.example/store/rate";
    std::string moreAppsAddress = "https://kora-rc.example/more";

    static void Fields(FieldVisitor& f, Kora_MenuHandlerMainMenu& c);

    // The scene's first handler, cached; looked up again once the cached one is gone.
    static Kora_MenuHandlerMainMenu* Instance();
    int playerCoins() const;

    // --- button operations ---
    void EnableMenu(SceneObject* activeMenu);
    void EnableMenuNamed(const std::string& objectName);  // the same, by object name or path
    void PlayButton();
    void StageSelection();
    void BacktoMainMenu() {}
    void EnableLevelSelection();
    void DisableLevelSelection();
    void EnablevehicleSelection();
    void DisablevehicleSelection();
    void OnVehicleObject();
    void OptionsMenu();
    void GraphicsMenu();
    void EnableSound();
    void EnableBackground();
    void DisableBackground();
    void ShowroomMenu();
    void SpawnCar();
    void positiveCarIndex();
    void negativeCarIndex();
    void SelectCar();
    void SelectMode(int selectedModeIndex);
    // Stores the name as "SceneIndex" and loads it. A scene that cannot be loaded (not in this
    // build) is logged and neither stored nor loaded, so the menu stays usable.
    void SelectScene(const std::string& selectedLevelIndex);
    void StartScene();
    // The entrance's one-tap start: the last stage played with the last car, or, before any play,
    // the way through the panels (PlayButton).
    void QuickPlay();
    void LowGraphics();
    void MedGraphics();
    void HighGraphics();
    void EarnVirtualItem(bool successful);
    void RateUsButton();
    void RateUsButtonNew();
    void MoreAppButton();
    void ShowRateDialog();
    void ShowAdd();
    void Exit();
    // One panel back; nothing on the entrance or while the loading cover is up.
    void Back();

    void DisplayingUI();

    void OnEnabled() override;
    void OnStart() override;
    void OnFrame() override { DisplayingUI(); }

private:
    Routine waitForPlay();
    Routine waitForStage();
    void HideAllPanels();
    // On a squat screen held upright (a tablet) the entrance column and the options or graphics
    // panel under it do not both fit: the column steps aside while such a panel is open.
    void MakeRoomForPanel();
    static void Show(const Handle<SceneObject>& panel, bool shown);
    static bool Shown(const Handle<SceneObject>& panel);
    void ShowSound(bool on);

    Handle<SceneObject> menuCanvas_;  // hidden while the vehicle shop is open
    bool entranceSteppedAside_ = false;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Kora_MenuHandlerMainMenu::GameType, "freeRoamMode", "highwayMode", "arenaMode");
