// The one-scene level game through the program itself: the scripted flows of content/scripts/
// and the autopilot on every level's course.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "RunKora.h"

using kora::test::RunKora;

namespace {

struct DataDir {
    std::filesystem::path path;
    explicit DataDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("kora-levels-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
    }
    ~DataDir() { std::filesystem::remove_all(path); }
    std::string Arg() const { return " --data-dir " + path.string(); }
    void Set(const std::string& key, int value) const {
        auto r = RunKora("prefs set " + key + " " + std::to_string(value) + Arg());
        ASSERT_EQ(r.code, 0) << r.out;
    }
    int Get(const std::string& key) const { return std::stoi(RunKora("prefs get " + key + Arg()).out); }
};

nlohmann::json LastLine(const std::string& out) { return nlohmann::json::parse(out.substr(out.rfind('{'))); }

std::string Script(const char* name) { return std::string(" --script ") + KORA_SOURCE_DIR + "/content/scripts/" + name; }

}  // namespace

TEST(LevelFlows, HazardFailsThePlayAndRestartPlaysItAgain) {
    DataDir data("hazard");
    data.Set("level", 3);
    auto run = RunKora("--headless --scene GamePlay --seconds 30" + Script("levels_hazard.txt") + data.Arg());
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("level Failed"), std::string::npos);
    auto line = LastLine(run.out);
    EXPECT_EQ(line["scene"], "GamePlay");
    EXPECT_EQ(line["levelResult"], "Failed");  // the restarted play, ended off the edge of the world
}

TEST(LevelFlows, ClockRunsOutAndHomeGoesToTheMenu) {
    DataDir data("timeout");
    auto run = RunKora("--headless --scene GamePlay --seconds 60" + Script("levels_timeout.txt") + data.Arg());
    ASSERT_EQ(run.code, 0) << run.out;
    auto line = LastLine(run.out);
    EXPECT_EQ(line["scene"], "MainMenu");
    EXPECT_EQ(line["levelResult"], "TimeUp");
    EXPECT_EQ(line["earning"], 0);
}

TEST(LevelFlows, FinishCreditsTheEarningUnlocksLevelTwoAndNextLoadsIt) {
    DataDir data("next");
    data.Set("level", 1);
    data.Set("UnlockedLevel", 1);
    auto run = RunKora("--headless --scene GamePlay --autopilot --seconds 60" + Script("levels_next.txt") + data.Arg());
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(LastLine(run.out)["scene"], "GamePlay");
    EXPECT_EQ(data.Get("level"), 2);
    EXPECT_EQ(data.Get("UnlockedLevel"), 2);
    // Earning (200..299) plus the coins picked up on the way.
    EXPECT_GE(data.Get("TotalEarning"), 200 + 1);
}

// The autopilot keeps to the racing line at a steady pace; every level's limit leaves it time to
// spare, and none is so loose that it could dawdle through at half that pace.
TEST(LevelFlows, AutopilotFinishesEveryLevelWithTimeToSpare) {
#ifdef __SANITIZE_ADDRESS__
    // Ten courses driven through the program take minutes under the sanitizer; the levels' code is
    // checked there by the scripted flows, and this timing table by the development build.
    GTEST_SKIP() << "not under the address sanitizer";
#endif
    std::ifstream file(std::string(KORA_SOURCE_DIR) + "/content/scenes/GamePlay.json");
    auto scene = nlohmann::json::parse(file);
    std::vector<double> limits;
    for (const auto& o : scene["objects"])
        if (o.value("name", "") == "GameManager")
            for (const auto& c : o["components"])
                if (c["type"] == "GameManager")
                    for (const auto& l : c["levels"]) limits.push_back(l["levelTime"].get<double>());
    ASSERT_EQ(limits.size(), 10u);
    for (size_t i = 0; i < limits.size(); ++i) {
        DataDir data("auto" + std::to_string(i + 1));
        data.Set("level", static_cast<int>(i + 1));
        auto run = RunKora("--headless --scene GamePlay --autopilot --quiet --seconds 120" + data.Arg());
        ASSERT_EQ(run.code, 0) << run.out;
        auto line = LastLine(run.out);
        ASSERT_EQ(line["levelResult"], "Complete") << "level " << i + 1 << ": " << line.dump();
        const double seconds = line["levelSeconds"].get<double>();
        EXPECT_LT(seconds, limits[i] - 5) << "level " << i + 1;
        EXPECT_GT(seconds * 2, limits[i]) << "level " << i + 1;
        EXPECT_GE(line["stars"].get<int>(), 2) << "level " << i + 1;
        EXPECT_EQ(line["nonFinite"], 0);
    }
}
