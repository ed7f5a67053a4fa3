/*
 * Runs the main menu by switching scene objects on and off and keeping the player's choices in
 * StoredSettings. OnStart readies the stored values and creates one hidden display car per
 * catalogue entry; after that, button actions drive the panels, the showroom and the scene start,
 * while each frame refreshes the coin text. The panel operations share the panel handles and the
 * flags for options, graphics and showroom, and Back reads those same panels to find the step to
 * undo. The chosen scene travels through the store: SelectScene writes its name, and StartScene
 * and QuickPlay read it.
 */
#include "frontend/Kora_MenuHandlerMainMenu.h"

#include <string>

#include "gameplay/GameAudio.h"
#include "gameplay/GameProperties.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "gameplay/Kora_PlayerVehicles.h"
#include "gameplay/Kora_Properties.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/QualitySettings.h"
#include "platform/services/AddressOpener.h"
#include "platform/services/Device.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/DrivingControls.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_MenuHandlerMainMenu);
// Registered by hand because the action name and the method differ: a button passes an object
// name, which EnableMenuNamed resolves, while EnableMenu itself takes a pointer.
static const bool kora_ui_action_MainMenu_EnableMenu =
    UiActions::Register<Kora_MenuHandlerMainMenu>("EnableMenu", &Kora_MenuHandlerMainMenu::EnableMenuNamed);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, PlayButton);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, StageSelection);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, BacktoMainMenu);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, EnableLevelSelection);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, DisableLevelSelection);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, EnablevehicleSelection);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, DisablevehicleSelection);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, OnVehicleObject);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, OptionsMenu);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, GraphicsMenu);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, EnableSound);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, EnableBackground);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, DisableBackground);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, ShowroomMenu);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, SpawnCar);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, positiveCarIndex);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, negativeCarIndex);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, SelectCar);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, SelectMode);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, SelectScene);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, StartScene);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, QuickPlay);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, LowGraphics);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, MedGraphics);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, HighGraphics);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, EarnVirtualItem);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, RateUsButton);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, RateUsButtonNew);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, MoreAppButton);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, ShowRateDialog);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, ShowAdd);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, Exit);
KORA_UI_ACTION(Kora_MenuHandlerMainMenu, Back);

namespace {
constexpr const char* kCoinsKey = "PlayerCoins";
constexpr const char* kVolumeKey = "PlayerVolume";  // 0 sound on, anything else muted
constexpr int kTestingCoins = 100000;
constexpr int kVirtualItemCoins = 1500;
// A panel by path ("MenuCanvas/GameType"), hidden or not: the panel to show is usually hidden.
SceneObject* FindPanel(const World& world, const std::string& path) {
    // "MenuCanvas/GameType" splits into the root "MenuCanvas" and the child path "GameType".
    // Without a slash the whole string is the root's name.
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (const auto& root : world.Roots()) {
        if (root->name != first) continue;
        if (slash == std::string::npos) return root.get();
        // A root of the right name without this child does not end the search; another root may
        // share the name.
        if (SceneObject* o = root->FindChild(path.substr(slash + 1))) return o;
    }
    return world.Find(path);  // a bare name anywhere in the scene (shown objects only)
}

// A showroom car is a display piece: it stands still and silent, takes no input, shows no driving
// controls and is nobody's player (the steering and horn buttons look for the tag "Player").
void MakeDisplayPiece(SceneObject& car) {
    car.tag = "Untagged";
    // The body is looked up on the car's root alone, whereas the controls, sounds and player
    // handlers are collected from its children as well.
    if (auto* body = car.GetComponent<RigidBody>()) body->SetKinematic(true);
    for (DrivingControls* controls : car.GetComponentsInChildren<DrivingControls>(true)) controls->SetEnabled(false);
    for (AudioSource* source : car.GetComponentsInChildren<AudioSource>(true)) source->SetEnabled(false);
    for (Kora_PlayerHandler* player : car.GetComponentsInChildren<Kora_PlayerHandler>(true)) player->SetEnabled(false);
}
}  // namespace

