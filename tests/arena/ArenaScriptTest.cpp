// The arena's scripted play through the real program (content/scripts/arena_win.txt), and the
// figures a headless autopilot run reports.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

#include "RunKora.h"

using kora::test::RunKora;

namespace {

struct DataDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("kora-arena-" + std::to_string(::getpid()));
    DataDir() { std::filesystem::remove_all(path); }
    ~DataDir() { std::filesystem::remove_all(path); }
    std::string Arg() const { return "--data-dir " + path.string(); }
};

nlohmann::json LastLine(const std::string& out) { return nlohmann::json::parse(out.substr(out.rfind('{'))); }

}  // namespace

TEST(ArenaScript, SkipKnockOutFourWinOnceFallContinueFallAgainAndLeave) {
    DataDir data;
    auto run = RunKora("--headless --scene Arena --seconds 60 --script " + std::string(KORA_SOURCE_DIR) +
                       "/content/scripts/arena_win.txt " + data.Arg());
    ASSERT_EQ(run.code, 0) << run.out;
    auto line = LastLine(run.out);
    EXPECT_EQ(line["arenaKnockouts"], 4);
    EXPECT_EQ(line["arenaWon"], 1);
    EXPECT_EQ(line["gameOver"], "GameOver");
    EXPECT_EQ(line["endReason"], "FellOff");
    EXPECT_EQ(line["scene"], "MainMenu");
}

TEST(ArenaScript, AutopilotRunReportsTheArenaFigures) {
    DataDir data;
    auto run = RunKora("--headless --scene Arena --autopilot --seed 2 --seconds 60 --quiet " + data.Arg());
    ASSERT_EQ(run.code, 0) << run.out;
    auto line = LastLine(run.out);
    ASSERT_TRUE(line.contains("arenaKnockouts")) << run.out;
    ASSERT_TRUE(line.contains("arenaWon")) << run.out;
    // Opponents hunt the bot's car and some of them go over the edge in the scuffle.
    EXPECT_GT(line["arenaKnockouts"].get<int>(), 0);
    EXPECT_EQ(line["nonFinite"], 0);
}
