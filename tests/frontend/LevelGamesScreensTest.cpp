// The level games' menu screens: the car and driver carousels (ownership, purchase, arrows, the
// rewarded video's coins, the loading transition) and the main menu screen (first run, toggles,
// Play's transition).
#include <gtest/gtest.h>

#include <memory>

#include "frontend/CarSelectionScript.h"
#include "frontend/CharacterSelectionScript.h"
#include "frontend/LevelGamesMenu.h"
#include "frontend/MainMenuScript.h"
#include "platform/anim/Tween.h"
#include "platform/anim/TweenRunner.h"
#include "platform/audio/Listener.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "services/AdsPluginScript.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

// Builds the car, driver, level and main menu screens from bare objects, presses their buttons by
// calling the handlers directly, and checks which objects show, what the texts say and which keys
// are stored. A screen's object is made inactive, its fields are filled, and it is activated last,
// so enabling finds everything wired. Frames then carries timed steps such as the loading wait.
// The store, the listener volume and the static selection index lie outside the world, so tests
// set or reset them where they matter. The tween runner is tied to the world and has to go before
// it.
class LevelGamesScreensTest : public test::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        MakeWorld();
        // Needs the world made just above; the runner is installed into that one world, so a test
        // that replaces the world has to install a new runner too.
        tweens = Tweens::Install(*world);
        // The volume is static and outlives the world. It is set to full here and again in
        // TearDown, so a test that mutes or lowers it does not affect its neighbours.
        Listener::SetVolume(1);
    }
    void TearDown() override {
        tweens.reset();  // it leaves the world's systems first, while the world is there
        world.reset();
        Listener::SetVolume(1);
        GameplayFixture::TearDown();
    }

    // Objects start inactive unless asked otherwise, which suits panels that a screen is expected
    // to open. Passing true gives a visible object, so a later check that it is hidden shows the
    // screen did it.
    Handle<SceneObject> Object(const char* name, bool active = false, SceneObject* parent = nullptr) {
        SceneObject* o = world->CreateObject(name, parent);
        o->SetActive(active);
        return Handle<SceneObject>(o);
    }
    // Makes an object holding one component and returns a handle to the component. Unlike Object,
    // it is active by default; pass false when fields must be filled before the component is
    // enabled.
    template <class T>
    Handle<T> With(const char* name, bool active = true) {
        return Handle<T>(Object(name, active)->template AddComponent<T>());
    }
    // Looks at the object's own flag and not at its parents, so an active child of a hidden panel
    // still counts as shown. An empty handle counts as hidden.
    static bool Shown(const Handle<SceneObject>& o) { return o && o->ActiveSelf(); }

    // A car screen over three cars priced 0, 300 and 600, shown (enabled) at once.
    CarSelectionScript* MakeCars(float timeToLoad = 0.5f) {
        // Inactive while the fields below are filled: the activation at the end is what first
        // enables the screen.
        SceneObject* panel = Object("CarScreen").Get();
        auto* c = panel->AddComponent<CarSelectionScript>();
        c->mainMenu = Object("MainMenu");
        c->levelSelection = Object("LevelSelection");
        c->loadingPanel = Object("Loading");
        // The price, lock, buy button and arrows start visible, so the first showing has to hide
        // those that do not apply to an owned first car.
        c->price = Object("Price", true);
        c->lockedImage = Object("Locked", true);
        c->insufficientCashPanel = Object("Insufficient");
        c->unlockPanel = Object("Unlock");
        c->buyButton = Object("Buy", true);
        c->leftArrow = Object("Left", true);
        c->rightArrow = Object("Right", true);
        for (const char* name : {"Car0", "Car1", "Car2"}) {
            Handle<SceneObject> car = Object(name);
            // The right arrow positions the car's first child, not the car itself, so each car
            // needs one; the arrow test reads it back through Child(0).
            Object("Body", true, car.Get());
            c->Cars.push_back(car);
        }
        // Indexed like Cars: car 1 costs 300 and car 2 costs 600.
        c->prices = {0, 300, 600};
        c->loadingBar = With<Slider>("Bar");
        // With a top of 100 the bar's value reads as the percentage, so a finished load is
        // expected at exactly 100.
        c->loadingBar->maxValue = 100;
        c->loadingPercentageText = With<Text>("Percent");
        c->Earning = With<Text>("Earning");
        c->Cash = With<Text>("Cash");
        c->timeToLoad = timeToLoad;
        panel->SetActive(true);
        return c;
    }

    // Must be reset before the world, both in TearDown and wherever a test builds a second world.
    std::unique_ptr<TweenRunner> tweens;
};

