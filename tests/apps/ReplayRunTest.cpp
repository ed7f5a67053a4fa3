// The instant replay through the real program: a night highway play that ends in a crash shows
// the replay by itself, the panel plays it again, and none of it changes the play: every body's
// final pose (poseHash), the coins and the physics steps are those of the same play without them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "RunKora.h"

using kora::test::RunKora;

namespace {

nlohmann::json Summary(const std::string& out) { return nlohmann::json::parse(out.substr(out.rfind('{'))); }

const std::string kPlay = "--headless --scene HighwayNight --autopilot --traffic 40 --seed 1 --quiet --seconds 40 ";

}  // namespace

TEST(ReplayRun, ACrashIsReplayedAndThePanelsReplaysChangeNothing) {
    const auto data = std::filesystem::temp_directory_path() / ("kora-e2e-replay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    const std::string dataDir = " --data-dir " + data.string();

    // The same crash as the script's, and only its own replay, played to its end.
    std::filesystem::create_directories(data);
    std::ofstream(data / "crash.txt") << "wait 2\nplace Buggy -1.5 0.9 100\nwait 30\nquit\n";
    auto plain = RunKora(kPlay + "--script " + (data / "crash.txt").string() + dataDir + "/plain");
    ASSERT_EQ(plain.code, 0) << plain.out;
    // The crash's replay skipped by the button, then twice from the panel: skipped by Escape, and
    // played to its end.
    auto scripted = RunKora(kPlay + "--script " + std::string(KORA_SOURCE_DIR) +
                            "/content/scripts/instant_replay.txt" + dataDir + "/scripted");
    ASSERT_EQ(scripted.code, 0) << scripted.out;

    const auto a = Summary(plain.out), b = Summary(scripted.out);
    ASSERT_EQ(a["endReason"], "CrashedIntoTraffic") << plain.out;
    EXPECT_EQ(a["replaysShown"], 1);
    EXPECT_EQ(b["replaysShown"], 3);
    EXPECT_EQ(a["scene"], "HighwayNight");
    EXPECT_EQ(b["scene"], "HighwayNight");
    EXPECT_EQ(a["poseHash"], b["poseHash"]);
    EXPECT_EQ(a["coins"], b["coins"]);
    EXPECT_EQ(a["distanceM"], b["distanceM"]);
    EXPECT_EQ(a["fixedSteps"], b["fixedSteps"]);  // no step while a replay plays
    // 59 recorded objects with 40 traffic cars: about 370 KB, fixed for the play.
    EXPECT_LT(a["replayBytes"].get<long long>(), 1'000'000);
    std::filesystem::remove_all(data);
}

// The panel's "Replay" in every driving mode: the play ends (the car dropped where it ends it),
// the button plays the replay over the panel, the skip button brings the panel back.
TEST(ReplayRun, ThePanelsReplayWorksInEveryDrivingMode) {
    struct Case {
        const char* scene;
        const char* ending;  // script lines that end the play
        const char* title;
    } cases[] = {
        {"HighwayNight", "place Buggy -1.5 0.9 100\n", "Game Over"},
        {"HighwayDay", "place Buggy -1.5 0.9 100\n", "Game Over"},
        {"FreeRoam", "place Buggy 0 -5 0\n", "Game Over"},
        {"Arena", "click IntroCanvas/Intro/Skip\nwait 1\nplace Buggy 0 -9 0\n", "Game Over"},
    };
    const auto data = std::filesystem::temp_directory_path() / ("kora-e2e-replay-modes-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        std::ofstream(data / "replay.txt") << "wait 2\n"
                                           << c.ending
                                           << "wait 3\n"
                                              "expect-active GameOverCanvas\n"
                                              "wait 10\n"  // the crash's own replay (on the highway) is over
                                              "expect-inactive ReplayCanvas\n"
                                              "click GameOverCanvas/Panel/Replay\n"
                                              "wait 1\n"
                                              "expect-active ReplayCanvas\n"
                                              "expect-active ReplayCanvas/Skip\n"
                                              "click ReplayCanvas/Skip\n"
                                              "wait 0.3\n"
                                              "expect-inactive ReplayCanvas\n"
                                              "expect-text GameOverCanvas/Panel/Title "
                                           << c.title << "\nquit\n";
        auto run = RunKora(std::string("--headless --autopilot --traffic 40 --seed 1 --quiet --seconds 30 --scene ") +
                           c.scene + " --script " + (data / "replay.txt").string() + " --data-dir " +
                           (data / "store").string());
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_GE(Summary(run.out)["replaysShown"].get<int>(), 1);
    }
    std::filesystem::remove_all(data);
}
