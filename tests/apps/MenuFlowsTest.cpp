// The main menu's scripted flows through the real program, each on a fresh install: every driving
// mode and stage reached from the menu and back, the rate dialog's third-entry rule, and the save
// data panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunKora.h"

using kora::test::RunKora;

namespace {

class MenuFlows : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::filesystem::temp_directory_path() /
               ("kora-menu-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        dataDir = " --data-dir " + data.string();
    }
    void TearDown() override { std::filesystem::remove_all(data); }
    std::string Script(const char* name) const {
        return " --script " + std::string(KORA_SOURCE_DIR) + "/content/scripts/" + name;
    }
    int Pref(const std::string& key) {
        auto r = RunKora("prefs get " + key + dataDir);
        return r.code == 0 ? std::stoi(r.out) : -1;
    }

    std::filesystem::path data;
    std::string dataDir;
};

TEST_F(MenuFlows, AFreshInstallReachesEveryModeAndStageAndComesBack) {
    auto run = RunKora("--headless --scene MainMenu --autopilot --no-crash --no-drain --seed 1 --seconds 300" +
                       Script("menu_every_mode.txt") + dataDir);
    ASSERT_EQ(run.code, 0) << run.out;
    // The arena was bought with the coins the highway play banked, and charged in full.
    EXPECT_EQ(Pref("OwnedModeIndex2"), 1);
    EXPECT_GE(Pref("PlayerCoins"), 0);
}

TEST_F(MenuFlows, TheThirdEntryAsksForARatingUntilTheGameIsRated) {
    auto run = RunKora("--headless --scene MainMenu --seconds 300" + Script("menu_rate.txt") + dataDir);
    ASSERT_EQ(run.code, 0) << run.out;
    // The device opener's record: headless, the store page is logged and nothing is launched.
    EXPECT_NE(run.out.find("opener (local record, nothing launched): https://kora-rc.example/store/rate"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Pref("AlreadyRated"), 1);
}

TEST_F(MenuFlows, TheShopInsideTheMenuAnswersTheKeysOncePerPress) {
    auto run = RunKora("--headless --scene MainMenu --seconds 60" + Script("menu_shop_keys.txt") + dataDir);
    ASSERT_EQ(run.code, 0) << run.out;
}

TEST_F(MenuFlows, SaveDataOpensFromTheOptionsAndStepsBackToThem) {
    auto run = RunKora("--headless --scene MainMenu --seconds 60" + Script("save_data.txt") + dataDir);
    ASSERT_EQ(run.code, 0) << run.out;
}

}  // namespace