// With an empty store, showing the screen itself writes car0 as 1 and moves the index back to 0.
// The static index survives between screens, which is why a stale 2 is planted first.
TEST_F(LevelGamesScreensTest, TheFirstShowingOnAFreshInstallOwnsAndShowsCarZeroOnly) {
    CarSelectionScript::vehicleIndex = 2;  // left over from an earlier visit
    CarSelectionScript* c = MakeCars();
    EXPECT_EQ(CarSelectionScript::vehicleIndex, 0);
    EXPECT_EQ(Store().GetInt("car0", -1), 1);
    EXPECT_TRUE(Shown(c->Cars[0]));
    EXPECT_FALSE(Shown(c->Cars[1]) || Shown(c->Cars[2]));
    EXPECT_FALSE(Shown(c->buyButton) || Shown(c->lockedImage) || Shown(c->price));
    EXPECT_FALSE(Shown(c->leftArrow));
    EXPECT_EQ(c->Earning->text, "0$");
}

// The index goes 0, 1, 2, 2 on the right arrow and 1, 0, 0 on the left: a press at either end
// stays put instead of wrapping. The two arrows format the same price differently, "300 $ " going
// right and "300$" going left, and the exact strings are part of what is checked.
TEST_F(LevelGamesScreensTest, ArrowsWriteThePriceTheirOwnWayAndStopAtTheEnds) {
    CarSelectionScript* c = MakeCars();
    EXPECT_EQ(c->Cash->text, "");  // first written by an arrow
    c->RightButtonFun();
    EXPECT_EQ(c->Cash->text, "300 $ ");
    EXPECT_TRUE(Shown(c->buyButton) && Shown(c->lockedImage) && Shown(c->price));
    EXPECT_EQ(c->Cars[1]->Child(0)->GetTransform().Position(), (Vector3{0, 0.15f, 0}));
    c->RightButtonFun();
    EXPECT_FALSE(Shown(c->rightArrow));
    c->RightButtonFun();  // at the last car
    EXPECT_EQ(CarSelectionScript::vehicleIndex, 2);
    EXPECT_TRUE(Shown(c->Cars[2]));
    EXPECT_FALSE(Shown(c->Cars[1]));
    c->LeftButtonFun();
    EXPECT_EQ(c->Cash->text, "300$");
    EXPECT_TRUE(Shown(c->rightArrow) && Shown(c->leftArrow));
    c->LeftButtonFun();
    c->LeftButtonFun();
    EXPECT_EQ(CarSelectionScript::vehicleIndex, 0);
    EXPECT_FALSE(Shown(c->leftArrow));
}

TEST_F(LevelGamesScreensTest, BuyingTakesThePriceOrOpensTheNotEnoughPanelAndChangesNothing) {
    struct Case {
        int balance;
        bool bought;
    };
    // Against the price of 300, a balance of 500 leaves 200, exactly 300 leaves 0, and 299 is one
    // short and must stay 299 with no car1 key.
    for (const Case& k : {Case{500, true}, Case{300, true}, Case{299, false}}) {
        SCOPED_TRACE(k.balance);
        tweens.reset();  // it leaves the world's systems first, while the world is there
        world.reset();
        MakeWorld();
        tweens = Tweens::Install(*world);
        // The store is closed before its directory is deleted and opened again afterwards, so
        // nothing from the previous case, such as car1, carries over.
        StoredSettings::Close();  // every case starts from a fresh install
        std::filesystem::remove_all(dir / "data");
        StoredSettings::Open(dir / "data");
        // Stored before the screen is built, so its first showing already finds this balance.
        Store().SetInt("TotalEarning", k.balance);
        CarSelectionScript* c = MakeCars();
        c->RightButtonFun();
        c->BuyButton();
        if (k.bought) {
            const std::string left = std::to_string(k.balance - 300);
            EXPECT_EQ(Store().GetInt("TotalEarning", -1), k.balance - 300);
            EXPECT_EQ(Store().GetInt("car1", -1), 1);
            // The label is written twice after a purchase: at once as "200$", then by the
            // count-up, which ends on the spaced form " 200 $ ".
            EXPECT_EQ(c->Earning->text, left + "$");
            EXPECT_FALSE(Shown(c->buyButton) || Shown(c->lockedImage) || Shown(c->price));
            EXPECT_FALSE(Shown(c->insufficientCashPanel));
            Frames(40);  // the 0.4 s count-up
            EXPECT_EQ(c->Earning->text, " " + left + " $ ");
            // By now 200 or 0 coins remain against a price of 300; the second press opens the
            // not-enough panel and leaves the balance as it is.
            c->BuyButton();  // owned now: never charged twice
            EXPECT_EQ(Store().GetInt("TotalEarning", -1), k.balance - 300);
            EXPECT_TRUE(Shown(c->insufficientCashPanel));
        } else {
            EXPECT_TRUE(Shown(c->insufficientCashPanel));
            EXPECT_EQ(Store().GetInt("TotalEarning", -1), k.balance);
            EXPECT_FALSE(Store().HasKey("car1"));
        }
    }
}

