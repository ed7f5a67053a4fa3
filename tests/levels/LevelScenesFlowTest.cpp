// The scene-per-level game through the program itself: the scripted flows of content/scripts/
// (Level1's checkpoint, pause and crash; the skip of level 4; level 9 to 10 and the end of the
// levels), and every level scene started and driven by the autopilot.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

#include "RunKora.h"

using kora::test::RunKora;

namespace {

// The game runs as a separate process, so this folder is what links the steps of a test: Set
// writes a value, the run reads and changes it, and Get reads it afterwards.
struct DataDir {
    std::filesystem::path path;
    explicit DataDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("kora-lvscenes-" + name + "-" + std::to_string(::getpid()))) {
        // Starts from no stored values at all, even if an earlier process had the same id.
        std::filesystem::remove_all(path);
    }
    ~DataDir() { std::filesystem::remove_all(path); }
    std::string Arg() const { return " --data-dir " + path.string(); }
    void Set(const std::string& key, int value) const {
        auto r = RunKora("prefs set " + key + " " + std::to_string(value) + Arg());
        // A failed assertion leaves this function and not the calling test, which goes on.
        ASSERT_EQ(r.code, 0) << r.out;
    }
    // Returns the program's raw output as text, which is why a caller picks out the part it
    // compares.
    std::string Get(const std::string& key) const { return RunKora("prefs get " + key + Arg()).out; }
};

// Parses from the last opening brace to the end of the output. The report therefore has to come
// last and be flat, since a nested object would move the starting point inside it.
nlohmann::json LastLine(const std::string& out) { return nlohmann::json::parse(out.substr(out.rfind('{'))); }

// The leading space lets the result be appended directly to other arguments.
std::string Script(const char* name) { return std::string(" --script ") + KORA_SOURCE_DIR + "/content/scripts/" + name; }

}  // namespace

TEST(LevelScenesFlows, LevelOneCheckpointPauseAndCrashThenTheMenu) {
    DataDir data("crash");
    data.Set("Level", 7);  // a stale number from an earlier play: the scene stores its own
    auto run = RunKora("--headless --scene Level1 --seconds 40" + Script("level1_checkpoint_crash.txt") + data.Arg());
    ASSERT_EQ(run.code, 0) << run.out;
    auto line = LastLine(run.out);
    EXPECT_EQ(line["levelResult"], "Crash");
    EXPECT_EQ(line["earning"], 0);
    EXPECT_EQ(line["scene"], "MainMenu");
    // Shows that the number 1 replaced the stored 7 by the time it was logged.
    EXPECT_NE(run.out.find("Level number is going on 1"), std::string::npos);
}

TEST(LevelScenesFlows, SkippingLevelFourUnlocksFive) {
    DataDir data("skip");
    data.Set("UnlockedLevel", 4);
    auto run = RunKora("--headless --scene Level4 --seconds 30" + Script("level4_skip.txt") + data.Arg());
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(LastLine(run.out)["scene"], "Level4");  // Restart played it again
    // Level 4 was the highest unlocked, so the skip turns 4 into 5.
    EXPECT_EQ(data.Get("UnlockedLevel").substr(0, 1), "5");
}

TEST(LevelScenesFlows, LevelNineNextPlaysTenAndTenEndsWithoutANextLevel) {
    DataDir data("next");
    data.Set("UnlockedLevel", 9);
    auto run = RunKora("--headless --scene Level9 --seconds 40" + Script("level9_next_to_10.txt") + data.Arg());
    ASSERT_EQ(run.code, 0) << run.out;
    auto line = LastLine(run.out);
    EXPECT_EQ(line["scene"], "MainMenu");
    // Level 10 has no successor, so the script ends in the menu while the report still holds the
    // completed result.
    EXPECT_EQ(line["levelResult"], "Complete");
    EXPECT_EQ(line["earning"], 300);
}

TEST(LevelScenesFlows, TheAutopilotFinishesLevelOne) {
    DataDir data("autopilot");
    auto run = RunKora("--headless --scene Level1 --autopilot --seconds 90 --quiet" + data.Arg());
    ASSERT_EQ(run.code, 0) << run.out;
    auto line = LastLine(run.out);
    EXPECT_EQ(line["levelResult"], "Complete");
    EXPECT_EQ(line["earning"], 300);
    // No script presses a button here, so the run stays on the result screen until its time is up.
    EXPECT_EQ(line["scene"], "Game Over");
    EXPECT_GT(line["levelSeconds"].get<double>(), 5);
    EXPECT_EQ(line["nonFinite"], 0);
}

TEST(LevelScenesFlows, EveryLevelStartsWithItsCarOnTheRoadAndItsClockRunning) {
    for (int level = 1; level <= 10; ++level) {
        DataDir data("start" + std::to_string(level));
        // The remainder runs through 1, 2, 3, 0 and round again, so the ten levels also cover four
        // stored vehicle values.
        data.Set("Vehicle", level % 4);
        auto run = RunKora("--headless --scene Level" + std::to_string(level) + " --seconds 3 --quiet" + data.Arg());
        ASSERT_EQ(run.code, 0) << level << run.out;
        auto line = LastLine(run.out);
        EXPECT_EQ(line["scene"], "Level" + std::to_string(level));
        // Indexing a key that is absent gives null too, so this holds whether the report leaves
        // the result out or writes it as null: the play has not ended.
        EXPECT_TRUE(line["levelResult"].is_null()) << level;
        // The run lasts 3 s, and the tolerance leaves room for a few frames at its start or end.
        EXPECT_NEAR(line["levelSeconds"].get<double>(), 3, 0.1) << level;
        EXPECT_EQ(line["nonFinite"], 0) << level;
        EXPECT_LT(line["distanceM"].get<double>(), 2) << level;  // settled on the start line, not falling
    }
}
