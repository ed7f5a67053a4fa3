#pragma once
// A highway test world: project layers as the game ships them, the properties asset naming the
// traffic layer, stored settings in a throw-away folder, physics installed, a fixed random seed and
// frames of exactly one physics step (0.02 s). Includes no collider or renderer header: those two
// modules each define a box type of the same name, so a test file takes one or the other.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/Kora_Properties.h"
#include "highway/Kora_TrafficPooling.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/StoredSettings.h"

namespace kora::test {

class HighwayFixture : public ::testing::Test {
protected:
    static constexpr int kTrafficLayer = 8;
    static constexpr int kVolumeLayer = 9;
    static constexpr int kRoadLayer = 11;
    static constexpr double kStep = 0.02;  // one physics step per frame

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kora-highway-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "assets");
        std::filesystem::create_directories(dir / "data");
        std::ofstream(dir / "assets/Kora_Properties.json")
            << R"({"type": "Kora_Properties", "trafficCarsLayer": "TrafficCar"})";
        Content::SetDir(dir.string());
        Kora_Properties::ForgetForTests();
        StoredSettings::Open(dir / "data");

        settings.layers[kTrafficLayer] = "TrafficCar";
        settings.layers[kVolumeLayer] = "TrafficCarVolume";
        settings.layers[kRoadLayer] = "Road";
        settings.tags = {"Player", "Battery", "TwentyFiveCoins", "FiftyCoins", "HundredCoins",
                         "FiveHundredCoins", "MagicBox", "MainCamera"};
        // Detection volumes pass through each other, as in the shipped project.
        settings.collisionMask[kVolumeLayer] &= ~(1u << kVolumeLayer);
        settings.fixedStepSeconds = static_cast<float>(kStep);
        world = std::make_unique<World>(settings, dir.string());
        world->time.fixedDeltaTime = static_cast<float>(kStep);
        PhysicsWorld::Install(*world);
        world->random.Seed(20240601);
        RunReport::Clear();
        LogRecord::Clear();
        LogRecord::SetEcho(false);
    }

    void TearDown() override {
        world.reset();
        templates.clear();
        Kora_TrafficPooling::countOverride = -1;
        Kora_Properties::ForgetForTests();
        StoredSettings::Close();
        Content::SetDir("");
        LogRecord::SetEcho(true);
        std::filesystem::remove_all(dir);
    }

    void Frames(int n, double dt = kStep) {
        for (int i = 0; i < n; ++i) world->Tick(dt);
    }
    void Seconds(double s) { Frames(static_cast<int>(s / kStep + 0.5)); }

    // Lanes as children of one object, ordered by increasing X.
    std::vector<Handle<Transform>> Lanes(std::initializer_list<float> xs) {
        SceneObject* group = world->CreateObject("Lanes");
        std::vector<Handle<Transform>> out;
        int i = 0;
        for (float x : xs) {
            SceneObject* lane = world->CreateObject("Lane" + std::to_string(i++), group);
            lane->GetTransform().SetPosition({x, 0, 0});
            out.emplace_back(&lane->GetTransform());
        }
        return out;
    }

    std::filesystem::path dir;
    ProjectSettings settings;
    std::unique_ptr<World> world;
    std::vector<std::unique_ptr<SceneObject>> templates;  // outlive the world's copies of them
};

}  // namespace kora::test