// Next on an unowned car must not buy by itself, even with 1000 coins in hand: it opens the offer
// and leaves the store alone. Only the Yes that follows takes the 300, leaving 700.
TEST_F(LevelGamesScreensTest, NextOnALockedCarOffersTheUnlockAndStoresNothing) {
    Store().SetInt("TotalEarning", 1000);
    CarSelectionScript* c = MakeCars();
    c->RightButtonFun();
    c->Next();
    EXPECT_TRUE(Shown(c->unlockPanel));
    EXPECT_FALSE(Shown(c->loadingPanel));
    EXPECT_FALSE(Store().HasKey("car1"));
    EXPECT_EQ(Store().GetInt("TotalEarning", -1), 1000);

    c->Yes();  // buys it and closes the offer
    EXPECT_FALSE(Shown(c->unlockPanel));
    EXPECT_EQ(Store().GetInt("car1", -1), 1);
    EXPECT_EQ(Store().GetInt("TotalEarning", -1), 700);
}

TEST_F(LevelGamesScreensTest, NextOnAnOwnedCarFillsTheBarThenOpensTheLevelSelection) {
    CarSelectionScript* c = MakeCars(0.5f);
    c->Next();
    EXPECT_TRUE(Shown(c->loadingPanel));
    EXPECT_FALSE(Shown(c->Cars[0]));
    // The load takes 0.5 s. At 60 frames a second, 20 frames are about 0.33 s, so the cover is
    // still up; 20 more make about 0.67 s, past the end.
    Frames(20);
    EXPECT_TRUE(Shown(c->loadingPanel));
    Frames(20);
    EXPECT_TRUE(Shown(c->levelSelection));
    EXPECT_FALSE(Shown(c->loadingPanel));
    // The screen switches itself off after opening the next one, so the two are not up together.
    EXPECT_FALSE(c->Owner().ActiveSelf());
    EXPECT_EQ(c->loadingBar->Value(), 100);
    EXPECT_EQ(c->loadingPercentageText->text, " 100 %");
    EXPECT_EQ(CarSelectionScript::vehicleIndex, 0);  // kept for the level game
}

// The turntable stands behind the screen Back returns to: a car left on it would sit behind that
// screen's buttons.
TEST_F(LevelGamesScreensTest, BackTakesTheShownCarOffTheTurntableAndKeepsItsIndex) {
    CarSelectionScript* c = MakeCars(0.5f);
    c->RightButtonFun();
    ASSERT_TRUE(Shown(c->Cars[1]));
    c->Back();
    // About 0.67 s, longer than the 0.5 s given as timeToLoad, so the way back has finished before
    // the panels are checked.
    Frames(40);
    EXPECT_TRUE(Shown(c->mainMenu));
    EXPECT_FALSE(c->Owner().ActiveSelf());
    for (const Handle<SceneObject>& car : c->Cars) EXPECT_FALSE(Shown(car)) << car->name;
    EXPECT_EQ(CarSelectionScript::vehicleIndex, 1);
}

TEST_F(LevelGamesScreensTest, AWatchedVideoAddsAHundredWhileTheScreenIsUpAndNothingAfter) {
    // The screen is not handed this object through a field. It is made first so that it is already
    // in the world when the screen is enabled.
    auto ads = With<AdsPluginScript>("Ads");
    Store().SetInt("TotalEarning", 250);
    CarSelectionScript* c = MakeCars();
    ads->rewardedAdComplete.Raise();
    EXPECT_EQ(Store().GetInt("TotalEarning", -1), 350);
    EXPECT_EQ(c->Earning->text, "350");
    // Listening ends with the screen being disabled: the second raise must leave 350 rather than
    // make it 450.
    c->Owner().SetActive(false);
    ads->rewardedAdComplete.Raise();
    EXPECT_EQ(Store().GetInt("TotalEarning", -1), 350);
}

