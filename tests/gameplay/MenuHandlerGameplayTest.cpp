// The in-game menu: display refresh, sound toggle, pause, canvases, car reset, scene buttons, and
// its two small companions.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "gameplay/Kora_ButtonSkip.h"
#include "gameplay/Kora_MenuHandlerGameplay.h"
#include "gameplay/Kora_OrlaAdsWatchVideoToContinue.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/gameplay/GameplayFixture.h"
#include "tests/gameplay/TestComponents.h"

namespace kora {
namespace {

// Builds the in-game interface in code, calls the menu's operations directly or steps frames, and
// reads the result back from the panels, labels, time scale, audio and stored settings. MakeMenu
// is enough for tests of the menu alone; MenuAndPlay adds a spawned car and a running play. Audio
// state, stored settings and the gameplay events are reached statically rather than through the
// world, so they can outlast it. Tests that go through several setups therefore drop the world
// first and, where stored values matter, open a separate settings location.
class MenuTest : public test::GameplayFixture {
protected:
    // The in-game interface of a gameplay scene, wired as a scene file would wire it.
    Kora_MenuHandlerGameplay* MakeMenu() {
        // An existing world is kept, so a test can put an arena in it or load a scene before the
        // menu is added.
        if (!world) MakeWorld();
        SceneObject* play = world->CreateObject("GameplayCanvas");
        play->AddComponent<Canvas>();
        play->AddComponent<RectTransform>()->Stretch();
        SceneObject* over = world->CreateObject("GameOverCanvas");
        over->AddComponent<Canvas>();
        over->SetActive(false);
        SceneObject* options = world->CreateObject("OptionsMenu");
        options->SetActive(false);
        SceneObject* rate = world->CreateObject("RateUsDialog");
        rate->SetActive(false);

        // The fields are filled only after AddComponent has returned, so nothing that runs while
        // the component is being added can rely on them.
        menu = world->CreateObject("Menu")->AddComponent<Kora_MenuHandlerGameplay>();
        menu->gameplayCanvas = play;
        menu->gameoverCanvas = over;
        menu->optionsMenu = options;
        menu->RateUsDialog = rate;
        menu->totalEnergyBar = world->CreateObject("Energy", play)->AddComponent<Slider>();
        menu->nosBar = world->CreateObject("Nitro", play)->AddComponent<Slider>();
        menu->totalPointsLabel = world->CreateObject("Coins", play)->AddComponent<Text>();
        menu->enemiesLeftLabel = world->CreateObject("Enemies", play)->AddComponent<Text>();
        SceneObject* bar = world->CreateObject("OverSpeedBar", play);
        menu->overSpeedBarAnimator = bar->AddComponent<Animator>();
        menu->overSpeedBarText = world->CreateObject("OverSpeedText", bar)->AddComponent<Text>();
        menu->soundSprite = world->CreateObject("SoundButton", play)->AddComponent<Image>();
        menu->soundsONSprite = "SoundOn";
        menu->soundsOFFSprite = "SoundOff";
        return menu;
    }
    // Menu and a running play of `mode`, after the first frame.
    Kora_PlayerHandler* MenuAndPlay(GameType mode = GameType::freeRoamMode) {
        // The menu comes first so that it is already listening when the play spawns its car. The
        // other way round it would miss the event that gives it playerHandler and playerCar.
        MakeMenu();
        return StartPlay(mode);
    }

