// The two level selections: lock icons from "UnlockedLevel", the lock dialog, the stored choice
// ("level" and "Level" are two keys), the unlock operations, the load of "GamePlay", and the
// scene-per-level loader that stores the car and starts "Level" + n.
#include <gtest/gtest.h>

#include <memory>

#include "frontend/CarSelectionScript.h"
#include "levels/LevelSceneLoader.h"
#include "levels/LevelSelection.h"
#include "levels/LevelselectionScenes.h"
#include "platform/anim/Tween.h"
#include "platform/anim/TweenRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

// The tests call the button handlers directly and step frames by hand. Both selections can stand
// in the same world and read the same store, so progress written through one is seen by the other;
// the first-run and unlock tests build on that.
class LevelSelectionTest : public test::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        // Level1 and Level3 are the numbered scenes a per-level load can reach. Level 11 has no
        // entry and no file, which the missing-scene test needs.
        settings.buildList = {"MainMenu", "GamePlay", "Level1", "Level3"};
        for (const char* scene : {"MainMenu", "GamePlay", "Level1", "Level3"})
            Write(std::string("scenes/") + scene + ".json",
                  std::string(R"({"objects": [{"name": ")") + scene + R"(Root"}]})");
        // The build list and the scene files are ready before the world is made, so nothing here
        // depends on when it reads them.
        MakeWorld();
        tweens = Tweens::Install(*world);
    }
    void TearDown() override {
        tweens.reset();  // it leaves the world's systems first, while the world is there
        world.reset();
        GameplayFixture::TearDown();
    }

    // Objects start hidden unless asked otherwise, so a panel that is shown later was shown by the
    // selection and not by the setup.
    Handle<SceneObject> Object(const std::string& name, bool active = false, SceneObject* parent = nullptr) {
        SceneObject* o = world->CreateObject(name, parent);
        o->SetActive(active);
        return Handle<SceneObject>(o);
    }
    // Ten buttons, each with its lock icon as child 0 and an image of its own.
    std::vector<Handle<Button>> Buttons(SceneObject* panel) {
        std::vector<Handle<Button>> out;
        for (int n = 1; n <= 10; ++n) {
            SceneObject* b = world->CreateObject("Level" + std::to_string(n), panel);
            b->AddComponent<Image>();
            out.emplace_back(b->AddComponent<Button>());
            // The lock starts visible, so a hidden lock proves that the selection ran. It has to
            // stay the first child, because LockShown looks at child 0 without checking the name.
            Object("Lock", true, b);
        }
        return out;
    }
    // An empty handle counts as not shown, so a false result means hidden or gone. It reads the
    // object's own flag, not that of its parents.
    static bool Shown(const Handle<SceneObject>& o) { return o && o->ActiveSelf(); }
    static bool LockShown(const Handle<Button>& b) { return b->Owner().Child(0)->ActiveSelf(); }

    // The panel stays inactive while its component is wired and is activated last, because the
    // selection reads the store and sets the lock icons on activation. The first-run test relies
    // on this: it finds "UnlockedLevel" stored without a single frame having run.
    LevelSelection* MakeOneScene() {
        SceneObject* panel = Object("Levels").Get();
        auto* s = panel->AddComponent<LevelSelection>();
        s->levelButton = Buttons(panel);
        s->lockLevelPanel = Object("LockDialog");
        s->previousPanel = Object("Cars");
        s->loading = Object("Loading");
        s->loadingbar = Handle<Slider>(Object("Bar", true)->AddComponent<Slider>());
        s->loadingbar->maxValue = 100;
        s->loadingPercentageText = Handle<Text>(Object("Percent", true)->AddComponent<Text>());
        // The frame counts in the tests, such as the 40 after BackButton, have to outlast this
        // time, so raise them together.
        s->timeToLoad = 0.5f;
        panel->SetActive(true);
        return s;
    }

    Levelselection* MakePerLevel() {
        SceneObject* panel = Object("Tracks").Get();
        auto* s = panel->AddComponent<Levelselection>();
        s->levelButton = Buttons(panel);
        s->lockDialog = Object("LockDialog");
        s->LevelSelection = Handle<SceneObject>(panel);
        s->MainMenu = Object("Cars");
        SceneObject* loading = world->CreateObject("Loading", panel);
        // The loading object must be off before the panel is activated below. It carries the
        // loader, which acts once it is shown, so an active one could start a load during setup.
        loading->SetActive(false);
        auto* loader = loading->AddComponent<LevelSceneLoader>();
        // Selection and loader refer to each other: the selection shows the loader's object, and
        // the loader gets the selection it serves.
        loader->selection = s;
        s->loading = Handle<SceneObject>(loading);
        panel->SetActive(true);
        return s;
    }

    std::unique_ptr<TweenRunner> tweens;
};