// The spawned cars, the remembered canvas and the stepped-aside mark are left out: they are
// working state that the menu fills while it runs.
void Kora_MenuHandlerMainMenu::Fields(FieldVisitor& f, Kora_MenuHandlerMainMenu& c) {
    f("_gameType", c._gameType);
    f("coinsText", c.coinsText);
    f("backgroundMenu", c.backgroundMenu);
    f("entranceMenu", c.entranceMenu);
    f("optionsMenu", c.optionsMenu);
    f("graphicsMenu", c.graphicsMenu);
    f("gameTypeMenu", c.gameTypeMenu);
    f("selectVehicleMenu", c.selectVehicleMenu);
    f("showroom", c.showroom);
    f("freeRideStagesMenu", c.freeRideStagesMenu);
    f("parkingStagesMenu", c.parkingStagesMenu);
    f("getCoinsMenu", c.getCoinsMenu);
    f("loadingMenu", c.loadingMenu);
    f("optionsMenuOn", c.optionsMenuOn);
    f("graphicsMenuOn", c.graphicsMenuOn);
    f("showroomMenuOn", c.showroomMenuOn);
    f("soundsOn", c.soundsOn);
    f("soundSprite", c.soundSprite);
    f("soundsONSprite", c.soundsONSprite);
    f("soundsOFFSprite", c.soundsOFFSprite);
    f("showroomCamera", c.showroomCamera);
    f("spawnTransform", c.spawnTransform);
    f("vehicleIndex", c.vehicleIndex);
    f("selectedMode", c.selectedMode);
    f("levelSelection", c.levelSelection);
    f("VehicleSelectionScript", c.VehicleSelectionScript);
    f("RateUsDialog", c.RateUsDialog);
    f("storePageAddress", c.storePageAddress);
    f("secondStorePageAddress", c.secondStorePageAddress);
    f("moreAppsAddress", c.moreAppsAddress);
}

Kora_MenuHandlerMainMenu* Kora_MenuHandlerMainMenu::Instance() {
    static Handle<Kora_MenuHandlerMainMenu> cache;
    return FindCachedInstance(cache);
}

int Kora_MenuHandlerMainMenu::playerCoins() const { return StoredSettings::Current().GetInt(kCoinsKey, 0); }

void Kora_MenuHandlerMainMenu::Show(const Handle<SceneObject>& panel, bool shown) {
    // An empty handle is skipped, so a scene may leave out panels it does not have.
    if (SceneObject* p = panel.Get()) p->SetActive(shown);
}

bool Kora_MenuHandlerMainMenu::Shown(const Handle<SceneObject>& panel) {
    const SceneObject* p = panel.Get();
    // Reads the panel's own switch, not its parents': a panel under a hidden canvas still counts
    // as shown. Back's order of tests depends on this.
    return p && p->ActiveSelf();
}

// ---------------- entry and start ----------------

void Kora_MenuHandlerMainMenu::OnEnabled() {
    StoredSettings& store = StoredSettings::Current();
    // The count starts at 1 and goes up on every enable, so an unrated player sees the dialog on
    // the 3rd, 6th and 9th time. On the others the dialog is left as the scene has it.
    const int n = store.GetInt("ShowRateDialog", 1);
    const int rated = store.GetInt("AlreadyRated", 0);
    if (rated == 1) {
        Show(RateUsDialog, false);
    } else if (rated == 0 && n % 3 == 0) {
        ShowRateDialog();
    }
    store.SetInt("ShowRateDialog", n + 1);
}

void Kora_MenuHandlerMainMenu::OnStart() {
    World& world = GetWorld();
    const Kora_Properties& properties = GameProperties();
    world.time.timeScale = properties.timeScale;
    world.time.targetFrameRate = 50;  // the showroom's orbit advances a fixed step per frame
    // Back from a play that ended with its sound paused (game over, the pause menu's main menu).
    GameAudio::SetPaused(false);
    Show(showroomCamera, false);

    StoredSettings& store = StoredSettings::Current();
    selectedMode = store.GetInt("ModeIndex", 0);
    // While this switch is on, each start sets the balance to 100000, whatever was stored before.
    if (properties._1MMoneyForTesting) store.SetInt(kCoinsKey, kTestingCoins);
    if (!store.HasKey(kCoinsKey)) store.SetInt(kCoinsKey, 0);
    if (!store.HasKey(kVolumeKey)) {
        store.SetInt(kVolumeKey, 0);
        soundsOn = true;
    } else {
        ShowSound(store.GetInt(kVolumeKey, 0) == 0);
    }

    const Kora_PlayerVehicles* catalogue = Kora_PlayerVehicles::Instance();
    const Transform* at = spawnTransform.Get();
    // Without a catalogue the car list stays empty, and SpawnCar then finds nothing to show. A
    // missing spawn transform is no obstacle: the cars are created without a given position.
    if (!catalogue) return;
    for (const auto& entry : catalogue->vehicles) {
        const SceneObject* original = entry.vehicle.Get();
        SceneObject* car = nullptr;
        if (original)
            car = at ? world.Instantiate(*original, at->Position(), at->Rotation()) : world.Instantiate(*original);
        if (car) {
            newPlayerVehicle = car;
            car->SendMessage("DisableController");
            MakeDisplayPiece(*car);
            // Every car waits hidden; SpawnCar later switches on the one at vehicleIndex.
            car->SetActive(false);
        }
        // An entry without a car keeps its place, so list index and catalogue index stay one.
        spawnedPlayerVehicles.emplace_back(car);
    }
}

