// The player's controls through the real program, on a fresh install: the settings panel stores
// every choice, and a play hands the car between keyboard, gamepad and touch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunKora.h"

using kora::test::RunKora;

namespace {

class ControlsFlow : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::filesystem::temp_directory_path() /
               ("kora-controls-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        dataDir = " --data-dir " + data.string();
    }
    void TearDown() override { std::filesystem::remove_all(data); }
    std::string Script(const char* name) const {
        return " --script " + std::string(KORA_SOURCE_DIR) + "/content/scripts/" + name;
    }
    std::string Pref(const std::string& key) { return RunKora("prefs get " + key + dataDir).out; }

    std::filesystem::path data;
    std::string dataDir;
};

TEST_F(ControlsFlow, TheSettingsPanelStoresEveryChoiceForTheNextPlay) {
    auto run =
        RunKora("--headless --scene MainMenu --seconds 60" + Script("controls_settings.txt") + dataDir);
    ASSERT_EQ(run.code, 0) << run.out;
    // A later launch finds them: the palette, and the level games' vibration switch (1 = off).
    EXPECT_EQ(Pref("HudPalette"), "1\n");
    EXPECT_EQ(Pref("vibration"), "1\n");
    EXPECT_EQ(Pref("TiltNeutral"), "-787\n");
}

TEST_F(ControlsFlow, KeyboardGamepadAndTouchTakeTheCarFromEachOther) {
    auto run = RunKora("--headless --scene HighwayNight --seed 1 --seconds 60" +
                       Script("controls_handoff.txt") + dataDir);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("\"inputHandOffs\":4"), std::string::npos) << run.out;
}

}  // namespace
