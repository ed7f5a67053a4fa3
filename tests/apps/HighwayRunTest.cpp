// A whole highway play through the real program: the autopilot drives the night highway, near
// misses score, the battery runs empty, the game-over panel says "Out Of Battery", and leaving for
// the main menu banks the play's coins into "PlayerCoins".
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "RunKora.h"

using kora::test::RunKora;

TEST(HighwayRun, EndsOutOfBatteryAndBanksTheCoins) {
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("kora-e2e-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    const std::string dataDir = "--data-dir " + data.string();
    // --no-crash keeps the ending to the battery's: which traffic a bot hits depends on tuning.
    auto run = RunKora("--headless --scene HighwayNight --autopilot --no-crash --seed 1 --seconds 400 --quiet "
                       "--script " + std::string(KORA_SOURCE_DIR) + "/content/scripts/highway_run.txt " + dataDir);
    ASSERT_EQ(run.code, 0) << run.out;
    auto line = nlohmann::json::parse(run.out.substr(run.out.rfind('{')));
    EXPECT_EQ(line["gameOver"], "OutOfBattery");
    EXPECT_GT(line["nearMisses"].get<int>(), 0);
    EXPECT_GT(line["realigns"].get<int>(), 0);
    EXPECT_GT(line["activeTrafficMean"].get<double>(), 1.0);
    const int coins = line["coins"].get<int>();
    EXPECT_GT(coins, 0);
    EXPECT_EQ(line["scene"], "MainMenu");

    auto banked = RunKora("prefs get PlayerCoins " + dataDir);
    EXPECT_EQ(banked.code, 0) << banked.out;
    EXPECT_EQ(std::stoi(banked.out), coins);
    std::filesystem::remove_all(data);
}