void Kora_MenuHandlerMainMenu::DisplayingUI() {
    if (!coinsText) return;
    // The balance is read from the store each frame, so coins changed by other components show up
    // without a call to this menu. The text is written only when it differs.
    const std::string shown = std::to_string(playerCoins());
    if (coinsText->text != shown) coinsText->text = shown;
}

// ---------------- panels ----------------

void Kora_MenuHandlerMainMenu::HideAllPanels() {
    for (const Handle<SceneObject>* panel : {&entranceMenu, &optionsMenu, &graphicsMenu, &gameTypeMenu,
                                             &selectVehicleMenu, &freeRideStagesMenu, &parkingStagesMenu,
                                             &getCoinsMenu})
        Show(*panel, false);
    // The panels are being replaced, so the entrance must not return on its own. With the mark
    // left set, closing the options or graphics panel later would show the entrance over whatever
    // is open by then.
    entranceSteppedAside_ = false;
}

void Kora_MenuHandlerMainMenu::MakeRoomForPanel() {
    // Upright, the column and a panel need about 1170 canvas units of height, which a screen has
    // from a height of 1.5 times its width (a canvas unit grows with the screen's area).
    constexpr float kTallEnough = 1.5f;
    bool squatUpright = false;
    if (const UiSystem* ui = UiSystem::Of(GetWorld())) {
        const Vector2 size = ui->ScreenSize();
        // A 1536 by 2048 screen has a ratio of 1.33 and counts as squat; 1080 by 2340 has 2.17 and
        // holds both. A screen wider than tall never counts.
        squatUpright = size.y > size.x && size.y < kTallEnough * size.x;
    }
    // Reads the flags, so OptionsMenu and GraphicsMenu call this after they have updated them.
    const bool panelOpen = optionsMenuOn || graphicsMenuOn;
    // The entrance must be showing, so that only a column put away here is brought back. On a
    // switch between options and graphics it is already hidden and nothing changes.
    if (panelOpen && squatUpright && Shown(entranceMenu)) {
        Show(entranceMenu, false);
        entranceSteppedAside_ = true;
    } else if (!panelOpen && entranceSteppedAside_) {
        // The screen's shape is not asked again: a column hidden upright also returns if the
        // device has been turned since.
        Show(entranceMenu, true);
        entranceSteppedAside_ = false;
    }
}

void Kora_MenuHandlerMainMenu::EnableMenu(SceneObject* activeMenu) {
    // Hiding comes first because the panel to show is usually one of those hidden here. A null
    // menu leaves them all hidden.
    HideAllPanels();
    Show(loadingMenu, false);
    Log("Selected Mode is " + std::to_string(selectedMode));
    if (activeMenu) activeMenu->SetActive(true);
}

void Kora_MenuHandlerMainMenu::EnableMenuNamed(const std::string& objectName) {
    // The lookup has to come before EnableMenu hides the panels, since FindPanel's last resort
    // finds shown objects only. An empty name becomes null and hides the panels without a log
    // line.
    SceneObject* menu = objectName.empty() ? nullptr : FindPanel(GetWorld(), objectName);
    if (!objectName.empty() && !menu) Logf("Kora_MenuHandlerMainMenu: no object \"%s\" to show", objectName.c_str());
    EnableMenu(menu);
}

void Kora_MenuHandlerMainMenu::PlayButton() {
    // The cover goes up at once, and Back does nothing while it is shown; waitForPlay takes it
    // down after two seconds.
    Show(loadingMenu, true);
    StartRoutine(waitForPlay());
}

void Kora_MenuHandlerMainMenu::StageSelection() {
    Show(loadingMenu, true);
    StartRoutine(waitForStage());
}

