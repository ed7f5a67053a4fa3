// Whole highway plays through the real program, driven by the autopilot with crashes on: a play to
// its end and back to the main menu banks the coins into "PlayerCoins", and so does a play whose
// process is killed while the game-over panel is up.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "RunKora.h"

extern char** environ;

using kora::test::RunKora;

namespace {

std::filesystem::path FreshDataDir(const std::string& name) {
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("kora-e2e-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    return data;
}

nlohmann::json Summary(const std::string& out) { return nlohmann::json::parse(out.substr(out.rfind('{'))); }

// The stored "PlayerCoins" read by the program's own prefs tool; -1 while there is none.
int StoredCoins(const std::string& dataDir) {
    auto r = RunKora("prefs get PlayerCoins " + dataDir);
    return r.code == 0 ? std::stoi(r.out) : -1;
}

const std::string kNightPlay = "--headless --scene HighwayNight --autopilot --seed 1 --quiet ";

}  // namespace

TEST(HighwayRun, EndsAndBanksTheCoinsOnTheWayToTheMainMenu) {
    std::filesystem::path data = FreshDataDir("menu");
    const std::string dataDir = "--data-dir " + data.string();
    // Crashes on: the bot keeps clear of the scene's traffic until the battery runs empty.
    auto run = RunKora(kNightPlay + "--seconds 400 --script " + std::string(KORA_SOURCE_DIR) +
                       "/content/scripts/highway_run.txt " + dataDir);
    ASSERT_EQ(run.code, 0) << run.out;
    auto line = Summary(run.out);
    EXPECT_EQ(line["gameOver"], "OutOfBattery");
    EXPECT_GT(line["nearMisses"].get<int>(), 0);
    EXPECT_GT(line["realigns"].get<int>(), 0);
    EXPECT_GT(line["activeTrafficMean"].get<double>(), 1.0);
    const int coins = line["coins"].get<int>();
    EXPECT_GT(coins, 0);
    EXPECT_EQ(line["scene"], "MainMenu");
    EXPECT_EQ(StoredCoins(dataDir), coins);
    std::filesystem::remove_all(data);
}

// A player who closes the game (or whose phone kills it) at the game-over panel keeps the play's
// coins. The same play is run twice: once to its end for the figure the panel shows, once killed
// with SIGKILL while the panel is up (the run goes on long after the game over, so it is alive).
TEST(HighwayRun, AKillAtTheGameOverPanelKeepsThePlaysCoins) {
    std::filesystem::path refData = FreshDataDir("ref");
    auto ref = RunKora(kNightPlay + "--seconds 300 --data-dir " + refData.string());
    ASSERT_EQ(ref.code, 0) << ref.out;
    auto line = Summary(ref.out);
    ASSERT_FALSE(line["gameOver"].is_null()) << "the reference play did not end: " << ref.out;
    const int coins = line["coins"].get<int>();
    ASSERT_GT(coins, 0);
    std::filesystem::remove_all(refData);

    std::filesystem::path data = FreshDataDir("kill");
    const std::string dataDir = "--data-dir " + data.string();
    std::vector<std::string> args = {KORA_EXE, "--headless", "--scene", "HighwayNight", "--autopilot", "--seed", "1",
                                     "--quiet", "--seconds", "36000", "--data-dir", data.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, KORA_EXE, &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);

    // The coins are stored at the game over; the panel follows 2 game seconds later.
    // A patient limit: under the sanitizers on a busy machine the play takes tens of seconds.
    int seen = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (seen < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = StoredCoins(dataDir);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(seen, coins) << "not stored within 120 s of the start";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before it was killed";
    EXPECT_EQ(StoredCoins(dataDir), coins);
    std::filesystem::remove_all(data);
}
