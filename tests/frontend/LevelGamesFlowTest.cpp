// The level games' screens played through the program: the menu-side scripted flows (the one-scene
// game from the hub to level 2 and back, the one-coin-short purchase, the scene-per-level game's
// way to "Level1"), and a carousel purchase killed half-way.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/apps/RunKora.h"

namespace kora {
namespace {

using test::RunKora;

class LevelGamesFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::filesystem::temp_directory_path() /
               ("kora-levelmenu-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
    }
    void TearDown() override { std::filesystem::remove_all(data); }

    std::string DataDir() const { return " --data-dir " + data.string(); }
    void Set(const std::string& key, int value) {
        ASSERT_EQ(RunKora("prefs set " + key + " " + std::to_string(value) + DataDir()).code, 0);
    }
    std::string Get(const std::string& key) {
        test::Result r = RunKora("prefs get " + key + DataDir());
        return r.code == 0 ? r.out.substr(0, r.out.find('\n')) : "(missing)";
    }
    static std::string Script(const std::string& name) {
        return " --script " + std::string(KORA_SOURCE_DIR) + "/content/scripts/" + name;
    }

    std::filesystem::path data;
};

TEST_F(LevelGamesFlowTest, FromTheHubThroughTheExactPurchaseToLevelTwoAndBackToTheLevelScreen) {
    Set("TotalEarning", 300);
    test::Result r =
        RunKora("--headless --scene MainMenu --autopilot --seconds 120" + Script("levels_menu.txt") + DataDir());
    EXPECT_EQ(r.code, 0) << r.out;
    // Level 1's earning was banked on top of the nothing the buggy left.
    const std::string coins = Get("TotalEarning");
    EXPECT_GT(std::atoi(coins.c_str()), 0) << coins;
}

TEST_F(LevelGamesFlowTest, OneCoinShortBuysNothingAndATrackStartsItsLevelSceneWithTheCar) {
    Set("TotalEarning", 299);
    test::Result r = RunKora("--headless --scene MainMenu --seconds 60" + Script("levels_menu_short.txt") + DataDir());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(Get("car1"), "(missing)");
    // Track 1 really starts: the run ends in the level scene.
    EXPECT_NE(r.out.find("\"scene\":\"Level1\""), std::string::npos) << r.out;
}

// Starts the scripted purchase with the test hook holding it between taking the coins and granting
// the car, waits for the game to say it is there, and kills it. Returns whether it got to kill.
bool KillHalfWayThroughAPurchase(const std::string& dataDir) {
    int out[2];
    if (::pipe(out) != 0) return false;
    const std::string script = std::string(KORA_SOURCE_DIR) + "/content/scripts/levels_menu_kill.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::setenv("KORA_TEST_PURCHASE_PAUSE", "30", 1);
        ::execl(KORA_EXE, KORA_EXE, "--headless", "--scene", "MainMenu", "--seconds", "60", "--script",
                script.c_str(), "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string seen;
    bool reached = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!reached && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buf[1024];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
        reached = seen.find("CarSelectionScript: coins taken, granting the car") != std::string::npos;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    EXPECT_TRUE(reached) << seen;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << seen;
    return reached;
}

TEST_F(LevelGamesFlowTest, ACarouselPurchaseKilledHalfWayLeavesCoinsAndCarTogether) {
    Set("TotalEarning", 300);
    ASSERT_TRUE(KillHalfWayThroughAPurchase(data.string()));
    const std::string coins = Get("TotalEarning"), car = Get("car1");
    const bool neither = coins == "300" && car == "(missing)";
    const bool both = coins == "0" && car == "1";
    EXPECT_TRUE(neither || both) << "coins " << coins << ", car " << car;

    // Left to finish, the same purchase changes both.
    Set("TotalEarning", 300);
    test::Result r = RunKora("--headless --scene MainMenu --seconds 60" + Script("levels_menu_kill.txt") + DataDir(),
                             "KORA_TEST_PURCHASE_PAUSE=0.05");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(Get("TotalEarning"), "0");
    EXPECT_EQ(Get("car1"), "1");
}

}  // namespace
}  // namespace kora