Routine Kora_MenuHandlerMainMenu::waitForPlay() {
    // Everything below runs after the wait, so the old panels stay in place under the cover. The
    // cover goes last, once the new panel is up.
    co_await WaitSeconds(2);
    HideAllPanels();
    Show(gameTypeMenu, true);
    Show(loadingMenu, false);
}

Routine Kora_MenuHandlerMainMenu::waitForStage() {
    co_await WaitSeconds(1);
    // Has its own list rather than HideAllPanels: the free ride panel is hidden here and shown
    // again below, and both stage panels end up open together. Back accepts either of them as the
    // stages step.
    for (const Handle<SceneObject>* panel : {&entranceMenu, &optionsMenu, &graphicsMenu, &gameTypeMenu,
                                             &selectVehicleMenu, &freeRideStagesMenu})
        Show(*panel, false);
    Show(parkingStagesMenu, true);
    Show(getCoinsMenu, false);
    Show(freeRideStagesMenu, true);
    Show(loadingMenu, false);
}

void Kora_MenuHandlerMainMenu::EnableLevelSelection() { Show(levelSelection, true); }
void Kora_MenuHandlerMainMenu::DisableLevelSelection() { Show(levelSelection, false); }
void Kora_MenuHandlerMainMenu::EnablevehicleSelection() {
    // The shop panel, when the scene names none, is the object called "VehicleShop".
    if (!VehicleSelectionScript) VehicleSelectionScript = FindPanel(GetWorld(), "VehicleShop");
    // Leaves before anything is hidden, so a menu without a shop stays as it was.
    if (!VehicleSelectionScript) {
        Log("Kora_MenuHandlerMainMenu: this menu has no vehicle shop");
        return;
    }
    // The shop stands its own cars on the showroom's turntable and brings its own title, balance
    // and buttons: the menu's canvas steps aside while it is open.
    for (const Handle<SceneObject>& car : spawnedPlayerVehicles) Show(car, false);
    if (SceneObject* panel = selectVehicleMenu.Get(); panel && panel->Parent()) {
        // The parent of the vehicle panel is taken to be the menu's canvas. It is remembered
        // because DisablevehicleSelection has to switch the same object on again.
        menuCanvas_ = panel->Parent();
        menuCanvas_->SetActive(false);
    }
    Show(VehicleSelectionScript, true);
}
void Kora_MenuHandlerMainMenu::DisablevehicleSelection() {
    Show(VehicleSelectionScript, false);
    if (SceneObject* canvas = menuCanvas_.Get()) canvas->SetActive(true);
    // Opening the shop hid all the showroom cars. The current one comes back only if the showroom
    // is still open.
    if (showroomMenuOn) SpawnCar();
}
void Kora_MenuHandlerMainMenu::OnVehicleObject() { EnablevehicleSelection(); }
void Kora_MenuHandlerMainMenu::EnableBackground() { Show(backgroundMenu, true); }
void Kora_MenuHandlerMainMenu::DisableBackground() { Show(backgroundMenu, false); }

void Kora_MenuHandlerMainMenu::OptionsMenu() {
    // Options and graphics exclude each other: opening one closes the other and clears its flag,
    // so at most one flag is set when MakeRoomForPanel reads them.
    if (optionsMenuOn) {
        Show(optionsMenu, false);
        optionsMenuOn = false;
    } else {
        Show(optionsMenu, true);
        optionsMenuOn = true;
        Show(graphicsMenu, false);
        graphicsMenuOn = false;
    }
    // Called on both paths: opening may put the entrance column aside, closing may bring it back.
    MakeRoomForPanel();
}

// The mirror of OptionsMenu; both keep the flag and the panel in step, so each should be switched
// through its own toggle.
void Kora_MenuHandlerMainMenu::GraphicsMenu() {
    if (graphicsMenuOn) {
        Show(graphicsMenu, false);
        graphicsMenuOn = false;
    } else {
        Show(graphicsMenu, true);
        graphicsMenuOn = true;
        Show(optionsMenu, false);
        optionsMenuOn = false;
    }
    MakeRoomForPanel();
}

void Kora_MenuHandlerMainMenu::ShowSound(bool on) {
    // Applies the state to the volume, the icon and the flag but stores nothing. OnStart uses it
    // to restore a stored choice, and EnableSound stores the new one itself.
    GameAudio::SetVolume(on ? 1.0f : 0.0f);
    if (soundSprite) soundSprite->sprite = on ? soundsONSprite : soundsOFFSprite;
    soundsOn = on;
}

