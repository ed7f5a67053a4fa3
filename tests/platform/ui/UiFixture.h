#pragma once
// A throw-away content folder, a World over it with a UiSystem, and helpers that drive the pointer
// the way the window does: by setting the mouse or touches before a frame.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/DrawList2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace kora::test {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kora-ui-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "prefabs");
        world = std::make_unique<World>(settings, dir.string());
        world->AddSystem(&feeder);  // before the UI, as the window is
        ui = &UiSystem::Install(*world);
        LogRecord::Clear();
    }
    void TearDown() override {
        world.reset();  // takes its systems with it
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative) << text;
    }
    // Loads a scene given as the JSON text of its "objects" list.
    void LoadObjects(const std::string& objectsJson) {
        Write("scenes/Test.json", "{\"objects\": " + objectsJson + "}");
        std::string error;
        ASSERT_TRUE(world->LoadSceneFile((dir / "scenes/Test.json").string(), &error)) << error;
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) world->Tick(1.0 / 60);
    }
    UiRect RectOf(const std::string& path) {
        SceneObject* o = world->Find(path);
        EXPECT_NE(o, nullptr) << path;
        UiRect r;
        if (o) {
            EXPECT_TRUE(ui->ScreenRectOf(*o, r)) << path << " is not laid out";
        }
        return r;
    }
    // Press at `from`, move to `to` while held (one frame each), release there.
    void Drag(Vector2 from, Vector2 to) {
        world->input.SetMousePosition(from);
        world->input.SetMouseButton(0, true);
        Frames();
        world->input.SetMousePosition(to);
        Frames();
        world->input.SetMouseButton(0, false);
        Frames();
    }
    void Tap(Vector2 at) { Drag(at, at); }

    // Feeds input inside the next frame's input phase, as the window does: touches set before a
    // frame would lose their Began/Ended phases to the frame's start.
    struct Feeder final : WorldSystem {
        std::function<void(Input&)> next;
        void OnInput(World& w) override {
            if (next) next(w.input);
            next = nullptr;
        }
    };
    void Feed(std::function<void(Input&)> f) { feeder.next = std::move(f); }

    Feeder feeder;
    std::filesystem::path dir;
    ProjectSettings settings;
    std::unique_ptr<World> world;
    UiSystem* ui = nullptr;
};

}  // namespace kora::test
