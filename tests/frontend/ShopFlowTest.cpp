// The shop played through the real program: the scripted flows over the ShopTest scene, and a
// purchase killed half-way (SIGKILL) that must leave coins and car both changed or both as they were.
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

// Runs the game as a separate process and judges it by its exit code, its output and the values it
// leaves on disk. Set and Get go through the program's own prefs command, and Play runs a script
// over the ShopTest scene. The runs of one test share nothing but the data folder, so a value read
// by Get has really been written there.
class ShopFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::filesystem::temp_directory_path() /
               ("kora-shop-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is only cleared, not created; the first command is given a path that does not
        // exist yet.
        std::filesystem::remove_all(data);
    }
    void TearDown() override { std::filesystem::remove_all(data); }

    std::string DataDir() const { return " --data-dir " + data.string(); }
    void Set(const std::string& how, const std::string& key, const std::string& value) {
        ASSERT_EQ(RunKora("prefs " + how + " " + key + " " + value + DataDir()).code, 0);
    }
    std::string Get(const std::string& key) {
        test::Result r = RunKora("prefs get " + key + DataDir());
        // Only the first line of the output counts. A failed command becomes "(missing)", which
        // cannot be mistaken for a stored number.
        return r.code == 0 ? r.out.substr(0, r.out.find('\n')) : "(missing)";
    }
    test::Result Play(const std::string& script) {
        return RunKora("--headless --scene ShopTest --seconds 60 --script " + std::string(KORA_SOURCE_DIR) +
                       "/content/scripts/" + script + DataDir());
    }

    std::filesystem::path data;
};

TEST_F(ShopFlowTest, ArrowEndsDeclineBuyOneCoinShortAndNextStartTheStoredScene) {
    Set("set", "TotalEarning", "8499");
    Set("set-text", "SceneIndex", "UiTest");
    test::Result r = Play("shop_flow.txt");
    EXPECT_EQ(r.code, 0) << r.out;
    // The run began in ShopTest, so UiTest in its output shows that the shop went on to the stored
    // scene.
    EXPECT_NE(r.out.find("\"scene\":\"UiTest\""), std::string::npos) << r.out;
}

TEST_F(ShopFlowTest, ExactlyThePriceLeavesNothingAndAnEmptySceneKeepsTheShopUsable) {
    // No SceneIndex is stored here, which is what brings about the "is empty" line checked below.
    Set("set", "TotalEarning", "4000");
    test::Result r = Play("shop_exact.txt");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("\"SceneIndex\" is empty"), std::string::npos) << r.out;
}

TEST_F(ShopFlowTest, KeysStepTheCarsBuyDeclineAndGoBack) {
    Set("set", "TotalEarning", "2500");
    test::Result r = Play("shop_keys.txt");
    EXPECT_EQ(r.code, 0) << r.out;
}

// Starts the scripted purchase with the test hook holding it between taking the coins and granting
// the car, waits for the game to say it is there, and kills it. Returns whether it got to kill.
bool KillHalfWayThroughAPurchase(const std::string& dataDir) {
    // out[0] is the reading end and out[1] the writing end. The pipe is made before the fork so
    // that both processes hold it.
    int out[2];
    if (::pipe(out) != 0) return false;
    const std::string script = std::string(KORA_SOURCE_DIR) + "/content/scripts/shop_kill.txt";
    // The parent needs the process id to kill the game and has to read its output while it is
    // still running, hence a fork of its own here.
    const pid_t pid = ::fork();
    // The child sends both output streams into the pipe and becomes the game. _exit is reached
    // only if execl fails, and keeps the child from going on as a second copy of the test program.
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::setenv("KORA_TEST_PURCHASE_PAUSE", "30", 1);
        ::execl(KORA_EXE, KORA_EXE, "--headless", "--scene", "ShopTest", "--seconds", "60", "--script",
                script.c_str(), "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string seen;
    bool reached = false;
    // The deadline ends the wait if the game never reports the pause. A steady clock is not moved
    // by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!reached && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Waiting 200 ms at most lets the loop look at the deadline again even when the game
        // prints nothing.
        if (::poll(&p, 1, 200) <= 0) continue;
        char buf[1024];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        // The parent has closed its own writing end, so read returns 0 once the game is gone, and
        // the loop ends early.
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
        // The whole text so far is searched, because one read may end in the middle of the
        // message.
        reached = seen.find("coins taken, granting the car") != std::string::npos;
    }
    ::kill(pid, SIGKILL);
    // The kill is sent whether or not the message was seen. Waiting for the process then collects
    // its status and ensures it is gone before the data folder is read.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    EXPECT_TRUE(reached) << seen;
    // A game that had already ended by itself would show a normal exit here instead of the signal.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << seen;
    return reached;
}

TEST_F(ShopFlowTest, APurchaseKilledHalfWayLeavesCoinsAndCarTogether) {
    Set("set", "TotalEarning", "2500");
    ASSERT_TRUE(KillHalfWayThroughAPurchase(data.string()));
    const std::string coins = Get("TotalEarning"), car = Get("SelectedVehicleIndex2");
    // The purchase costs all 2500 coins and stores car 1, so only 2500 with no car, or 0 with car
    // 1, is a whole state. Either is accepted, as the kill may fall on either side of the save.
    const bool neither = coins == "2500" && car == "(missing)";
    const bool both = coins == "0" && car == "1";
    EXPECT_TRUE(neither || both) << "coins " << coins << ", car " << car;

    // The same purchase left to finish changes both, and a later start reads them back.
    Set("set", "TotalEarning", "2500");
    // The coins were set again because the killed run may have left 0. The same script now runs
    // with a pause of 0.05 instead of 30, so it gets to the end.
    test::Result r = RunKora("--headless --scene ShopTest --seconds 60 --script " +
                                 std::string(KORA_SOURCE_DIR) + "/content/scripts/shop_kill.txt" + DataDir(),
                             "KORA_TEST_PURCHASE_PAUSE=0.05");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(Get("TotalEarning"), "0");
    EXPECT_EQ(Get("SelectedVehicleIndex2"), "1");
}

}  // namespace
}  // namespace kora