TEST_F(LevelSelectionTest, AFirstRunOpensLevelOneOnlyAndALockedChoiceIsStoredButOpensTheDialog) {
    LevelSelection* one = MakeOneScene();
    // The fallback -1 is no level number, so reading 1 proves that the selection wrote the key
    // itself.
    EXPECT_EQ(Store().GetInt("UnlockedLevel", -1), 1);
    EXPECT_FALSE(LockShown(one->levelButton[0]));
    for (size_t i = 1; i < 10; ++i) EXPECT_TRUE(LockShown(one->levelButton[i])) << i;
    one->LoadLevel("2");
    EXPECT_TRUE(Shown(one->lockLevelPanel));
    EXPECT_FALSE(Shown(one->loading));
    EXPECT_EQ(Store().GetInt("level", -1), 2);
    EXPECT_FALSE(Store().HasKey("Level"));  // the other game's key, apart by case

    Levelselection* per = MakePerLevel();
    // Here the choice and the start are two calls: LoadLevel takes the number and selectlevel
    // opens the dialog or the loading object. The one-scene selection does both in LoadLevel.
    per->LoadLevel("2");
    per->selectlevel();
    EXPECT_TRUE(Shown(per->lockDialog));
    EXPECT_FALSE(Shown(per->loading));
    EXPECT_EQ(Store().GetInt("Level", -1), 2);
    EXPECT_EQ(Store().GetInt("level", -1), 2);
    EXPECT_TRUE(LogRecord::Contains("Current Level Number2"));
}

TEST_F(LevelSelectionTest, WithThreeUnlockedTheThirdLoadsGamePlayAndTheFourthIsLocked) {
    // The stored number is the highest open level, so with 3 the choice "4" meets the dialog and
    // "3" loads. It is written before the panel is built, since activation sets the icons from it.
    Store().SetInt("UnlockedLevel", 3);
    LevelSelection* s = MakeOneScene();
    s->LoadLevel("4");
    EXPECT_TRUE(Shown(s->lockLevelPanel));
    s->OkButtonClick();
    EXPECT_FALSE(Shown(s->lockLevelPanel));

    s->LoadLevel("3");
    EXPECT_EQ(Store().GetInt("level", -1), 3);
    EXPECT_FALSE(Shown(s->lockLevelPanel));
    EXPECT_TRUE(Shown(s->loading));
    // The loop ends as soon as the scene is active. The cap of 30 frames turns a load that never
    // comes into a failed expectation instead of an endless test.
    for (int i = 0; i < 30 && world->ActiveSceneName() != "GamePlay"; ++i) Frame();
    EXPECT_EQ(world->ActiveSceneName(), "GamePlay");
}

TEST_F(LevelSelectionTest, TextThatIsNoLevelNumberChoosesNothing) {
    LevelSelection* s = MakeOneScene();
    // The whole text must be a positive number that fits an int. "3x" and " 3" are refused
    // although a lenient parser would read 3 from both, and 99999999999 is above 2147483647. One
    // panel serves all the texts, so a value stored by one would also fail the ones after it.
    for (const char* text : {"", "abc", "0", "-1", "3x", " 3", "99999999999"}) {
        SCOPED_TRACE(text);
        s->LoadLevel(text);
        EXPECT_FALSE(Store().HasKey("level"));
        EXPECT_FALSE(Shown(s->loading));
        EXPECT_EQ(s->levelNum, 1);
    }
}

