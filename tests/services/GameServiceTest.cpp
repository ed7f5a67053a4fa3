// The local game service behind Manager: sign-in answers later and can be made to fail, an
// achievement unlocks once, the leaderboard keeps the best scores, all kept in the stored settings.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/SceneObject.h"
#include "services/Manager.h"
#include "tests/services/ServicesFixture.h"

namespace kora::test {
namespace {

// Runs Manager against the local game service and reads the results back from the stored settings,
// the log and the service record. Adding a Manager starts the sign-in by itself, so a setting that
// steers it is stored beforehand. Answers arrive in later frames, which is why the tests call
// Settle() after signing in and again after reporting, before they check anything.
class GameServiceTest : public ServicesFixture {
protected:
    Manager* MakeManager() {
        SceneObject* o = world->CreateObject("Services");
        return o->AddComponent<Manager>();
    }
    // Enough frames for every answer (0.5 s each by default).
    void Settle() { Frames(40); }
    LocalGameService& Service() { return LocalGameService::Instance(); }
};

TEST_F(GameServiceTest, SignInAnswersInALaterFrameAndThenReportsCount) {
    Manager* manager = MakeManager();
    // Two frames are far fewer than the answer delay, so a login line here would mean that sign-in
    // had answered early.
    Frames(2);
    EXPECT_FALSE(LogRecord::Contains("Login")) << "a real service never answers at once";
    Settle();
    EXPECT_TRUE(LogRecord::Contains("Login Success"));
    EXPECT_TRUE(Service().IsSignedIn());

    manager->unlockachievment1();
    manager->PostScore();
    Settle();
    // The method names run one behind the identifiers: unlockachievment1 reports
    // local_achievement_2. Progress is stored as a whole percentage, scores as a text list.
    EXPECT_EQ(Store().GetInt("LocalGameService.Progress.local_achievement_2"), 100);
    EXPECT_EQ(Store().GetText("LocalGameService.Scores.local_leaderboard"), "12345");
}

TEST_F(GameServiceTest, AFailingSignInIsLoggedAndNothingIsStored) {
    Store().SetInt("LocalGameService.FailSignIn", 1);
    Manager* manager = MakeManager();
    Settle();
    EXPECT_TRUE(LogRecord::Contains("Login Failed"));
    EXPECT_FALSE(LogRecord::Contains("Login Success"));
    EXPECT_FALSE(Service().IsSignedIn());
    EXPECT_TRUE(ServiceRecord::Contains("sign-in failed"));

    manager->unlockachievment();
    manager->PostScore();
    manager->ShowAchievement();  // the screen still opens; it says the player is not signed in
    Settle();
    // The test is for a missing key, not for a zero, so a refused report must not write even an
    // empty entry.
    EXPECT_FALSE(Store().HasKey("LocalGameService.Progress.local_achievement_1"));
    EXPECT_FALSE(Store().HasKey("LocalGameService.Scores.local_leaderboard"));
    EXPECT_TRUE(LogRecord::Contains("Achievements"));
    EXPECT_EQ(Service().OpenScreen(), LocalGameService::Screen::Achievements);
}

TEST_F(GameServiceTest, AnAchievementUnlocksOnceAndNeverGoesBack) {
    Manager* manager = MakeManager();
    Settle();
    std::vector<bool> answers;
    // The callbacks write to a local vector by reference, so Settle() must deliver them before the
    // test returns.
    Service().ReportProgress("local_achievement_3", 40.0, [&](bool ok) { answers.push_back(ok); });
    manager->unlockachievment2();
    manager->unlockachievment2();
    Service().ReportProgress("local_achievement_3", 10.0, [&](bool ok) { answers.push_back(ok); });
    Settle();
    // Reports run 40, 100, 100, 10. The last is answered with true although it is lower, and the
    // stored value stays at 100.
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(Store().GetInt("LocalGameService.Progress.local_achievement_3"), 100);
    int unlocks = 0;
    // Each comparison adds 0 or 1, so this counts the unlock lines; two unlock calls must leave
    // just one.
    for (const std::string& line : ServiceRecord::Lines()) unlocks += line == "achievement unlocked: local_achievement_3";
    EXPECT_EQ(unlocks, 1);
    auto list = Service().Achievements();
    // Fatal on purpose: the lines below index into the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[0].unlocked);
    EXPECT_TRUE(list[2].unlocked);

    // A new run (signed out again) finds it still unlocked.
    Service().Reset();
    // Reset() ends the sign-in, so the unlocked state has to come from the stored settings.
    EXPECT_TRUE(Service().Achievements()[2].unlocked);
}

TEST_F(GameServiceTest, UnknownOrBrokenReportsAreRefused) {
    MakeManager();
    Settle();
    std::vector<bool> answers;
    auto note = [&](bool ok) { answers.push_back(ok); };
    Service().ReportProgress("someone_elses_achievement", 100.0, note);
    // NaN compares false with every number, so a plain test for below 0 or above 100 would let it
    // through.
    Service().ReportProgress("local_achievement_1", std::nan(""), note);
    Service().ReportScore(5, "another_board", note);
    Settle();
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(Store().HasKey("LocalGameService.Progress.local_achievement_1"));
}

TEST_F(GameServiceTest, TheLeaderboardKeepsTheBestScoresHighestFirst) {
    MakeManager();
    Settle();
    // A damaged stored list: the bad items are named and skipped, the good ones kept.
    Store().SetText("LocalGameService.Scores.local_leaderboard", "700,oops,,-3");
    // 9000000000 does not fit in 32 bits, so it shows that scores stay 64-bit from report to
    // stored text. The null callback means that no answer is wanted.
    for (int64_t score : std::vector<int64_t>{50, 9000000000LL, 50, 1, 2, 3, 4, 5, 6, 7, 8})
        Service().ReportScore(score, LocalGameService::LeaderboardId(), nullptr);
    Settle();
    EXPECT_TRUE(LogRecord::Contains("\"LocalGameService.Scores.local_leaderboard\" holds \"oops\""));
    std::vector<int64_t> best = Service().BestScores(LocalGameService::LeaderboardId());
    // The list holds ten: 700 survives from the damaged text, 50 appears twice because equal
    // scores are both kept, and 2 and 1 fall off the end.
    EXPECT_EQ(best, (std::vector<int64_t>{9000000000LL, 700, 50, 50, 8, 7, 6, 5, 4, 3}));
}

TEST_F(GameServiceTest, IdentifiersComeFromTheSettings) {
    // Stored before the Manager is made; the identifiers then become part of the progress and
    // score keys.
    Store().SetText("GameServiceAchievementId1", "CgkI_first");
    Store().SetText("GameServiceLeaderboardId", "CgkI_board");
    Manager* manager = MakeManager();
    Settle();
    manager->unlockachievment();
    manager->PostScore();
    Settle();
    EXPECT_EQ(Store().GetInt("LocalGameService.Progress.CgkI_first"), 100);
    EXPECT_EQ(Store().GetText("LocalGameService.Scores.CgkI_board"), "12345");
}

}  // namespace
}  // namespace kora::test
