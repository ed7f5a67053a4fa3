// The scene-per-level game in a small level scene: the HUD's clock, count-down, stars, gate and
// buttons; the checkpoint and crash trigger; the course rules and the car choice; and the result
// screen's credit, banners, unlocks and buttons.

#include "LevelScenesFixture.h"

#include "cameras/SmoothFollow.h"
#include "levels/LevelCourse.h"
#include "levels/LevelSceneSetup.h"
#include "levels/PlayerTriger.h"
#include "platform/anim/Animator.h"
#include "platform/render/ParticleSystem.h"

namespace kora::test {
namespace {

// Gives an empty string when the key is missing or holds another type, so a test fails on the
// comparison instead of throwing. Numbers such as "earning" are read with std::get instead.
std::string Reported(const char* key) {
    const auto& all = RunReport::All();
    auto it = all.find(key);
    return it != all.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : "";
}

TEST(HudClock, LabelsFollowTheTimeLeft) {
    struct Case {
        float secondsLeft;
        const char* expected;
    };
    // Seconds are cut, not rounded: 89.98 gives 1:29 and 59.5 gives 59Sec. Above a minute they are
    // padded to two digits, so 61 gives 1:01. At exactly 60 the text passed in is kept, and just
    // below zero the label stays at 0Sec instead of showing a minus sign.
    const Case cases[] = {{89.98f, "1:29"}, {75.4f, "1:15"}, {61.0f, "1:01"}, {60.0f, "(as before)"},
                          {59.5f, "59Sec"}, {45.7f, "45Sec"}, {9.99f, "9Sec"}, {-0.01f, "0Sec"}};
    for (const Case& c : cases) EXPECT_EQ(HudCameraScript::ClockText(c.secondsLeft, "(as before)"), c.expected) << c.secondsLeft;
    EXPECT_EQ(HudCameraScript::StartText(90), " 90 Sec");
}

using LevelHud = LevelScenesFixture;

TEST_F(LevelHud, StartHidesTheControlsCountsDownAndLetsTheClockRunFromTheFirstFrame) {
    HudCameraScript& h = LoadLevel();
    // The label has gone through one tick: 90 - 0.02 = 89.98, cut to 1:29.
    EXPECT_EQ(Label("Ui/Time"), "1:29");  // 90 s at start, a frame already gone
    EXPECT_EQ(h.cameraPosition, 2);
    // Comes from levelNumber 3 of the scene's LevelSceneSetup.
    EXPECT_EQ(h.levelpref, 3);
    EXPECT_EQ(h.CameraTarget.Get(), &Obj("Main Camera"));
    EXPECT_FALSE(Shown("Ui/Controls"));
    EXPECT_TRUE(Device::NeverSleep());

    // 3 at 1 s, 2 at 2.3 s, 1 at 3.6 s, the controls at 4.9 s.
    Run(1.04);
    // With the tick made by LoadLevel this is 1.06 s. Each further 1.3 s adds 65 ticks, so the
    // checks fall at 2.36, 3.66 and 4.96 s, always 0.06 s after a change is due.
    EXPECT_TRUE(Shown("Ui/Three"));
    Run(1.3);
    EXPECT_FALSE(Shown("Ui/Three"));
    EXPECT_TRUE(Shown("Ui/Two"));
    Run(1.3);
    EXPECT_TRUE(Shown("Ui/One"));
    EXPECT_FALSE(Shown("Ui/Controls"));
    Run(1.3);
    EXPECT_FALSE(Shown("Ui/One"));
    EXPECT_TRUE(Shown("Ui/Controls"));
    // The clock has run through the count-down as well, from the first tick to 4.96 s. The
    // tolerance is one and a half ticks.
    EXPECT_NEAR(h.mytime, 90 - 4.96f, 0.03f);

    // The pause stops the clock and hides the controls until the resume.
    h.pauseFunction();
    // Taken after the pause call, so the 250 ticks that follow must not change it at all.
    const float heldAt = h.mytime;
    Run(5);
    EXPECT_FLOAT_EQ(h.mytime, heldAt);
    EXPECT_TRUE(Shown("Ui/Pause"));
    EXPECT_FALSE(Shown("Ui/Controls"));
    h.resumeFunction();
    EXPECT_FALSE(Shown("Ui/Pause"));
    EXPECT_TRUE(Shown("Ui/Controls"));

    // The camera button's views: the start is the middle one, each press moves the follow camera on,
    // and three presses bring the counter back to 2.
    auto& follow = *Obj("Main Camera").GetComponent<SmoothFollow>();
    // These are entries 2, 0 and 1 of the scene's distances and heights: from the middle view on
    // to the last, round to the first, and back to the middle.
    const std::pair<float, float> views[] = {{11, 5}, {4, 2}, {7, 3}};  // after presses 1, 2, 3
    Frame();
    EXPECT_FLOAT_EQ(follow.distance, 7);
    EXPECT_FLOAT_EQ(follow.height, 3);
    for (const auto& [distance, height] : views) {
        h.switchCameraFunction();
        // The press changes the view, and the tick gives the follow camera a chance to take it
        // over before it is read.
        Frame();
        EXPECT_FLOAT_EQ(follow.distance, distance);
        EXPECT_FLOAT_EQ(follow.height, height);
    }
    EXPECT_EQ(h.cameraPosition, 2);
}

TEST_F(LevelHud, ScoreBandsLightStarsThatStayLit) {
    struct Case {
        int score;
        bool first, second, third;
    };
    // Thresholds 100, 200, 300: the second band starts at 210 and the third at 310.
    const Case cases[] = {{150, true, false, false}, {205, false, false, false}, {210, false, true, false},
                          {310, false, false, true}, {99, false, false, false}};
    // The scene is loaded afresh for each case, because a star lit by one score would stay lit and
    // spoil the next. A score of 205 lies in the gap between the first band and the second, so it
    // lights nothing.
    for (const Case& c : cases) {
        LoadLevel();
        Points().score = c.score;
        Frame();
        EXPECT_EQ(Shown("Ui/Star1"), c.first) << c.score;
        EXPECT_EQ(Shown("Ui/Star2"), c.second) << c.score;
        EXPECT_EQ(Shown("Ui/Star3"), c.third) << c.score;
        EXPECT_EQ(Label("Ui/Score"), std::to_string(c.score));
    }
    LoadLevel();
    Points().score = 150;
    Frame();
    // Fx1 does not play on awake, so the star must have started it.
    EXPECT_TRUE(Obj("Ui/Fx1").GetComponent<ParticleSystem>()->IsPlaying());
    Points().score = 0;
    Frame();
    // A score of 0 is below the first threshold, yet the star lit at 150 remains.
    EXPECT_TRUE(Shown("Ui/Star1"));
}

TEST_F(LevelHud, PickedStarsShowTheirIconAndStopTheirEffectAndTheGateOpensOnTheFlag) {
    LoadLevel();
    Points().isPick = true;
    // A count of 2 shows the second icon alone. The first stays dark because the test jumps to 2
    // without passing through 1.
    Points().starCount = 2;
    Frame();
    EXPECT_TRUE(Shown("Ui/Picked2"));
    EXPECT_FALSE(Shown("Ui/Picked1"));
    // Fx2 plays from the start in this scene, so its silence comes from the pickup.
    EXPECT_FALSE(Obj("Ui/Fx2").GetComponent<ParticleSystem>()->IsPlaying());
    EXPECT_EQ(hud->s, 2);

    // A star count past the icons is ignored, not read out of bounds.
    Points().starCount = 7;
    Frame();

    // Picking up stars does not open the gate; it waits for isOpen.
    EXPECT_FALSE(Obj("Gate").GetComponent<Animator>()->IsEnabled());
    Points().isOpen = true;
    Frame();
    EXPECT_TRUE(Obj("Gate").GetComponent<Animator>()->IsEnabled());
}

TEST_F(LevelHud, CheckpointAddsTwentyFiveSecondsAndIsUsedUp) {
    HudCameraScript& h = LoadLevel();
    // A low, round value makes the sum plain: 10 + 25 = 35. One tick later 34.98 is left and the
    // label reads 34Sec.
    h.mytime = 10;
    Enter("Volumes/CheckPoint");
    EXPECT_FLOAT_EQ(h.mytime, 35);
    // The volume is switched off by the entry, so the car cannot gain the time twice by driving
    // through again.
    EXPECT_FALSE(Shown("Volumes/CheckPoint"));
    EXPECT_EQ(Car().GetComponent<PlayerTriger>()->count, 1);
    Frame();
    EXPECT_EQ(Label("Ui/Time"), "34Sec");
}

TEST_F(LevelHud, EndPointChangesNothing) {
    HudCameraScript& h = LoadLevel();
    const float before = h.mytime;
    Enter("Volumes/End");
    Frame();
    EXPECT_EQ(world->ActiveSceneName(), "Play");
    EXPECT_EQ(Store().GetText("GameOver"), "");
    // One tick has passed and nothing else was added or taken. The margin covers float rounding
    // and is far smaller than a tick.
    EXPECT_NEAR(h.mytime, before - kFrame, 1e-4);
}

TEST_F(LevelHud, EitherCrashTagEndsThePlayAsCrashWithNoEarning) {
    for (const char* volume : {"Volumes/Crash", "Volumes/Hazard"}) {
        LoadLevel();
        // Stored again for each volume, since the store outlives the world and the first pass has
        // already set the earning to 0.
        Store().SetInt("Earning", 300);  // a completed play before
        Store().SetInt("TotalEarning", 1000);
        Enter(volume);
        // The entry asks for the result scene, and this tick carries out the change.
        Frame();
        EXPECT_EQ(world->ActiveSceneName(), "Game Over") << volume;
        Frame();  // the result scene's start
        EXPECT_EQ(Store().GetText("GameOver"), "Crash");
        EXPECT_EQ(Store().GetInt("Earning"), 0);
        // Had the 300 of the earlier play been credited again, this would be 1300.
        EXPECT_EQ(Store().GetInt("TotalEarning"), 1000);
        EXPECT_TRUE(Shown("Banners/Crash"));
        EXPECT_EQ(Label("Earning/Label"), " $ 0");
        EXPECT_EQ(Reported("levelResult"), "Crash");
    }
}

TEST_F(LevelHud, CrashDuringTheFinishWaitReachesTheResultFirst) {
    LoadLevel();
    Enter("Volumes/Finish");
    // The finish needs 3 s to complete, so the crash comes in the middle of the wait.
    Run(1);
    Enter("Volumes/Crash");
    Frame();
    EXPECT_EQ(world->ActiveSceneName(), "Game Over");
    // Goes past the moment the finish would have completed. The wait must have ended with the
    // level scene, or it would replace the crash and its 0 with a completed play.
    Run(3);
    EXPECT_EQ(Store().GetText("GameOver"), "Crash");
    EXPECT_EQ(Store().GetInt("Earning"), 0);
}

TEST_F(LevelHud, FinishCompletesThreeSecondsLaterOnceHoweverOftenItIsEntered) {
    LoadLevel();
    Enter("Volumes/Finish");
    Run(1);
    Enter("Volumes/Finish");  // a second entry starts no second wait
    EXPECT_TRUE(Car().GetComponent<LevelCourse>()->finished);
    // 2.9 s after the first entry: still waiting. The next 0.2 s pass the 3 s mark, although only
    // about 2.1 s have gone by since the second entry, so that entry did not restart the wait.
    Run(1.9);
    EXPECT_EQ(world->ActiveSceneName(), "Play");
    // Stored before the result scene starts. Level 3 is then the highest unlocked, and completing
    // it unlocks 4.
    Store().SetInt("UnlockedLevel", 3);
    Run(0.2);
    EXPECT_EQ(world->ActiveSceneName(), "Game Over");
    EXPECT_EQ(Store().GetText("GameOver"), "LevelComplete");
    EXPECT_EQ(Store().GetInt("Earning"), 300);
    // Nothing was earned before in this test, so a second credit would show as 600.
    EXPECT_EQ(Store().GetInt("TotalEarning"), 300);
    EXPECT_EQ(Store().GetInt("UnlockedLevel"), 4);
    EXPECT_EQ(Reported("levelResult"), "Complete");
    EXPECT_EQ(std::get<long long>(RunReport::All().at("earning")), 300);
}

TEST_F(LevelHud, TimeOutAndSkipRightAfterACompletedPlayEarnNothing) {
    // The earning of the completion before must not be paid again for a failed or skipped play.
    HudCameraScript& h = LoadLevel();
    Store().SetInt("Earning", 300);
    Store().SetInt("TotalEarning", 300);
    // Two ticks use this up: 0.01 s is left after the first and less than zero after the second.
    // The other three ticks of the run cover the change of scene and the result's start.
    h.mytime = 0.03f;
    Run(0.1);
    EXPECT_EQ(world->ActiveSceneName(), "Game Over");
    EXPECT_EQ(Store().GetText("GameOver"), "TimeUp");
    EXPECT_EQ(Store().GetInt("Earning"), 0);
    EXPECT_EQ(Store().GetInt("TotalEarning"), 300);
    EXPECT_TRUE(Shown("Banners/TimeUp"));
    EXPECT_EQ(Label("Earning/Label"), " $ 0");
    EXPECT_EQ(Reported("levelResult"), "TimeUp");

    // A second world over the same store, so the total of 300 carries over and the skip must leave
    // it there.
    HudCameraScript& again = LoadLevel();
    Store().SetInt("Earning", 300);
    again.skipLevelButtonClick();
    // The question stops the game. No lets it go on, and so does Yes, so the next scene does not
    // begin with time standing still.
    EXPECT_EQ(world->time.timeScale, 0);
    again.skipLevelNoButton();
    EXPECT_EQ(world->time.timeScale, 1);
    again.skipLevelButtonClick();
    again.skipLevelyesButton();
    EXPECT_EQ(world->time.timeScale, 1);
    Run(0.05);
    EXPECT_EQ(world->ActiveSceneName(), "Game Over");
    EXPECT_EQ(Store().GetText("GameOver"), "LevelSkipped");
    EXPECT_EQ(Store().GetInt("Earning"), 0);
    EXPECT_EQ(Store().GetInt("TotalEarning"), 300);
}

TEST_F(LevelHud, RestartAndMenuLoadAfterHalfASecondWithTheCoverUp) {
    HudCameraScript& h = LoadLevel();
    h.pauseFunction();
    h.restart();
    // The restart comes out of a pause, so it has to set time running again and take the pause
    // panel away under the cover.
    EXPECT_EQ(world->time.timeScale, 1);
    EXPECT_TRUE(Shown("Ui/Loading"));
    EXPECT_FALSE(Shown("Ui/Pause"));
    Run(0.4);
    // At 0.4 s the wait is still on; at 0.9 s it is over.
    EXPECT_EQ(world->ActiveSceneName(), "Play");
    Run(0.5);
    // The scene to load is named from the level number, 3, and not from the scene now running,
    // which is called "Play" here.
    EXPECT_EQ(world->ActiveSceneName(), "Level3");

    LoadLevel().Menu();
    Run(1);
    EXPECT_EQ(world->ActiveSceneName(), "MainMenu");
}

TEST_F(LevelHud, CoinsRaiseTheScoreTheHudRates) {
    LoadLevel();
    // GetPoints removes the coin at the end of the frame; the course rule hears each entry.
    Collider& coin = *Obj("Volumes/Coin").GetComponent<Collider>();
    // Calls the course rule alone and leaves GetPoints out, so the same coin can be entered ten
    // times. At 10 points each that makes 100, exactly the first star's threshold.
    for (int k = 0; k < 10; ++k) Car().GetComponent<LevelCourse>()->OnTriggerEnter(coin);
    Frame();
    EXPECT_EQ(Points().score, 100);
    EXPECT_TRUE(Shown("Ui/Star1"));
}

TEST_F(LevelHud, TheStoredVehicleWakesOneCarTheCameraFollowsItAndTheMenuLearnsWhereToReturn) {
    struct Case {
        int vehicle;
        const char* awake;
        const char* asleep;
    };
    // The carousel's index: 0 the first car, 1 the second; anything else the first.
    const Case cases[] = {{1, "Cars/Car2", "Cars/Car1"}, {0, "Cars/Car1", "Cars/Car2"},
                          {2, "Cars/Car1", "Cars/Car2"}, {-1, "Cars/Car1", "Cars/Car2"}};
    for (const Case& c : cases) {
        Store().SetInt("Vehicle", c.vehicle);
        // Emptied for each case, so a value written by the case before cannot pass the check.
        Store().SetText("MenuReturnPanel", "");
        LoadLevel();
        EXPECT_TRUE(Shown(c.awake)) << c.vehicle;
        EXPECT_FALSE(Shown(c.asleep)) << c.vehicle;
        EXPECT_EQ(&Car(), &Obj(c.awake)) << c.vehicle;  // the HUD reads the awake car's pickups
        // The scene file targets Car1, so the case with vehicle 1 shows that the target really
        // moves to Car2.
        EXPECT_EQ(Obj("Main Camera").GetComponent<SmoothFollow>()->target.Get(), &Obj(c.awake).GetTransform());
        EXPECT_EQ(Store().GetText("MenuReturnPanel"), "LevelsPerLevel");
        EXPECT_EQ(Store().GetInt("Level"), 3);
    }
}

using ResultScreen = LevelScenesFixture;

TEST_F(ResultScreen, CreditsTheEarningShowsTheBannerAndUnlocks) {
    struct Case {
        const char* result;
        int level, unlocked, earning;
        int unlockedAfter;
        const char* banner;  // nullptr: none
    };
    // Completing the highest unlocked level opens the next, 3 to 4, while replaying level 2 with 5
    // unlocked changes nothing. A skip raises the stored number on level 4, from 7 to 8, but not
    // on level 5. A crash or a time-out unlocks nothing.
    const Case cases[] = {
        {"LevelComplete", 3, 3, 300, 4, "Banners/Complete"},
        {"LevelComplete", 2, 5, 300, 5, "Banners/Complete"},
        {"LevelSkipped", 4, 7, 0, 8, nullptr},
        {"LevelSkipped", 5, 7, 0, 7, nullptr},
        {"Crash", 3, 3, 0, 3, "Banners/Crash"},
        // The screen credits whatever the level stored (the level scenes store 0 for a time-out).
        {"TimeUp", 3, 4, 300, 4, "Banners/TimeUp"},
        {"", 3, 3, 0, 3, nullptr},
    };
    for (const Case& c : cases) {
        Store().SetText("GameOver", c.result);
        Store().SetInt("Level", c.level);
        Store().SetInt("UnlockedLevel", c.unlocked);
        Store().SetInt("Earning", c.earning);
        Store().SetInt("TotalEarning", 1000);
        // The five values above must be stored by now, because the credit and the unlock happen
        // during this load.
        FinalGameOver& result = LoadResult();
        EXPECT_EQ(Store().GetInt("UnlockedLevel"), c.unlockedAfter) << c.result << " " << c.level;
        // The total is put back to 1000 for each case, so a completed play gives 1300 and a crash
        // leaves 1000.
        EXPECT_EQ(Store().GetInt("TotalEarning"), 1000 + c.earning) << c.result;
        EXPECT_EQ(result.totalEarning, 1000 + c.earning);
        EXPECT_EQ(Label("Earning/Label"), " $ " + std::to_string(c.earning));
        // Checks the three banners in each case, so a wrong one lit beside the right one is
        // noticed. Without an expected banner they must all be dark.
        for (const char* banner : {"Banners/Crash", "Banners/TimeUp", "Banners/Complete"})
            EXPECT_EQ(Shown(banner), c.banner && std::string(banner) == c.banner) << c.result << " " << banner;
        EXPECT_EQ(result.levelNo, c.level);
        EXPECT_TRUE(LogRecord::Contains("Level number is going on " + std::to_string(c.level)));
    }
}

TEST_F(ResultScreen, NextPlaysTheFollowingLevelUpToTen) {
    Store().SetInt("Level", 9);
    FinalGameOver& nine = LoadResult();
    EXPECT_TRUE(Shown("Next"));
    nine.Next();
    // The new number is stored at the press, before the scene changes, so level 10 is already the
    // current one when its scene loads.
    EXPECT_EQ(Store().GetInt("Level"), 10);
    EXPECT_TRUE(Shown("Loading"));
    Run(0.2);
    EXPECT_EQ(world->ActiveSceneName(), "Level10");

    struct Case {
        int level;
        bool nextShown;
    };
    // Level 10 hides the button. Level 11, past the end, shows it, but pressing it must do nothing
    // either.
    for (const Case& c : {Case{10, false}, Case{11, true}}) {
        Store().SetInt("Level", c.level);
        FinalGameOver& last = LoadResult();
        EXPECT_EQ(Shown("Next"), c.nextShown) << c.level;
        // Called directly even where the button is hidden, so the limit is tested in Next itself
        // and not just in what is shown.
        last.Next();
        // More than twice the 0.2 s in which the press on level 9 changed the scene, so a wrongly
        // started load would have happened by now.
        Run(0.5);
        EXPECT_EQ(Store().GetInt("Level"), c.level);
        EXPECT_EQ(last.levelNo, c.level);
        EXPECT_FALSE(Shown("Loading"));
        EXPECT_EQ(world->ActiveSceneName(), "Game Over");
    }
}

TEST_F(ResultScreen, RestartReplaysTheLevelAndTheMenuWaitsTwoSeconds) {
    Store().SetInt("Level", 3);
    // Restart leaves the stored number alone, so level 3 leads to "Level3" and not to the level
    // after it.
    LoadResult().Restart();
    EXPECT_TRUE(Shown("Loading"));
    Run(0.2);
    EXPECT_EQ(world->ActiveSceneName(), "Level3");

    // Builds a new world on the result scene, since the restart has left the first one in Level3.
    LoadResult().mainMenu();
    EXPECT_TRUE(Shown("Loading"));
    // The checks stand on both sides of the 2 s wait, at 1.9 s and about 2.2 s, and the cover is
    // already up during it.
    Run(1.9);
    EXPECT_EQ(world->ActiveSceneName(), "Game Over");
    Run(0.3);
    EXPECT_EQ(world->ActiveSceneName(), "MainMenu");
}

}  // namespace
}  // namespace kora::test