TEST_F(LevelSelectionTest, TheOneSceneUnlockWaitsForTheNextShowingTheOtherRefreshesAtOnce) {
    LevelSelection* one = MakeOneScene();
    one->Unlocklevelbutton();
    EXPECT_EQ(Store().GetInt("UnlockedLevel", -1), 2);
    EXPECT_FALSE(one->IsLocked(2));
    // The store already counts level 2 as open while its icon still shows the lock. Hiding and
    // showing the panel sets the icons again.
    EXPECT_TRUE(LockShown(one->levelButton[1]));
    one->Owner().SetActive(false);
    one->Owner().SetActive(true);
    EXPECT_FALSE(LockShown(one->levelButton[1]));

    // This panel is built with 2 already stored, so index 2, which is level 3, is its first locked
    // button. Unlocking raises the number to 3 and also switches off that button's own image.
    Levelselection* per = MakePerLevel();
    EXPECT_TRUE(LockShown(per->levelButton[2]));
    EXPECT_TRUE(per->levelButton[2]->Owner().GetComponent<Image>()->IsEnabled());
    per->unlocklevelbutton();
    EXPECT_EQ(Store().GetInt("UnlockedLevel", -1), 3);
    EXPECT_FALSE(LockShown(per->levelButton[2]));
    EXPECT_FALSE(per->levelButton[2]->Owner().GetComponent<Image>()->IsEnabled());
}

TEST_F(LevelSelectionTest, MoreUnlockedThanButtonsOpensThemAll) {
    // 11 is one more than there are buttons, so walking the icons up to the stored number would
    // run past the end of the list.
    Store().SetInt("UnlockedLevel", 11);
    LevelSelection* s = MakeOneScene();
    for (size_t i = 0; i < 10; ++i) EXPECT_FALSE(LockShown(s->levelButton[i])) << i;
}

TEST_F(LevelSelectionTest, BackFillsTheBarAndReturnsToThePreviousPanel) {
    LevelSelection* s = MakeOneScene();
    s->BackButton();
    // The loading object is up at once, while the previous panel is checked after the bar has had
    // its frames to fill.
    EXPECT_TRUE(Shown(s->loading));
    Frames(40);
    EXPECT_TRUE(Shown(s->previousPanel));
    EXPECT_FALSE(Shown(s->loading));
    EXPECT_FALSE(s->Owner().ActiveSelf());
    EXPECT_EQ(s->loadingPercentageText->text, " 100 %");
}

TEST_F(LevelSelectionTest, AModeNeverStoredSelectsNothing) {
    Levelselection* s = MakePerLevel();
    s->modeselction();
    EXPECT_FALSE(Shown(s->loading));
    EXPECT_FALSE(Shown(s->lockDialog));
    // Nothing but this key changes between the two calls, so the loading object appears because a
    // mode is now stored.
    Store().SetInt("Selectedmode", 2);
    s->modeselction();
    EXPECT_TRUE(Shown(s->loading));
}

TEST_F(LevelSelectionTest, TheLoadingObjectStoresTheCarAndStartsTheStoredLevelButNotOnBack) {
    // The index is static and outlives the test, so the last line sets it back to 0 for the tests
    // that follow.
    CarSelectionScript::vehicleIndex = 2;
    Store().SetInt("UnlockedLevel", 3);
    Levelselection* s = MakePerLevel();
    s->BackButton();  // the same object covers the way back
    Frames(70);
    EXPECT_TRUE(Shown(s->MainMenu));
    EXPECT_FALSE(Shown(s->loading));
    // The world has loaded no scene yet, so its name is empty. Together with the missing "Vehicle"
    // key this shows that the loader did not act on the way back.
    EXPECT_EQ(world->ActiveSceneName(), "");
    EXPECT_FALSE(Store().HasKey("Vehicle"));

    // The loading object is a child of this panel and cannot become active in the hierarchy until
    // the panel is on again.
    s->Owner().SetActive(true);
    s->LoadLevel("3");
    s->selectlevel();
    EXPECT_TRUE(Shown(s->loading));
    for (int i = 0; i < 30 && world->ActiveSceneName() != "Level3"; ++i) Frame();
    EXPECT_EQ(world->ActiveSceneName(), "Level3");
    EXPECT_EQ(Store().GetInt("Vehicle", -1), 2);
    CarSelectionScript::vehicleIndex = 0;
}

TEST_F(LevelSelectionTest, ALevelSceneThatIsNotThereKeepsTheSelectionUsable) {
    // With 11 stored, level 11 passes the lock check, so the attempt fails at the scene load and
    // not at the dialog. The loading object must then go away again, or it would cover a panel
    // that is still in use.
    Store().SetInt("UnlockedLevel", 11);
    Levelselection* s = MakePerLevel();
    s->LoadLevel("11");  // after the tenth level
    s->selectlevel();
    Frames(5);
    EXPECT_EQ(world->ActiveSceneName(), "");
    EXPECT_FALSE(Shown(s->loading));
    EXPECT_TRUE(s->Owner().ActiveSelf());
}

}  // namespace
}  // namespace kora