void Kora_MenuHandlerMainMenu::EnableSound() {
    StoredSettings& store = StoredSettings::Current();
    // The stored value decides, not soundsOn. Zero means sound on, so the test reads inverted: a
    // stored 1 gives turnOn and writes 0, and a stored 0 writes 1 and mutes.
    const bool turnOn = store.GetInt(kVolumeKey, 0) != 0;
    store.SetInt(kVolumeKey, turnOn ? 0 : 1);
    ShowSound(turnOn);
}

// ---------------- showroom ----------------

void Kora_MenuHandlerMainMenu::ShowroomMenu() {
    // A toggle, so a caller that needs a certain state checks showroomMenuOn first, as Back does.
    // Closing hides the showroom and its camera but leaves the current car active.
    if (showroomMenuOn) {
        Show(showroom, false);
        showroomMenuOn = false;
        Show(showroomCamera, false);
    } else {
        Show(showroom, true);
        showroomMenuOn = true;
        Show(showroomCamera, true);
        SpawnCar();
    }
}

void Kora_MenuHandlerMainMenu::SpawnCar() {
    // Creates nothing: the cars exist since OnStart, and this hides them all before showing one.
    for (const Handle<SceneObject>& car : spawnedPlayerVehicles) Show(car, false);
    // An index outside the list shows no car, and neither does a catalogue entry that yielded
    // none.
    if (vehicleIndex >= 0 && vehicleIndex < static_cast<int>(spawnedPlayerVehicles.size()))
        Show(spawnedPlayerVehicles[static_cast<size_t>(vehicleIndex)], true);
}

void Kora_MenuHandlerMainMenu::positiveCarIndex() {
    const int count = static_cast<int>(spawnedPlayerVehicles.size());
    // Wraps at the end: with three cars the index runs 0, 1, 2, 0. An empty list gives 0.
    vehicleIndex = vehicleIndex < count - 1 ? vehicleIndex + 1 : 0;
    SpawnCar();
}

void Kora_MenuHandlerMainMenu::negativeCarIndex() {
    const int count = static_cast<int>(spawnedPlayerVehicles.size());
    // Wraps the other way: with three cars, 0 leads to 2.
    vehicleIndex = vehicleIndex <= 0 ? count - 1 : vehicleIndex - 1;
    SpawnCar();
}

// Browsing alone stores nothing; the choice is kept only here. The number is also the catalogue
// index, because OnStart keeps a place for entries without a car.
void Kora_MenuHandlerMainMenu::SelectCar() { StoredSettings::Current().SetInt("SelectedVehicleIndex", vehicleIndex); }

// ---------------- mode and scene ----------------

void Kora_MenuHandlerMainMenu::SelectMode(int selectedModeIndex) {
    StoredSettings::Current().SetInt("ModeIndex", selectedModeIndex);
    // The enum names the values 0 to 2. Any other index leaves _gameType as it was instead of
    // being cast to a value without a name.
    if (selectedModeIndex >= 0 && selectedModeIndex <= 2) _gameType = static_cast<GameType>(selectedModeIndex);
}

void Kora_MenuHandlerMainMenu::SelectScene(const std::string& selectedLevelIndex) {
    // Checked before the store is touched, so a bad name cannot replace the last good scene that
    // QuickPlay relies on.
    if (GetWorld().settings.BuildIndex(selectedLevelIndex) < 0) {
        Logf("Kora_MenuHandlerMainMenu: scene \"%s\" is not in this build; staying in the menu",
             selectedLevelIndex.c_str());
        return;
    }
    StoredSettings::Current().SetText("SceneIndex", selectedLevelIndex);
    StartScene();
}

void Kora_MenuHandlerMainMenu::StartScene() {
    // Takes the scene from the store rather than an argument, so SelectScene and QuickPlay share
    // one way to start.
    const std::string scene = StoredSettings::Current().GetText("SceneIndex");
    std::string error;
    // On failure the reason is logged and the menu stays open.
    if (!GetWorld().LoadScene(scene, &error))
        Logf("Kora_MenuHandlerMainMenu: cannot start scene \"%s\": %s", scene.c_str(), error.c_str());
}

void Kora_MenuHandlerMainMenu::QuickPlay() {
    // Covers a stored scene that this build no longer contains as well as a player who has not
    // chosen one yet.
    if (GetWorld().settings.BuildIndex(StoredSettings::Current().GetText("SceneIndex")) < 0) return PlayButton();
    StartScene();
}