TEST_F(LevelGamesScreensTest, TheDriverScreenBuysWithItsOwnKeysAndWaitsWithoutABar) {
    Store().SetInt("TotalEarning", 260);
    SceneObject* panel = Object("DriverScreen").Get();
    // Set up by hand instead of through MakeCars, since the component and its Characters list
    // differ. No slider or percentage text is given, so the loading wait has to work without them.
    auto* d = panel->AddComponent<CharacterSelectionScript>();
    d->mainMenu = Object("Cars");
    d->levelSelection = Object("Levels");
    d->loadingPanel = Object("Loading");
    d->buyButton = Object("Buy", true);
    d->insufficientCashPanel = Object("Insufficient");
    d->leftArrow = Object("Left", true);
    d->rightArrow = Object("Right", true);
    for (const char* name : {"Driver0", "Driver1"}) d->Characters.push_back(Object(name));
    d->prices = {0, 250};
    d->Earning = With<Text>("Earning");
    d->Cash = With<Text>("Cash");
    d->timeToLoad = 0.5f;
    panel->SetActive(true);
    // The buy button's state is refreshed per frame, so a frame has to pass before it can be
    // checked, here and after the arrow below.
    Frame();
    EXPECT_EQ(Store().GetInt("Character0", -1), 1);
    EXPECT_EQ(d->Earning->text, "260$");
    EXPECT_FALSE(Shown(d->buyButton));

    d->RightButtonFun();
    EXPECT_EQ(d->Cash->text, "250$");
    Frame();
    EXPECT_TRUE(Shown(d->buyButton));  // the lock display follows every frame
    // Yes buys directly, without the offer having been opened: 260 less 250 leaves 10. The
    // purchase goes to Character1, and car1 must stay absent because the two carousels keep
    // separate keys.
    d->Yes();
    EXPECT_EQ(Store().GetInt("Character1", -1), 1);
    EXPECT_EQ(Store().GetInt("TotalEarning", -1), 10);
    EXPECT_EQ(d->Earning->text, "10$");
    EXPECT_FALSE(Store().HasKey("car1"));
    // Stepping away and back lands on index 1 again, which the log line and the final
    // CharactersIndex both confirm.
    d->LeftButtonFun();
    d->RightButtonFun();
    EXPECT_TRUE(LogRecord::Contains("Index1"));

    d->Next();
    EXPECT_TRUE(Shown(d->loadingPanel));
    Frames(40);
    EXPECT_TRUE(Shown(d->levelSelection));
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(CharacterSelectionScript::CharactersIndex, 1);
}

// --- the way back from a level scene ---

TEST_F(LevelGamesScreensTest, TheMenuOpensTheScreenALevelSceneNamedAndClearsTheName) {
    struct Case {
        const char* stored;  // nullptr: never stored
        bool oneScene, perLevel;
    };
    // The stored name must match exactly, case included: "levelsonescene" opens nothing, just like
    // an empty or absent name. In those cases the hub balance stays visible.
    for (const Case& k : {Case{"LevelsOneScene", true, false}, Case{"LevelsPerLevel", false, true},
                          Case{"", false, false}, Case{"levelsonescene", false, false}, Case{nullptr, false, false}}) {
        SCOPED_TRACE(k.stored ? k.stored : "(none)");
        tweens.reset();  // it leaves the world's systems first, while the world is there
        world.reset();
        MakeWorld();
        StoredSettings::Close();
        std::filesystem::remove_all(dir / "data");
        StoredSettings::Open(dir / "data");
        if (k.stored) Store().SetText("MenuReturnPanel", k.stored);
        // Made inactive so the panels are assigned before the menu is enabled, which happens once
        // everything is wired.
        auto menu = With<LevelGamesMenu>("LevelGames", false);
        menu->oneScenePanel = Object("LevelsOneScene");
        menu->perLevelPanel = Object("LevelsPerLevel");
        menu->panels = {menu->oneScenePanel, menu->perLevelPanel};
        menu->hubBalance = Object("HubBalance", true);
        menu->Owner().SetActive(true);
        Frame();
        EXPECT_EQ(Shown(menu->oneScenePanel), k.oneScene);
        EXPECT_EQ(Shown(menu->perLevelPanel), k.perLevel);
        EXPECT_EQ(Shown(menu->hubBalance), !(k.oneScene || k.perLevel));  // one balance on screen at a time
        // The name is used up by one opening; left in place, it would send the next entry to the
        // menu to the same panel again.
        EXPECT_EQ(Store().GetText("MenuReturnPanel"), "");
    }
}

