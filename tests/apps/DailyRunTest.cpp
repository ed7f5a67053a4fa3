// The night highway through the real program: the same seed simulates the same thing whatever the
// data directory and its stored progress, and the daily run repeats to the coin, keeps the day's
// best and its ghost, and shrugs off a damaged ghost file with one log line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "RunKora.h"

using kora::test::RunKora;

namespace {

std::filesystem::path FreshDataDir(const std::string& name) {
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("kora-daily-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    return data;
}

nlohmann::json Summary(const std::string& out) { return nlohmann::json::parse(out.substr(out.rfind('{'))); }

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

const std::string kMinute = "--headless --scene HighwayNight --autopilot --seconds 60 ";

TEST(DailyRun, SameSeedSamePosesWhateverTheDataDirectory) {
    // One directory fresh, one of a different length that already holds a play's progress.
    const auto fresh = FreshDataDir("a");
    const auto used = FreshDataDir("a-much-longer-directory-name");
    ASSERT_EQ(RunKora(kMinute + "--seed 3 --quiet --data-dir " + used.string()).code, 0);
    auto a = RunKora(kMinute + "--seed 3 --quiet --data-dir " + fresh.string());
    auto b = RunKora(kMinute + "--seed 3 --quiet --data-dir " + used.string());
    auto other = RunKora(kMinute + "--seed 4 --quiet --data-dir " + fresh.string());
    ASSERT_EQ(a.code, 0) << a.out;
    ASSERT_EQ(b.code, 0) << b.out;
    EXPECT_EQ(Summary(a.out)["poseHash"], Summary(b.out)["poseHash"]);
    EXPECT_EQ(Summary(a.out)["coins"], Summary(b.out)["coins"]);
    EXPECT_NE(Summary(a.out)["poseHash"], Summary(other.out)["poseHash"]);
    std::filesystem::remove_all(fresh);
    std::filesystem::remove_all(used);
}

TEST(DailyRun, SameSeedSamePlayWhateverTheMemoryLayout) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator lays memory out its own way and runs the minutes of play ten times
    // slower: the development build's run is the one that shows a layout dependence.
    GTEST_SKIP() << "not under the address sanitizer";
#endif
    // A busy highway for a few minutes, under three heap and stack layouts: data directories of other
    // lengths and a large environment. Trigger stays and exits were once delivered in the order of
    // the colliders' addresses, and these seeds drifted apart after two to three minutes.
    const std::string run = "--headless --scene HighwayNight --autopilot --no-drain --traffic 40 --seconds 200 --quiet ";
    const std::string bigEnvironment = "KORA_LAYOUT_PADDING=" + std::string(3000, 'x');
    for (int seed : {5, 25}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto shortDir = FreshDataDir("m");
        const auto longDir = FreshDataDir("m-" + std::string(40, 'x'));
        const std::string args = run + "--seed " + std::to_string(seed) + " --data-dir ";
        auto a = RunKora(args + shortDir.string());
        auto b = RunKora(args + longDir.string());
        std::filesystem::remove_all(shortDir);
        auto c = RunKora(args + shortDir.string(), bigEnvironment);
        ASSERT_EQ(a.code, 0) << a.out;
        ASSERT_EQ(b.code, 0) << b.out;
        ASSERT_EQ(c.code, 0) << c.out;
        auto sa = Summary(a.out), sb = Summary(b.out), sc = Summary(c.out);
        EXPECT_EQ(sa["poseHash"], sb["poseHash"]);
        EXPECT_EQ(sa["poseHash"], sc["poseHash"]);
        EXPECT_EQ(sa["coins"], sb["coins"]);
        EXPECT_EQ(sa["coins"], sc["coins"]);
        std::filesystem::remove_all(shortDir);
        std::filesystem::remove_all(longDir);
    }
}

TEST(DailyRun, RepeatsToTheCoinKeepsTheBestAndRacesItsGhost) {
    const auto data = FreshDataDir("day");
    const std::string day = kMinute + "--daily 2026-12-24 --data-dir " + data.string();
    auto first = RunKora(day);
    ASSERT_EQ(first.code, 0) << first.out;
    auto one = Summary(first.out);
    EXPECT_GT(one["ghostFrames"].get<long long>(), 0);
    EXPECT_EQ(Count(first.out, "racing the day's best"), 0);
    ASSERT_TRUE(std::filesystem::exists(data / "DailyGhost.bin"));

    auto second = RunKora(day);
    ASSERT_EQ(second.code, 0) << second.out;
    auto two = Summary(second.out);
    EXPECT_EQ(one["coins"], two["coins"]);
    EXPECT_EQ(one["poseHash"], two["poseHash"]);  // the ghost moves nothing
    EXPECT_EQ(one["dailySeed"], two["dailySeed"]);
    EXPECT_EQ(Count(second.out, "racing the day's best"), 1);
    EXPECT_EQ(RunKora("prefs get DailyBestCoins --data-dir " + data.string()).out,
              std::to_string(one["coins"].get<long long>()) + "\n");
    EXPECT_EQ(RunKora("prefs get DailyStreak --data-dir " + data.string()).out, "1\n");

    // Another day is another seed; the day after continues the streak.
    auto next = RunKora(kMinute + "--daily 2026-12-25 --quiet --data-dir " + data.string());
    EXPECT_NE(Summary(next.out)["dailySeed"], one["dailySeed"]);
    EXPECT_EQ(RunKora("prefs get DailyStreak --data-dir " + data.string()).out, "2\n");
    std::filesystem::remove_all(data);
}

TEST(DailyRun, ADamagedGhostIsIgnoredWithOneLine) {
    const auto data = FreshDataDir("damaged");
    const std::string day = "--headless --autopilot --seconds 5 --daily 2026-12-24 --data-dir " + data.string();
    ASSERT_EQ(RunKora(day).code, 0);
    for (const char* damage : {"flip", "cut"}) {
        const auto file = data / "DailyGhost.bin";
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_GT(bytes.size(), 64u);
        if (std::string(damage) == "flip") bytes[60] ^= 0x5a;
        else bytes.resize(bytes.size() / 2);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        // A run that is no better leaves the damaged file, so each damage is seen on its own.
        auto r = RunKora(day);
        EXPECT_EQ(r.code, 0) << damage;
        EXPECT_EQ(Count(r.out, "Daily ghost ignored"), 1) << damage << "\n" << r.out;
        EXPECT_EQ(Count(r.out, "racing the day's best"), 0) << damage;
    }
    std::filesystem::remove_all(data);
}

TEST(DailyRun, TheMenusStoredRequestPlaysTodaysRunOnce) {
    // The Daily button stores "DailyRunRequested" and loads the night highway; the run it gets is
    // today's, whatever --seed says, and the request is used up.
    const auto asked = FreshDataDir("asked");
    const auto direct = FreshDataDir("direct");
    ASSERT_EQ(RunKora("prefs set DailyRunRequested 1 --data-dir " + asked.string()).code, 0);
    const std::time_t now = std::time(nullptr);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", std::gmtime(&now));
    auto a = RunKora("--headless --scene HighwayNight --seed 99 --autopilot --seconds 10 --data-dir " + asked.string());
    auto b = RunKora(std::string("--headless --autopilot --seconds 10 --daily ") + today + " --data-dir " +
                     direct.string());
    EXPECT_EQ(Summary(a.out)["poseHash"], Summary(b.out)["poseHash"]);
    EXPECT_EQ(Summary(a.out)["dailySeed"], Summary(b.out)["dailySeed"]);
    EXPECT_EQ(RunKora("prefs get DailyRunRequested --data-dir " + asked.string()).out, "0\n");
    std::filesystem::remove_all(asked);
    std::filesystem::remove_all(direct);
}

TEST(DailyRun, RestartFromThePauseMenuPlaysTheSameDayAgainAgainstItsGhost) {
    const auto data = FreshDataDir("restart");
    std::filesystem::create_directories(data);
    const auto script = data / "restart.txt";
    std::ofstream(script) << "wait 3\nkey Escape\nwait 0.3\nclick PauseCanvas/OptionsMenu/Panel/Restart\nwait 2\nquit\n";
    auto r = RunKora("--headless --autopilot --seconds 20 --daily 2026-12-24 --script " + script.string() +
                     " --data-dir " + data.string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(Count(r.out, "Daily run of day"), 2) << r.out;
    EXPECT_EQ(Count(r.out, "racing the day's best"), 1) << r.out;
    std::filesystem::remove_all(data);
}

TEST(DailyRun, RefusesADateThatDoesNotExist) {
    for (const char* date : {"2026-02-30", "2026-13-01", "26-12-24", "2026-12-2x"}) {
        auto r = RunKora(std::string("--headless --daily ") + date);
        EXPECT_EQ(r.code, 2) << date;
        EXPECT_NE(r.out.find("--daily"), std::string::npos) << r.out;
    }
}

}  // namespace