void Kora_MenuHandlerMainMenu::LowGraphics() { QualitySettings::SetQualityLevel(0); }
void Kora_MenuHandlerMainMenu::MedGraphics() { QualitySettings::SetQualityLevel(1); }
void Kora_MenuHandlerMainMenu::HighGraphics() { QualitySettings::SetQualityLevel(2); }

// ---------------- coins, rating, store ----------------

void Kora_MenuHandlerMainMenu::EarnVirtualItem(bool successful) {
    if (!successful) return;
    StoredSettings& store = StoredSettings::Current();
    // Reading and writing the balance form one store change, so a change to the coins in between
    // cannot be lost.
    store.Atomically([&] {
        // The sum is made in 64 bits so that it can pass the int limit before it is tested. From
        // 2147483000 it reaches 2147484500 and is stored as 2147483647; from 500 it is simply
        // 2000.
        const long long after = static_cast<long long>(store.GetInt(kCoinsKey, 0)) + kVirtualItemCoins;
        // A balance at the top of the range stays there rather than wrapping to a debt.
        store.SetInt(kCoinsKey, after > 2147483647LL ? 2147483647 : static_cast<int>(after));
    });
}

namespace {
// The stored setting (the one the share-and-rate screen uses) wins over the scene's address.
void OpenStorePage(const std::string& sceneAddress) {
    const std::string stored = StoredSettings::Current().GetText("StorePageAddress");
    AddressOpener::Open(stored.empty() ? sceneAddress : stored);
}
}  // namespace

void Kora_MenuHandlerMainMenu::RateUsButton() {
    // Pressing the button is what counts as rated; no result comes back from the page. From then
    // on OnEnabled hides the dialog instead of offering it.
    StoredSettings::Current().SetInt("AlreadyRated", 1);
    OpenStorePage(storePageAddress);
}

void Kora_MenuHandlerMainMenu::RateUsButtonNew() {
    StoredSettings::Current().SetInt("AlreadyRated", 1);
    // Differs from RateUsButton in its scene address and in closing the dialog. With a stored
    // address set, both buttons open the same page.
    OpenStorePage(secondStorePageAddress);
    Show(RateUsDialog, false);
}

void Kora_MenuHandlerMainMenu::MoreAppButton() { AddressOpener::Open(moreAppsAddress); }
void Kora_MenuHandlerMainMenu::ShowRateDialog() { Show(RateUsDialog, true); }

void Kora_MenuHandlerMainMenu::ShowAdd() {
    // Only the draw is made here: the rewarded video itself is the services' business.
    if (GetWorld().random.Range(1, 3) == 2)
        Log("Admob rewaded chal para");
    else
        Log("Orla rewaded chal para");
}

void Kora_MenuHandlerMainMenu::Exit() { Device::Quit(); }

// ---------------- one step back ----------------

void Kora_MenuHandlerMainMenu::Back() {
    if (Shown(loadingMenu)) return;  // a panel is on its way; the routine decides what comes next
    // The tests run from the topmost layer down, and the first one that matches ends the step, so
    // one press undoes one thing.
    if (Shown(RateUsDialog)) return Show(RateUsDialog, false);
    // Has to come before the menu's own panels: with the shop open their canvas is hidden, yet
    // Shown still reports them as shown.
    if (Shown(VehicleSelectionScript)) return DisablevehicleSelection();
    if (Shown(levelSelection)) return Show(levelSelection, false);
    // Goes through the toggle rather than Show, so the flag is cleared and an entrance column that
    // stepped aside returns.
    if (Shown(optionsMenu)) return OptionsMenu();
    if (Shown(graphicsMenu)) return GraphicsMenu();
    if (Shown(freeRideStagesMenu) || Shown(parkingStagesMenu)) {
        EnableMenu(selectVehicleMenu.Get());
        // Vehicle selection goes together with the showroom. The check matters because
        // ShowroomMenu is a toggle and would close one that is already open.
        if (!showroomMenuOn) ShowroomMenu();
        return;
    }
    if (Shown(selectVehicleMenu)) {
        if (showroomMenuOn) ShowroomMenu();
        // Closing the showroom leaves its car active, so the cars are hidden separately before the
        // mode choice appears.
        for (const Handle<SceneObject>& car : spawnedPlayerVehicles) Show(car, false);
        return EnableMenu(gameTypeMenu.Get());
    }
    // On the entrance nothing matches and the press has no effect.
    if (Shown(gameTypeMenu) || Shown(getCoinsMenu)) return EnableMenu(entranceMenu.Get());
}

}  // namespace kora