    // Belongs to the world: after world.reset() or a scene change it must not be used until
    // MakeMenu has set it again.
    Kora_MenuHandlerGameplay* menu = nullptr;
};

// The stored number works as a mute flag, not a loudness: 0 or no key means sound on, while 1 and
// 3 both mean off. Toggling writes 1 for muted and 0 for on.
TEST_F(MenuTest, SoundFollowsTheStoredVolumeAndTogglesBack) {
    struct Case {
        int stored;  // -1: no key
        bool on;
    } cases[] = {{-1, true}, {0, true}, {1, false}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        world.reset();
        // Each case gets its own location, volume0 for -1 up to volume4 for 3, so the key written
        // by one case cannot be found by the next.
        StoredSettings::Open(dir / ("volume" + std::to_string(c.stored + 1)));
        if (c.stored >= 0) Store().SetInt("PlayerVolume", c.stored);
        MakeMenu();
        Frame();
        EXPECT_EQ(menu->soundsOn, c.on);
        EXPECT_FLOAT_EQ(GameAudio::Volume(), c.on ? 1 : 0);
        EXPECT_EQ(menu->soundSprite->sprite, c.on ? "SoundOn" : "SoundOff");
        EXPECT_EQ(Store().HasKey("PlayerVolume"), c.stored >= 0) << "starting never writes the key";

        menu->EnableSound();
        EXPECT_EQ(menu->soundsOn, !c.on);
        EXPECT_FLOAT_EQ(GameAudio::Volume(), c.on ? 0 : 1);
        EXPECT_EQ(Store().GetInt("PlayerVolume"), c.on ? 1 : 0);
        menu->EnableSound();
        EXPECT_EQ(menu->soundsOn, c.on);
        EXPECT_EQ(menu->soundSprite->sprite, c.on ? "SoundOn" : "SoundOff");
        // Two toggles from no key leave a stored 0, as max(-1, 0) expects: the first writes 1, the
        // second 0. From 3 they write 0 and then 1.
        EXPECT_EQ(Store().GetInt("PlayerVolume"), c.stored == 3 ? 1 : std::max(c.stored, 0))
            << "back to the first state (a stored 3 comes back as plain muted)";
    }
}

TEST_F(MenuTest, StartClearsTheAudioPauseOfAnEarlierPlay) {
    // Set before the menu exists, as a play left while paused would leave it.
    GameAudio::SetPaused(true);
    MakeMenu();
    Frame();
    EXPECT_FALSE(GameAudio::IsPaused());
}

TEST_F(MenuTest, OptionsMenuFreezesThePlayAndRestoresThePropertiesTimeScale) {
    MenuAndPlay();
    // Differs from the 1.2 of the properties, so a menu that saved the old scale and put it back
    // would end at 0.7 and fail.
    world->time.timeScale = 0.7f;
    menu->OptionsMenu();
    EXPECT_TRUE(menu->optionsMenuOn);
    EXPECT_TRUE(menu->optionsMenu->ActiveSelf());
    EXPECT_FLOAT_EQ(world->time.timeScale, 0);
    EXPECT_TRUE(GameAudio::IsPaused());
    Frames(10);
    menu->OptionsMenu();
    EXPECT_FALSE(menu->optionsMenuOn);
    EXPECT_FALSE(menu->optionsMenu->ActiveSelf());
    EXPECT_FLOAT_EQ(world->time.timeScale, 1.2f) << "the properties' value, not the one before";
    EXPECT_FALSE(GameAudio::IsPaused());
}

TEST_F(MenuTest, DisplayShowsTheCarAndRefreshesEveryFortyGameMilliseconds) {
    Kora_PlayerHandler* car = MenuAndPlay();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(menu->playerHandler.Get(), car);
    EXPECT_EQ(menu->playerCar.Get(), car->GetComponent<VehicleController>());
    car->GetComponent<VehicleController>()->nitro = 40;
    // Count refreshes over one real second at time scale 1.2, in frames of 1/600 s.
    std::vector<std::string> shown;
    // The coins change every frame, so each refresh shows a new text and the list counts
    // refreshes. A frame is 1.2 / 600 = 0.002 game seconds, which makes one refresh in about 20
    // frames.
    for (int frame = 0; frame < 600; ++frame) {
        car->totalCoins = frame;
        Frame(1.0 / 600);
        if (shown.empty() || shown.back() != menu->totalPointsLabel->text) shown.push_back(menu->totalPointsLabel->text);
    }
    // 1.2 game seconds / 0.04 = 30 refreshes (each wait starts in the frame the last one ended).
    EXPECT_GE(shown.size(), 28u);
    // The bounds leave room for the label's first text and for waits that end a frame late.
    EXPECT_LE(shown.size(), 31u);
    // Both bars show a fraction of 100, so the nitro of 40 set above reads about 0.4.
    EXPECT_NEAR(menu->totalEnergyBar->value, car->totalEnergy / 100, 1e-3f);
    // The tank refills a little between the last refresh and now.
    EXPECT_NEAR(menu->nosBar->value, car->GetComponent<VehicleController>()->nitro / 100, 0.005f);
    EXPECT_LT(menu->nosBar->value, 0.5f);
    EXPECT_EQ(menu->enemiesLeftLabel->text, "") << "no arena in this scene";

    world->time.timeScale = 0;  // frozen: the display stops too
    const std::string before = menu->totalPointsLabel->text;
    // No earlier frame used this value, so a single refresh during the freeze would change the
    // label.
    car->totalCoins = 99999;
    Frames(60);
    EXPECT_EQ(menu->totalPointsLabel->text, before);
}

TEST_F(MenuTest, OverSpeedBarFromTheThresholdOn) {
    Kora_PlayerHandler* car = MenuAndPlay();
    ASSERT_NE(car, nullptr);
    car->overSpeedCoins = 12;
    // Exactly at the threshold, which counts as over speed; 59.9 below is just under it.
    car->speed = 60;
    menu->RefreshDisplay();
    EXPECT_TRUE(menu->overSpeedBarAnimator->GetBool("BarEnabled"));
    EXPECT_EQ(menu->overSpeedBarText->text, "12");
    car->overSpeedCoins = 0;
    car->speed = 59.9f;
    menu->RefreshDisplay();
    EXPECT_FALSE(menu->overSpeedBarAnimator->GetBool("BarEnabled"));
    EXPECT_EQ(menu->overSpeedBarText->text, "12") << "the text keeps its last value";
}

TEST_F(MenuTest, ArenaShowsKnockedOutOverOpponents) {
    MakeWorld();
    // The arena must be in the world before the play starts, since the spawn is what hands it the
    // car. MakeMenu then keeps this world instead of making another.
    auto* arena = world->CreateObject("Arena")->AddComponent<test::Kora_ArenaHandler>();
    // The total on the label is the length of this list; the entries need not hold cars.
    arena->aiCars.resize(5);
    arena->diedAICars = 2;
    Kora_PlayerHandler* car = MenuAndPlay(GameType::arenaMode);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(arena->playerVehicle.Get(), &car->Owner()) << "the spawn hands the car to the arena";
    menu->RefreshDisplay();
    EXPECT_EQ(menu->enemiesLeftLabel->text, "2/5");
}

TEST_F(MenuTest, NitroBarReadsZeroWithoutAVehicleController) {
    MakeMenu();
    Frame();
    SceneObject* bare = world->CreateObject("Bare");
    bare->AddComponent<RigidBody>()->useGravity = false;
    auto* handlerOnly = bare->AddComponent<Kora_PlayerHandler>();
    // Calls the listener directly with a car that has a handler but no VehicleController, so no
    // play has to be started.
    menu->GameplayHandler_OnPlayerSpawned(handlerOnly);
    // A nonzero value first: a refresh that merely skipped the bar when there is no controller
    // would leave 0.7 and fail.
    menu->nosBar->SetValue(0.7f);
    menu->RefreshDisplay();
    EXPECT_FALSE(menu->playerCar);
    EXPECT_FLOAT_EQ(menu->nosBar->value, 0);
}

TEST_F(MenuTest, DeathSwapsTheCanvases) {
    Kora_PlayerHandler* car = MenuAndPlay();
    ASSERT_NE(car, nullptr);
    handler->GameOver(GameOverState::GameOver);
    // Half of the wait: the game-over screen must not come at the moment of death, and the
    // gameplay canvas stays up until then.
    Frames(60);
    EXPECT_TRUE(menu->gameplayCanvas->ActiveSelf());
    Frames(60);  // past 2 game seconds
    EXPECT_FALSE(menu->gameplayCanvas->ActiveSelf());
    EXPECT_TRUE(menu->gameoverCanvas->ActiveSelf());
}

TEST_F(MenuTest, DisabledMenuHearsNoEvents) {
    MenuAndPlay();
    menu->Owner().SetActive(false);
    // The listeners go with the active state of the menu's object. The check also relies on the
    // menu being the only subscriber here; another one in the fixture would make it fail.
    EXPECT_FALSE(Kora_GameplayHandler::OnPlayerDied.HasListeners());
    EXPECT_FALSE(Kora_GameplayHandler::OnPlayerSpawned.HasListeners());
    menu->Owner().SetActive(true);
    EXPECT_TRUE(Kora_GameplayHandler::OnPlayerDied.HasListeners());
}

TEST_F(MenuTest, ResetCarPutsTheCarBackAtTheSpawnPointAtRest) {
    Kora_PlayerHandler* car = MenuAndPlay();
    ASSERT_NE(car, nullptr);
    handler->spawnPoint->SetPositionAndRotation({4, 1, 9}, Quaternion::Euler(0, 30, 0));
    car->GetTransform().SetPositionAndRotation({50, 3, -20}, Quaternion::Euler(80, 0, 10));
    // Both speeds start nonzero, so the exact comparisons with zero below show that the reset
    // stopped the car and did not only move it.
    car->rigid->SetVelocity({5, 1, 20});
    car->rigid->SetAngularVelocity({1, 2, 3});
    menu->ResetCar();
    EXPECT_NEAR(Vector3::Distance(car->GetTransform().Position(), {4, 1, 9}), 0, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(car->GetTransform().Rotation(), Quaternion::Euler(0, 30, 0)), 0, 0.01f);
    EXPECT_EQ(car->rigid->Velocity(), Vector3::Zero());
    EXPECT_EQ(car->rigid->AngularVelocity(), Vector3::Zero());
}

TEST_F(MenuTest, ResetCarOnTheHighwayKeepsTheCarWhereTheRoadIs) {
    Kora_PlayerHandler* car = MenuAndPlay();
    ASSERT_NE(car, nullptr);
    // The mode is switched after the start, so ResetCar has to ask the handler for it at the
    // moment of the call.
    handler->_gameType = Kora_GameplayHandler::GameType::highwayMode;
    handler->spawnPoint->SetPositionAndRotation({0, 1, 0}, Quaternion::Identity());
    car->GetTransform().SetPositionAndRotation({6, 0.5f, 840}, Quaternion::Euler(0, 70, 20));
    menu->ResetCar();
    // Across and up come from the spawn point, the distance along the road from the car: x 0 and y
    // 1, but z stays 840. Taking the whole spawn position would throw the car 840 back.
    EXPECT_NEAR(Vector3::Distance(car->GetTransform().Position(), {0, 1, 840}), 0, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(car->GetTransform().Rotation(), Quaternion::Identity()), 0, 0.01f);
}

TEST_F(MenuTest, SceneButtons) {
    MakeWorld();
    ASSERT_TRUE(world->LoadSceneNow("Play"));
    // Made after the load, because changing the scene removes the objects of the one before. That
    // is also why MakeMenu is called again after the second load.
    MakeMenu();
    Frame();
    menu->MainMenu();
    // The button only asks for the scene; the change is expected after the next frame.
    Frame();
    EXPECT_EQ(world->ActiveSceneName(), "Menu") << "build index 0";
    ASSERT_TRUE(world->LoadSceneNow("Play"));
    MakeMenu();
    world->time.timeScale = 0;
    Frame();
    menu->RestartScene();
    Frame();
    EXPECT_EQ(world->ActiveSceneName(), "Play");
    // The menu was added by the test and is not part of the scene, so its absence together with
    // PlayRoot shows that the scene was loaded anew, not kept.
    EXPECT_EQ(world->Find("Menu"), nullptr) << "a fresh copy of the scene";
    EXPECT_NE(world->Find("PlayRoot"), nullptr);
    EXPECT_FLOAT_EQ(world->time.timeScale, 0) << "the next scene sets the time scale";
}

TEST_F(MenuTest, RateDialogAndMenus) {
    MakeMenu();
    Frame();
    menu->ShowRateDialog();
    EXPECT_TRUE(menu->RateUsDialog->ActiveSelf());
    // Shown directly, without pausing, so EnableMenu has to hide the panel whether or not the play
    // is paused.
    menu->optionsMenu->SetActive(true);
    SceneObject* other = world->CreateObject("Help");
    other->SetActive(false);
    menu->EnableMenu(other);
    EXPECT_FALSE(menu->optionsMenu->ActiveSelf());
    EXPECT_TRUE(other->ActiveSelf());
}

// One panel at a time: Escape closes the top one, never the pause together with a dialog over it,
// and a dialog closed with the pause does not come back with the next one.
TEST_F(MenuTest, EscapeClosesTheTopPanelAndTheNextPauseOpensClean) {
    MenuAndPlay();
    SceneObject* help = world->CreateObject("Help");
    help->SetActive(false);
    // All four flags are compared at once, so a step that also changes a panel it should leave
    // alone fails too.
    auto open = [&] { return std::make_tuple(menu->optionsMenuOn, menu->optionsMenu->ActiveSelf(),
                                             menu->RateUsDialog->ActiveSelf(), help->ActiveSelf()); };
    using S = std::tuple<bool, bool, bool, bool>;  // paused, pause shown, dialog, help

    // With nothing open, Back opens the pause, so the same key both pauses and closes.
    menu->Back();
    EXPECT_EQ(open(), S(true, true, false, false));
    menu->ShowRateDialog();
    EXPECT_EQ(open(), S(true, true, true, false));
    menu->Back();
    EXPECT_EQ(open(), S(true, true, false, false)) << "the dialog goes, the pause stays";
    EXPECT_FLOAT_EQ(world->time.timeScale, 0);
    // Another menu replaces the pause panel on screen but does not end the pause: the first flag
    // stays true while the second turns false.
    menu->EnableMenu(help);
    EXPECT_EQ(open(), S(true, false, false, true));
    menu->Back();
    EXPECT_EQ(open(), S(true, true, false, false)) << "back from a menu to the pause";
    // The dialog's own close button hid it: Escape then closes the pause.
    menu->ShowRateDialog();
    // Hidden without telling the menu, so Back has to go by what is really shown. Going by the
    // last dialog opened would waste this press on a hidden one and leave the play paused.
    menu->RateUsDialog->SetActive(false);
    menu->Back();
    EXPECT_EQ(open(), S(false, false, false, false));
    EXPECT_FLOAT_EQ(world->time.timeScale, 1.2f);
    // Resumed with the pause button while the dialog is up: the next pause opens without it.
    menu->Back();
    menu->ShowRateDialog();
    menu->OptionsMenu();
    EXPECT_EQ(open(), S(false, false, false, false));
    // Only the pause may come up here; a dialog left active under the resumed play would show as a
    // true third flag.
    menu->Back();
    EXPECT_EQ(open(), S(true, true, false, false));
}

TEST_F(MenuTest, GameOverTakesTheScreenFromThePauseAndEscapeLeavesItAlone) {
    MenuAndPlay();
    handler->GameOver(GameOverState::GameOver);
    Frames(100);  // most of the 2 game seconds
    // Paused in the very frame the panel comes.
    menu->Back();
    menu->ShowRateDialog();
    // Called directly, so that the pause and the end meet at this exact point without depending on
    // how many frames the wait takes.
    menu->GameplayHandler_OnPlayerDied();
    EXPECT_TRUE(menu->gameoverCanvas->ActiveSelf());
    EXPECT_FALSE(menu->optionsMenu->ActiveSelf());
    EXPECT_FALSE(menu->RateUsDialog->ActiveSelf());
    EXPECT_FALSE(menu->optionsMenuOn);
    world->time.timeScale = 0;
    // If both calls still toggled the pause, the panel would be hidden again at the end of each
    // round, but the resume would have set the time scale to 1.2. The time scale check catches
    // that.
    for (int i = 0; i < 2; ++i) {
        menu->Back();
        menu->OptionsMenu();  // the pause button, were it reachable
        EXPECT_FALSE(menu->optionsMenu->ActiveSelf());
        EXPECT_TRUE(menu->gameoverCanvas->ActiveSelf());
        EXPECT_FLOAT_EQ(world->time.timeScale, 0) << "a finished play stays frozen";
    }
}

TEST_F(MenuTest, ThePlayedSceneBecomesTheRememberedChoice) {
    MakeWorld();
    ASSERT_TRUE(world->LoadSceneNow("Play"));
    MakeMenu();
    StartPlay(GameType::highwayMode);
    EXPECT_EQ(Store().GetText("SceneIndex"), "Play");
    // The default of -1 tells a missing key from a stored mode; highwayMode is stored as 1.
    EXPECT_EQ(Store().GetInt("ModeIndex", -1), 1);
    // A scene outside the build list (a tool scene) is nobody's choice.
    world.reset();
    // A fresh location, since the first half has already stored SceneIndex in the other one.
    StoredSettings::Open(dir / "tool");
    MakeMenu();
    Frame();
    EXPECT_FALSE(Store().HasKey("SceneIndex"));
}

TEST_F(MenuTest, ButtonsReachTheOperationsByName) {
    MakeMenu();
    // Buttons find these operations by text, so a renamed or unregistered one would still compile
    // and fail only when looked up.
    for (const char* name : {"OptionsMenu", "EnableSound", "ResetCar", "RestartScene", "MainMenu", "ShowRateDialog",
                             "EnableMenu"})
        EXPECT_NE(UiActions::Find(*menu, name), nullptr) << name;
    const UiActions::Action* rate = UiActions::Find(*menu, "ShowRateDialog");
    ASSERT_NE(rate, nullptr);
    rate->call(*menu, {});
    EXPECT_TRUE(menu->RateUsDialog->ActiveSelf());
    EXPECT_NE(UiActions::Find(*MakeHandler(GameType::freeRoamMode), "ContinueToGame"), nullptr);
}

TEST_F(MenuTest, SkipButtonHidesItself) {
    MakeWorld();
    SceneObject* button = world->CreateObject("Skip");
    auto* skip = button->AddComponent<Kora_ButtonSkip>();
    const UiActions::Action* click = UiActions::Find(*skip, "OnClick");
    ASSERT_NE(click, nullptr);
    // The action is given the component, but it is the whole button object that has to go
    // inactive.
    click->call(*skip, {});
    EXPECT_FALSE(button->ActiveSelf());
}

TEST_F(MenuTest, WatchVideoPanelRemovesItselfWhenContinuesAreOff) {
    for (bool offered : {false, true}) {
        SCOPED_TRACE(offered);
        world.reset();
        // Written before the world is made, so that the panel's first frame already meets the
        // setting of this case.
        WriteProperties(offered ? R"(, "useOrlaAdsForContinueTheGame": true)" : "");
        MakeWorld();
        SceneObject* panel = world->CreateObject("WatchVideo");
        auto* offer = panel->AddComponent<Kora_OrlaAdsWatchVideoToContinue>();
        EXPECT_FLOAT_EQ(offer->counter, 6);
        Frame();
        // When continues are off, the first frame must both hide the object and disable the
        // component; when they are on, it leaves both alone.
        EXPECT_EQ(panel->ActiveSelf(), offered);
        EXPECT_EQ(offer->IsEnabled(), offered);
    }
}

}  // namespace
}  // namespace kora
