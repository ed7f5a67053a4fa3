/*
 * Stands in for an online game service: sign-in, achievement progress and score lists, kept in the
 * stored settings. Each request is wrapped by Answer into a delayed callback, and nothing is
 * answered until Advance has moved the service's own clock far enough. Requests are checked when
 * answered, not when made, and answers keep the order of the calls, so a score reported straight
 * after SignIn is accepted if that sign-in succeeds. Achievements and BestScores read the settings
 * directly, without delay or sign-in.
 */
#include "platform/services/LocalGameService.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/services/ServiceRecord.h"
#include "platform/services/Toasts.h"
#include "platform/storage/StoredSettings.h"

namespace kora {
namespace {

constexpr int kDefaultDelayMs = 500;
constexpr int kMaxDelayMs = 10000;

std::string ProgressKey(const std::string& id) { return "LocalGameService.Progress." + id; }
std::string ScoresKey(const std::string& id) { return "LocalGameService.Scores." + id; }

// An unset or empty setting falls back, so an id is not empty as long as the fallback is not.
std::string IdSetting(const std::string& key, const std::string& fallback) {
    std::string id = StoredSettings::Current().GetText(key);
    return id.empty() ? fallback : id;
}

// The stored list, skipping (and naming) whatever is not a whole number.
std::vector<int64_t> ReadScores(const std::string& key) {
    // For example "30,x,50" gives 50, 30 and one log line about "x".
    std::string text = StoredSettings::Current().GetText(key);
    std::vector<int64_t> scores;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string_view item(text.data() + start, end - start);
        int64_t value = 0;
        auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        // Parsing must use up the whole item: "12a" yields 12 but stops before the "a", so it is
        // skipped rather than read as 12.
        if (ec == std::errc() && ptr == item.data() + item.size() && !item.empty())
            scores.push_back(value);
        else
            Log("LocalGameService: stored setting \"" + key + "\" holds \"" + ServiceRecord::Printable(item) +
                "\", not a score; skipped");
        start = end + 1;
    }
    // Sorted before the cut, so that the lowest scores are the ones dropped.
    std::sort(scores.begin(), scores.end(), std::greater<>());
    if (scores.size() > LocalGameService::kBestScores) scores.resize(LocalGameService::kBestScores);
    return scores;
}

}  // namespace

LocalGameService& LocalGameService::Instance() {
    static LocalGameService service;
    return service;
}

// The index counts from 0 but the names count from 1: index 0 reads "GameServiceAchievementId1"
// and falls back to "local_achievement_1".
std::string LocalGameService::AchievementId(int index) {
    std::string n = std::to_string(index + 1);
    return IdSetting("GameServiceAchievementId" + n, "local_achievement_" + n);
}

std::string LocalGameService::LeaderboardId() { return IdSetting("GameServiceLeaderboardId", "local_leaderboard"); }

void LocalGameService::Answer(std::function<void()> answer) {
    // The delay is read at each call and kept within 0 to 10 seconds; at 500 ms, a call made at
    // clock 2.0 is due at 2.5.
    int delayMs = std::clamp(StoredSettings::Current().GetInt("LocalGameService.DelayMs", kDefaultDelayMs), 0, kMaxDelayMs);
    pending_.push_back({clock_ + delayMs / 1000.0, std::move(answer)});
}

void LocalGameService::Advance(double realSeconds) {
    if (realSeconds > 0) clock_ += realSeconds;
    // Answers may queue new calls; those wait for a later Advance.
    size_t due = 0;
    while (due < pending_.size() && pending_[due].due <= clock_) ++due;
    if (due == 0) return;
    // Moved out and erased before any answer runs, because an answer may add to or clear pending_,
    // which would invalidate a walk over it.
    std::vector<Pending> now(std::make_move_iterator(pending_.begin()),
                             std::make_move_iterator(pending_.begin() + static_cast<long>(due)));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(due));
    for (Pending& p : now) p.answer();
}

void LocalGameService::SignIn(Done done) {
    Answer([this, done = std::move(done)] {
        // Only the value 1 makes sign-in fail, and a failure also ends an earlier sign-in.
        bool ok = StoredSettings::Current().GetInt("LocalGameService.FailSignIn") != 1;
        signedIn_ = ok;
        if (ok)
            Toasts::Show("Signed in to the local game service");
        else
            Toasts::Show("Local game service: sign-in failed (set to fail)");
        if (done) done(ok);
    });
}

