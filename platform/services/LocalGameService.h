#pragma once
// The phone's game service, kept on this device: sign-in, three achievements and one leaderboard,
// stored in the stored settings so they last between runs. Calls are answered as a real service
// answers them: later (after "LocalGameService.DelayMs" milliseconds, default 500, of real time),
// on the main thread, from Advance(). A player who is not signed in gets false for every report.
//
// Settings read (all optional):
//   "GameServiceAchievementId1" .. "3", "GameServiceLeaderboardId"  the account's identifiers
//                                       (text; "local_achievement_1" .. and "local_leaderboard")
//   "LocalGameService.FailSignIn"       1: every sign-in fails (to try the game's failure path)
//   "LocalGameService.DelayMs"          how long each answer takes, 0 .. 10000
// Settings written: "LocalGameService.Progress.<id>" (whole per cent, never lowered) and
// "LocalGameService.Scores.<id>" (the best scores, highest first, comma-separated).
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kora {

class LocalGameService {
public:
    using Done = std::function<void(bool ok)>;
    static constexpr int kAchievements = 3;
    static constexpr size_t kBestScores = 10;

    struct Achievement {
        std::string id;
        std::string name;
        int progress;  // per cent
        bool unlocked;
    };
    enum class Screen { None, Achievements, Leaderboard };

    static LocalGameService& Instance();

    // The identifiers the game's settings give (or the local ones when unset).
    static std::string AchievementId(int index);  // 0 .. kAchievements-1
    static std::string LeaderboardId();

    void SignIn(Done done);
    bool IsSignedIn() const { return signedIn_; }
    // Progress in per cent; 100 unlocks. An achievement unlocks once: later reports change nothing.
    void ReportProgress(const std::string& achievementId, double progress, Done done);
    void ReportScore(int64_t score, const std::string& leaderboardId, Done done);

    // The service's own screens, drawn by LocalServicesOverlay until closed.
    void ShowAchievements() { screen_ = Screen::Achievements; }
    void ShowLeaderboard() { screen_ = Screen::Leaderboard; }
    void CloseScreen() { screen_ = Screen::None; }
    Screen OpenScreen() const { return screen_; }

    std::vector<Achievement> Achievements() const;
    std::vector<int64_t> BestScores(const std::string& leaderboardId) const;

    // Answers every call whose time has come, oldest first.
    void Advance(double realSeconds);
    bool HasPendingAnswers() const { return !pending_.empty(); }

    // Signed out, nothing pending, no screen open (tests; the stored state stays).
    void Reset();

private:
    struct Pending {
        double due;
        std::function<void()> answer;
    };
    void Answer(std::function<void()> answer);
    int AchievementIndex(const std::string& id) const;

    bool signedIn_ = false;
    Screen screen_ = Screen::None;
    double clock_ = 0;
    std::vector<Pending> pending_;
};

}  // namespace kora
