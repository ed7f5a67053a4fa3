// The level manager of the one-scene level game: start, clock, the two endings, the buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "LevelFixture.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace kora::test {
namespace {

using GameManagerTest = LevelFixture;

TEST_F(GameManagerTest, StartShowsTheStoredLevelAndCarHeldOnItsSpawnUntilTheIntroEnds) {
    // Levels are stored counting from 1 and cars from 0, so car 1 is CarB.
    GameManager& m = Load(/*level=*/1, /*car=*/1);
    EXPECT_TRUE(Shown("Level1"));
    EXPECT_FALSE(Shown("Level2"));
    EXPECT_EQ(m.activeCar.Get(), &Obj("Cars/CarB"));
    EXPECT_FALSE(Shown("Cars/CarA"));
    const Vector3 p = m.activeCar->GetTransform().Position();
    EXPECT_NEAR(Vector3::Distance(p, {5, 1, 10}), 0, 1e-3);
    EXPECT_NEAR(m.activeCar->GetTransform().EulerAngles().y, 90, 1e-2);
    EXPECT_EQ(Label("Ui/Game/Time"), " 30Sec");
    EXPECT_TRUE(Shown("Ui/Intro"));
    EXPECT_FALSE(Shown("Ui/Game"));
    EXPECT_FALSE(m.activeCar->GetComponent<VehicleController>()->canControl);
    EXPECT_EQ(Store().GetText("MenuReturnPanel"), "LevelsOneScene");

    Run(0.9);  // the intro clip is 1 s long
    EXPECT_FALSE(m.isGameStarted);
    // The clock holds during the intro, so the player starts with the full 30 s.
    EXPECT_EQ(m.levelTime, 30);
    Run(0.15);
    EXPECT_TRUE(m.isGameStarted && m.isTimerOn);
    EXPECT_FALSE(Shown("Ui/Intro"));
    EXPECT_TRUE(Shown("Ui/Game") && Shown("Ui/Music"));
    EXPECT_TRUE(m.activeCar->GetComponent<VehicleController>()->canControl);
}

TEST_F(GameManagerTest, ClockLabelReadsMinutesFromSixtySecondsAndWholeSecondsBelow) {
    struct Case {
        float before;
        const char* label;
    } cases[] = {{75.42f, "1:15"}, {60.03f, "1:00"}, {59.92f, "0 : 59 "}, {0.01f, "0 : 0 "}};
    // One play serves the four cases. 0.01 has to come last: its frame takes the clock below zero,
    // where the label must still read 0, and the frame after that would end the play.
    GameManager& m = Play();
    for (const Case& c : cases) {
        m.levelTime = c.before;
        // So 60.03 becomes 60.01 and still reads "1:00", while 59.92 becomes 59.90 and changes to
        // the spaced form without zero padding.
        Frame();  // takes 0.02 s off
        EXPECT_EQ(Label("Ui/Game/Time"), c.label) << c.before;
    }
}

TEST_F(GameManagerTest, TimeOutFailsThePlayAndShowsTheFailurePanelAfterRealSeconds) {
    GameManager& m = Play();
    // A failure must wipe this, so that the 40 is not kept for a lost level.
    Store().SetInt("Earning", 40);
    m.levelTime = 0.05f;
    Run(0.1);  // below zero, then the next frame ends it
    EXPECT_TRUE(m.isLevelFailed);
    EXPECT_FALSE(m.isTimerOn);
    EXPECT_EQ(Store().GetText("GameOver"), "LevelFailed");
    EXPECT_EQ(Store().GetInt("Earning"), 0);
    EXPECT_FLOAT_EQ(world->time.timeScale, 0.3f);
    EXPECT_FALSE(Shown("Ui/Game"));
    EXPECT_EQ(std::get<std::string>(RunReport::All().at("levelResult")), "TimeUp");
    // Two seconds of game time at scale 0.3 would take about 6.7 real ones, so a panel shown by
    // 2.1 proves that the wait runs on real time.
    Run(1.8);  // levelFailedTime is 2 real seconds: slow motion does not stretch it
    EXPECT_FALSE(Shown("Ui/Failed"));
    Run(0.3);
    EXPECT_TRUE(Shown("Ui/Failed"));
}

TEST_F(GameManagerTest, CompletionDrawsTheEarningAndCreditsEarningThenFinalScore) {
    GameManager& m = Play();
    // Distinct seeds keep the two credits apart. If 250 is drawn, the final score is 250 + 12 =
    // 262, and the total goes from 1000 to 1007 at once and to 1269 when the panel opens.
    Store().SetInt("TotalEarning", 1000);
    Store().SetInt("Earning", 7);
    m.coinsCollected = 12;
    Enter("Volumes/Finish");
    ASSERT_TRUE(m.isLevelCompleted);
    EXPECT_GE(m.earning, 200);
    EXPECT_LE(m.earning, 299);
    EXPECT_EQ(m.finalScore, m.earning + 12);
    EXPECT_EQ(Store().GetText("GameOver"), "LevelComplete");
    EXPECT_EQ(Store().GetInt("TotalEarning"), 1007);  // the stored "Earning" at once
    EXPECT_TRUE(LogRecord::Contains("level Complete"));

    // This run and the next stop just before and just after the 2.5 s mark, which pins the moment
    // down to a tenth of a second.
    Run(2.45);  // 2.5 s of game time to the celebration
    EXPECT_FALSE(Shown("Ui/Celebration"));
    Run(0.1);
    EXPECT_TRUE(Shown("Ui/Celebration"));
    EXPECT_FALSE(m.activeCar->ActiveSelf());
    Run(1.1);  // levelCompleteTime, then the panel and the final score
    EXPECT_TRUE(Shown("Ui/Complete"));
    EXPECT_FALSE(Shown("Ui/Celebration"));
    EXPECT_EQ(Store().GetInt("TotalEarning"), 1007 + m.finalScore);
    Run(3);  // the labels' reveal ends on the exact texts
    EXPECT_EQ(Label("Ui/Complete/Earning"), " " + std::to_string(m.earning));
    EXPECT_EQ(Label("Ui/Complete/Coins"), " 12");
    EXPECT_EQ(Label("Ui/Complete/Score"), " " + std::to_string(m.finalScore));
    // The panel writes the remaining time differently from the running clock: minutes are shown
    // even when zero and seconds are padded, so 29 s gives " 0:29".
    const int left = static_cast<int>(m.levelTime);
    char time[16];
    std::snprintf(time, sizeof time, " %d:%02d", left / 60, left % 60);
    EXPECT_EQ(Label("Ui/Complete/Time"), time);
    const auto& report = RunReport::All();
    EXPECT_EQ(std::get<std::string>(report.at("levelResult")), "Complete");
    EXPECT_EQ(std::get<long long>(report.at("earning")), m.earning);
}

// The stored value moves only when it equals the level just played. Replaying level 1 with 2
// unlocked leaves it alone, and so does level 2 with 0 stored.
TEST_F(GameManagerTest, CompletionUnlocksTheNextLevelOnlyWhenItIsTheLastUnlocked) {
    struct Case {
        int level, unlocked, after;
    } cases[] = {{1, 1, 2}, {2, 2, 3}, {1, 2, 2}, {2, 0, 0}};
    for (const Case& c : cases) {
        Store().SetInt("UnlockedLevel", c.unlocked);
        GameManager& m = Play(c.level);
        m.LevelCompleted();
        EXPECT_EQ(Store().GetInt("UnlockedLevel"), c.after) << c.level << " with " << c.unlocked;
        // Ends this play before the next case loads its own; the tweens go first, while the
        // objects they act on still exist.
        tweens.reset();
        world.reset();
    }
}

TEST_F(GameManagerTest, FinishIsIgnoredBeforeTheStartWhilePausedAndAfterAFailure) {
    GameManager& m = Load();
    Enter("Volumes/Finish");  // during the start animation
    EXPECT_FALSE(m.isLevelCompleted);
    // Past the 1 s intro, so from here on only the pause holds the finish back.
    Run(1.05);
    m.PauseButton();
    ASSERT_TRUE(m.isGamePaused);
    Enter("Volumes/Finish");
    EXPECT_FALSE(m.isLevelCompleted);
    m.ResumeButton();
    // The water volume fails the level. That ending is final: reaching the finish afterwards
    // changes neither the flags nor the stored result.
    Enter("Volumes/Water");
    EXPECT_TRUE(m.isLevelFailed);
    EXPECT_TRUE(LogRecord::Contains("level Failed"));
    Enter("Volumes/Finish");
    EXPECT_FALSE(m.isLevelCompleted);
    EXPECT_EQ(Store().GetText("GameOver"), "LevelFailed");
    // The key was never written, so none of the three finishes credited anything, not even zero.
    EXPECT_FALSE(Store().HasKey("TotalEarning"));
}

TEST_F(GameManagerTest, PauseStopsTheClockAndSoundButtonRestoresTheVolumeAtOnce) {
    // The stored flag is inverted: 1 means muted and 0 means audible. "vibration" below works the
    // same way.
    Store().SetInt("sound", 1);  // off
    GameManager& m = Play();
    EXPECT_EQ(Listener::Volume(), 0);
    EXPECT_TRUE(Shown("Ui/Game/SoundOff"));
    m.PauseButton();
    EXPECT_EQ(world->time.timeScale, 0);
    const float left = m.levelTime;
    Run(1);
    EXPECT_EQ(m.levelTime, left);
    // Pressed while the time scale is 0, so the volume has to change without waiting for game
    // time.
    m.SoundButton();
    EXPECT_EQ(Store().GetInt("sound"), 0);
    EXPECT_EQ(Listener::Volume(), 1);
    EXPECT_FALSE(Shown("Ui/Game/SoundOff"));
    m.ResumeButton();
    EXPECT_FALSE(m.isGamePaused || Shown("Ui/Pause"));
    EXPECT_EQ(world->time.timeScale, 1);
    // The clock must run again after resuming, not just report that it is unpaused.
    Run(0.5);
    EXPECT_LT(m.levelTime, left);
    m.SoundButton();
    EXPECT_EQ(Store().GetInt("sound"), 1);
    EXPECT_EQ(Listener::Volume(), 0);
    m.VibrateButton();
    EXPECT_EQ(Store().GetInt("vibration"), 1);
    EXPECT_FALSE(m.isvibrationOn);
    EXPECT_TRUE(Shown("Ui/Game/VibrateOff"));
}

// The offer needs a level divisible by 3 and a "RateUs" flag that is not yet 1. Showing it sets
// the flag, which is why it appears once.
TEST_F(GameManagerTest, RateUsOpensAfterEveryThirdLevelOnce) {
    struct Case {
        int level, rateUs;
        bool shown;
    } cases[] = {{3, 0, true}, {6, 0, true}, {3, 1, false}, {2, 0, false}};
    for (const Case& c : cases) {
        Store().SetInt("RateUs", c.rateUs);
        GameManager& m = Play(c.level > 2 ? 1 : c.level);
        Store().SetInt("level", c.level);  // the scene holds two levels; the panel reads the stored one
        m.LevelCompleted();
        // Long enough for the 2.5 s to the celebration and the wait after it that opens the
        // complete panel.
        Run(3.7);
        EXPECT_TRUE(Shown("Ui/Complete"));
        EXPECT_EQ(Shown("Ui/RateUs"), c.shown) << c.level << " " << c.rateUs;
        EXPECT_EQ(Store().GetInt("RateUs"), c.shown ? 1 : c.rateUs);
        tweens.reset();
        world.reset();
    }
}

TEST_F(GameManagerTest, NextAfterTheLastLevelGoesHomeAndOtherwiseLoadsTheNextLevel) {
    struct Case {
        int stored, after;
        const char* scene;
    } cases[] = {{9, 10, "GamePlay"}, {10, 10, "MainMenu"}};
    for (const Case& c : cases) {
        GameManager& m = Play();
        // Stored after the play has started, because the button goes by the stored level and the
        // scene itself holds only two. Level 10 is the last: 9 moves on to 10, while 10 stays and
        // leads to the menu.
        Store().SetInt("level", c.stored);
        m.NextButton();
        EXPECT_TRUE(Shown("Ui/Loading"));
        EXPECT_EQ(Store().GetInt("level"), c.after);
        Run(0.5);
        EXPECT_EQ(world->ActiveSceneName(), c.scene);
        tweens.reset();
        world.reset();
    }
}

TEST_F(GameManagerTest, RestartLoadsTheSceneAgainAtFullSpeed) {
    GameManager& m = Play();
    m.PauseButton();
    m.RestartButton();
    // The pause had set the scale to 0. Unless restarting puts it back, the new play would begin
    // frozen.
    EXPECT_EQ(world->time.timeScale, 1);
    EXPECT_FALSE(Shown("Ui/Pause"));
    EXPECT_TRUE(Shown("Ui/Loading"));
    Run(0.5);
    ASSERT_NE(GameManager::instance.Get(), nullptr);
    // Only the address of `m` is used here; its scene has been replaced, so its members must not
    // be read any more.
    EXPECT_NE(GameManager::instance.Get(), &m);
    EXPECT_FALSE(GameManager::instance->isGameStarted);  // a new play, in its start animation
}

TEST_F(GameManagerTest, ResetSetsACarOnItsRoofUprightAtTheSameHeadingHigherAndAtRest) {
    GameManager& m = Play();
    SceneObject& car = *m.activeCar;
    auto* body = car.GetComponent<RigidBody>();
    // Rolled 180 degrees with a heading of 30. The reset has to drop the roll but keep the
    // heading, and lift the car from 0.4 to about 2.
    car.GetTransform().SetPositionAndRotation({3, 0.4f, 7}, Quaternion::Euler(0, 30, 180));
    // Given some motion first, so that the zero speeds checked below come from the reset.
    body->SetVelocity({2, 0, 1});
    body->SetAngularVelocity({0, 0, 3});
    m.ResetCarButton();
    Frame();
    const Transform& t = car.GetTransform();
    EXPECT_NEAR(Vector3::Dot(t.Up(), Vector3::Up()), 1, 1e-3);
    EXPECT_NEAR(t.EulerAngles().y, 30, 0.1);
    EXPECT_NEAR(t.Position().y, 2.0, 0.05);
    EXPECT_NEAR(t.Position().x, 3, 1e-3);
    EXPECT_NEAR(body->Velocity().Magnitude(), 0, 1e-3);
    EXPECT_NEAR(body->AngularVelocity().Magnitude(), 0, 1e-3);
}

TEST_F(GameManagerTest, AStoredLevelOutsideTheSceneFallsBackToLevelOneAndIsStoredAsPlayed) {
    GameManager& m = Load(/*level=*/0, /*car=*/7);
    // The members hold indexes from 0, so 0 here means Level1, unlike the stored "level", which
    // becomes 1.
    EXPECT_EQ(m.currentLevelNo, 0);
    EXPECT_EQ(m.currentCarNo, 0);
    EXPECT_TRUE(Shown("Level1"));
    EXPECT_TRUE(Shown("Cars/CarA"));
    EXPECT_TRUE(LogRecord::Contains("stored level 0 is not one of 1..2"));
    // The completion's reads of "level" then agree with the level played: no rate-us offer for
    // "level 0", and level 2 unlocks after level 1.
    Store().SetInt("UnlockedLevel", 1);
    Run(1.05);
    m.LevelCompleted();
    Run(3.7);
    EXPECT_EQ(Store().GetInt("level"), 1);
    // The fallback level counts as played: the unlocked value 1 equals the level now stored, so it
    // moves to 2.
    EXPECT_EQ(Store().GetInt("UnlockedLevel"), 2);
    EXPECT_FALSE(Shown("Ui/RateUs"));
}

}  // namespace
}  // namespace kora::test