// --- the main menu screen ---

class MainMenuScreenTest : public LevelGamesScreensTest {
protected:
    // Both marks start visible, so finding one hidden means the screen hid it. A visible mark
    // stands for a setting that is off.
    MainMenuScript* MakeScreen(float timeToLoad) {
        SceneObject* panel = Object("Screen").Get();
        auto* m = panel->AddComponent<MainMenuScript>();
        m->nextPanel = Object("CarScreen");
        m->loading = Object("Loading");
        m->audioLine = Object("AudioLine", true);
        m->vibrateLine = Object("VibrateLine", true);
        m->loadingbar = With<Slider>("Bar");
        m->loadingbar->maxValue = 100;
        m->loadingPercentageText = With<Text>("Percent");
        m->timeToLoad = timeToLoad;
        panel->SetActive(true);
        Frame();  // start
        return m;
    }
};

TEST_F(MainMenuScreenTest, AFirstRunHasSoundAndVibrationOnAndFullVolume) {
    // The volume and time scale are planted with wrong values and no setting is stored, so
    // reaching 1 for both has to come from the screen's start.
    Listener::SetVolume(0.3f);
    world->time.timeScale = 0;  // a pause left by the scene before
    MainMenuScript* m = MakeScreen(1);
    EXPECT_FALSE(Shown(m->audioLine));
    EXPECT_FALSE(Shown(m->vibrateLine));
    EXPECT_EQ(Listener::Volume(), 1);
    EXPECT_EQ(world->time.timeScale, 1);
    EXPECT_EQ(MainMenuScript::instance.Get(), m);
}

TEST_F(MainMenuScreenTest, EachToggleFlipsItsKeyAndMarkAndTwiceComesBack) {
    MainMenuScript* m = MakeScreen(1);
    // The keys are inverted: 1 stored under sound means muted and 0 means audible, and vibration
    // works the same way. A first press therefore stores 1 and shows the mark.
    m->SoundButton();
    EXPECT_EQ(Store().GetInt("sound", -1), 1);
    EXPECT_EQ(Listener::Volume(), 0);
    EXPECT_TRUE(Shown(m->audioLine));
    m->SoundButton();
    EXPECT_EQ(Store().GetInt("sound", -1), 0);
    EXPECT_EQ(Listener::Volume(), 1);
    EXPECT_FALSE(Shown(m->audioLine));

    m->VibrateButton();
    EXPECT_EQ(Store().GetInt("vibration", -1), 1);
    EXPECT_TRUE(Shown(m->vibrateLine));
    m->VibrateButton();
    EXPECT_EQ(Store().GetInt("vibration", -1), 0);
    EXPECT_FALSE(Shown(m->vibrateLine));
}

TEST_F(MainMenuScreenTest, StoredOffSettingsAreShownAtStart) {
    // Stored before the screen is made, because the settings are applied when it starts.
    Store().SetInt("sound", 1);
    Store().SetInt("vibration", 1);
    MainMenuScript* m = MakeScreen(1);
    EXPECT_TRUE(Shown(m->audioLine));
    EXPECT_TRUE(Shown(m->vibrateLine));
    EXPECT_EQ(Listener::Volume(), 0);
}

TEST_F(MainMenuScreenTest, PlayCoversTheScreenForTimeToLoadThenShowsTheNextPanelWithAFullBar) {
    MainMenuScript* m = MakeScreen(2);
    m->PlayButton();
    EXPECT_TRUE(Shown(m->loading));
    Frames(114);  // 1.9 s
    EXPECT_TRUE(Shown(m->loading));
    EXPECT_FALSE(Shown(m->nextPanel));
    // 114 and 8 frames make 122, about 2.03 s, just past the 2 s given to MakeScreen. The pair of
    // checks pins the switch between 1.9 s and that point.
    Frames(8);
    EXPECT_TRUE(Shown(m->nextPanel));
    EXPECT_FALSE(Shown(m->loading));
    EXPECT_FALSE(m->Owner().ActiveSelf());
    EXPECT_EQ(m->loadingbar->Value(), 100);
    EXPECT_EQ(m->loadingPercentageText->text, " 100 %");
}

}  // namespace
}  // namespace kora