// Ids are read from the settings at each search; if two achievements share an id, the lower index
// wins.
int LocalGameService::AchievementIndex(const std::string& id) const {
    for (int i = 0; i < kAchievements; ++i)
        if (AchievementId(i) == id) return i;
    return -1;
}

void LocalGameService::ReportProgress(const std::string& achievementId, double progress, Done done) {
    Answer([this, achievementId, progress, done = std::move(done)] {
        // A progress that is not finite is refused here, since converting NaN to int below would
        // be undefined.
        bool ok = signedIn_ && std::isfinite(progress) && AchievementIndex(achievementId) >= 0;
        if (!signedIn_)
            Log("LocalGameService: progress for \"" + ServiceRecord::Printable(achievementId) + "\" refused: not signed in");
        else if (AchievementIndex(achievementId) < 0)
            Log("LocalGameService: no achievement \"" + ServiceRecord::Printable(achievementId) + "\"");
        if (ok) {
            StoredSettings& settings = StoredSettings::Current();
            int before = settings.GetInt(ProgressKey(achievementId));
            // The fraction is cut off, so 99.9 is stored as 99 and does not unlock; 250 counts as
            // 100.
            int now = static_cast<int>(std::clamp(progress, 0.0, 100.0));
            // Stored progress only rises, so the unlock is announced once. A lower or equal report
            // changes nothing but still answers true.
            if (now > before) {
                settings.SetInt(ProgressKey(achievementId), now);
                if (now >= 100 && before < 100) {
                    int index = AchievementIndex(achievementId);
                    ServiceRecord::Add("achievement unlocked: " + ServiceRecord::Printable(achievementId));
                    Toasts::Show("Achievement unlocked: Achievement " + std::to_string(index + 1), Toasts::Length::Long);
                }
            }
        }
        if (done) done(ok);
    });
}

void LocalGameService::ReportScore(int64_t score, const std::string& leaderboardId, Done done) {
    Answer([this, score, leaderboardId, done = std::move(done)] {
        bool ok = signedIn_ && leaderboardId == LeaderboardId();
        if (!signedIn_)
            Log("LocalGameService: score refused: not signed in");
        else if (!ok)
            Log("LocalGameService: no leaderboard \"" + ServiceRecord::Printable(leaderboardId) + "\"");
        if (ok) {
            // With "50,30" stored, posting 40 writes "50,40,30", cut to the best kBestScores. A
            // score too low for the list still counts as posted, and equal scores are each kept.
            std::vector<int64_t> scores = ReadScores(ScoresKey(leaderboardId));
            scores.push_back(score);
            std::sort(scores.begin(), scores.end(), std::greater<>());
            if (scores.size() > kBestScores) scores.resize(kBestScores);
            std::string text;
            for (int64_t s : scores) text += (text.empty() ? "" : ",") + std::to_string(s);
            // Writes the whole list back, so items that ReadScores skipped disappear from the
            // setting.
            StoredSettings::Current().SetText(ScoresKey(leaderboardId), text);
            ServiceRecord::Add("score posted: " + std::to_string(score));
        }
        if (done) done(ok);
    });
}

std::vector<LocalGameService::Achievement> LocalGameService::Achievements() const {
    std::vector<Achievement> list;
    for (int i = 0; i < kAchievements; ++i) {
        std::string id = AchievementId(i);
        // Clamped again on reading, as the stored value may have been set outside ReportProgress.
        int progress = std::clamp(StoredSettings::Current().GetInt(ProgressKey(id)), 0, 100);
        list.push_back({id, "Achievement " + std::to_string(i + 1), progress, progress >= 100});
    }
    return list;
}

std::vector<int64_t> LocalGameService::BestScores(const std::string& leaderboardId) const {
    return ReadScores(ScoresKey(leaderboardId));
}

void LocalGameService::Reset() {
    signedIn_ = false;
    screen_ = Screen::None;
    // Waiting answers are dropped without calling their done callbacks. Their due times belong to
    // the old clock, so they must go before it restarts at 0; stored progress and scores stay.
    pending_.clear();
    clock_ = 0;
}

}  // namespace kora
