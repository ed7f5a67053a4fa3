/*
 * Checks how the two JSON-backed assets, the properties and the vehicle catalogue, are read from a
 * content folder. Each test writes its own files into a temporary folder, then calls the asset's
 * static Instance(), which loads on demand. The loaded instance, the prefab library and the log
 * are process-wide state, so SetUp clears them before a test writes or loads anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gameplay/Kora_PlayerVehicles.h"
#include "gameplay/Kora_Properties.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/World.h"

using namespace kora;

namespace {
class DataAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs on one machine out of each other's folder; a leftover
        // with the same id is deleted first.
        dir = std::filesystem::temp_directory_path() / ("kora-assets-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "assets");
        std::filesystem::create_directories(dir / "prefabs");
        Content::SetDir(dir.string());
        Kora_Properties::ForgetForTests();
        Kora_PlayerVehicles::ForgetForTests();
        PrefabLibrary::Clear();
        LogRecord::Clear();
    }
    void TearDown() override {
        Kora_Properties::ForgetForTests();
        Kora_PlayerVehicles::ForgetForTests();
        Content::SetDir("");
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    std::filesystem::path dir;
};
}  // namespace

TEST_F(DataAssetsTest, InstanceLoadsOnceAndKeepsDefaultsForMissingFields) {
    Write("assets/Kora_Properties.json", R"({"type": "Kora_Properties", "timeScale": 1.5, "trafficCarsLayer": "TrafficCar"})");
    Kora_Properties* a = Kora_Properties::Instance();
    ASSERT_NE(a, nullptr);
    // With the file gone, the second Instance() can only succeed from the cached object.
    std::filesystem::remove(dir / "assets/Kora_Properties.json");
    EXPECT_EQ(Kora_Properties::Instance(), a);
    EXPECT_EQ(Kora_Properties::loads, 1);
    EXPECT_EQ(Kora_Properties::instance, a);
    EXPECT_FLOAT_EQ(a->timeScale, 1.5f);
    EXPECT_FLOAT_EQ(a->minimumSpeedForOverSpeed, 60);
    EXPECT_FLOAT_EQ(a->coolDownTimeForSecondAd, 60);
    EXPECT_EQ(a->freeCoinsAmount, 1000);
}

TEST_F(DataAssetsTest, MissingOrMistypedAssetGivesNoneAndOneLogLine) {
    struct Case {
        const char* text;  // nullptr: no file
        const char* logFragment;
    } cases[] = {
        {nullptr, "missing file"},
        {R"({"type": "Kora_PlayerVehicles"})", "/type: expected \"Kora_Properties\""},
        {R"({"type": "Kora_Properties", "timeScale": "fast"})", "/timeScale: expected a number"},
        {R"({"type": "Kora_Properties",)", "malformed JSON"},
    };
    // No ForgetForTests() between cases: a failed load leaves nothing cached, so each Instance()
    // call reads the file again and logs its own line.
    for (const auto& c : cases) {
        std::filesystem::remove(dir / "assets/Kora_Properties.json");
        if (c.text) Write("assets/Kora_Properties.json", c.text);
        LogRecord::Clear();
        EXPECT_EQ(Kora_Properties::Instance(), nullptr) << c.logFragment;
        auto lines = LogRecord::Lines();
        ASSERT_EQ(lines.size(), 1u) << c.logFragment;
        EXPECT_NE(lines[0].find("Kora_Properties.json"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.logFragment), std::string::npos) << lines[0];
    }
}

TEST_F(DataAssetsTest, CatalogueEntriesNameTemplates) {
    Write("prefabs/Buggy.json", R"({"root": {"name": "Buggy"}})");
    Write("assets/Kora_PlayerVehicles.json",
          R"({"type": "Kora_PlayerVehicles", "vehicles": [{"vehicle": "prefab:Buggy", "price": 500}, {"vehicle": null}]})");
    ProjectSettings settings;
    World world(settings, dir.string());
    Kora_PlayerVehicles* cat = Kora_PlayerVehicles::Instance();
    ASSERT_NE(cat, nullptr);
    ASSERT_EQ(cat->vehicles.size(), 2u);
    ASSERT_TRUE(cat->vehicles[0].vehicle);
    EXPECT_EQ(cat->vehicles[0].vehicle->name, "Buggy");
    EXPECT_TRUE(cat->vehicles[0].vehicle->IsTemplate());
    EXPECT_FLOAT_EQ(cat->vehicles[0].price, 500);
    EXPECT_TRUE(cat->vehicles[0].selectableForHighway);
    // A null vehicle keeps its place in the list, so the size stays 2 and the indexes of other
    // entries do not shift.
    EXPECT_FALSE(cat->vehicles[1].vehicle);
}
