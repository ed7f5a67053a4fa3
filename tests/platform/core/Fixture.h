/*
 * Gives a test its own content folder and steps a World over it. A test adjusts the settings and
 * writes its files, then calls MakeWorld and advances time with Frames, which needs that World to
 * exist. Folder and prefab library are cleared before and after, so nothing carries over.
 */
#pragma once
// A throw-away content folder with scenes and prefabs written by the test, and a World over it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/World.h"

namespace kora::test {

class ContentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running side by side out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() /
              ("kora-core-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "prefabs");
        settings.buildList = {"First", "Second", "Bad"};
        settings.tags = {"Player"};
        settings.layers[8] = "TrafficCar";
        PrefabLibrary::Clear();
    }
    void TearDown() override {
        // The World goes first, before the prefabs and files it was built over.
        world.reset();
        PrefabLibrary::Clear();
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(dir / relative) << text;
    }
    World& MakeWorld() {
        world = std::make_unique<World>(settings, dir.string());
        return *world;
    }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) world->Tick(dt);
    }

    std::filesystem::path dir;
    ProjectSettings settings;
    std::unique_ptr<World> world;
};

}  // namespace kora::test
