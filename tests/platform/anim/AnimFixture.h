/*
 * Gives each animation test a world over its own directory, named after the process and the test
 * so that parallel runs stay apart. SetUp clears the process-wide clip library and log before the
 * world exists; a test then writes files, loads JSON as a scene and moves time by hand with
 * Frames. TearDown clears the library again, so clips do not leak into the next test.
 */
#pragma once
// A throw-away content folder (scenes, animations) and a World with a tween runner over it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Tween.h"
#include "platform/anim/TweenRunner.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kora::test {

class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kora-anim-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run may have left a directory of the same name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "animations");
        AnimationLibrary::Clear();
        LogRecord::Clear();
        world = std::make_unique<World>(settings, dir.string());
        runner = Tweens::Install(*world);
    }
    void TearDown() override {
        runner.reset();  // before its world
        world.reset();
        AnimationLibrary::Clear();
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& relative, const std::string& text) { std::ofstream(dir / relative) << text; }
    // Reports the loader's error itself and returns the result, so a caller can stop with
    // ASSERT_TRUE before using objects that were not created.
    bool LoadScene(const std::string& json) {
        Write("scenes/Test.json", json);
        std::string error;
        bool ok = world->LoadSceneFile((dir / "scenes/Test.json").string(), &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) world->Tick(dt);
    }

    std::filesystem::path dir;
    ProjectSettings settings;
    std::unique_ptr<World> world;
    std::unique_ptr<TweenRunner> runner;
};

}  // namespace kora::test
