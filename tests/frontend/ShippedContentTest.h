/*
 * Gives a test a world built from the game's real content and project settings, with stored values
 * kept in a temporary folder. SetUp points the static services at these folders and drops what
 * they cached before it builds the world. TearDown destroys the world first and then clears that
 * shared state for the next test. A derived test loads a scene into the world and moves time on
 * with Frames.
 */
#pragma once
// A world over the game's own content folder, with a fresh data folder for each test: the base of
// the tests that load the shipped scenes. Frames run at 60 per second.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gameplay/GameAudio.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerVehicles.h"
#include "gameplay/Kora_Properties.h"
#include "platform/core/Content.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/RunReport.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/StoredSettings.h"

namespace kora {

class ShippedContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folders.
        data = std::filesystem::temp_directory_path() /
               ("kora-content-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        Content::SetDir(KORA_SOURCE_DIR "/content");
        StoredSettings::Open(data);
        // These caches outlive a single test, so they are dropped once the content folder is set
        // and fill again from there.
        Kora_Properties::ForgetForTests();
        Kora_PlayerVehicles::ForgetForTests();
        PrefabLibrary::Clear();
        RunReport::Clear();
        std::string error;
        auto loaded = Content::LoadProjectSettings(error);
        // A failure here leaves SetUp with a null world. GoogleTest then skips the test body but
        // still runs TearDown, where resetting a null pointer is harmless.
        ASSERT_TRUE(loaded) << error;
        settings = *loaded;
        world = std::make_unique<World>(settings, Content::Dir());
        // A fixed seed makes the world's random choices repeat from run to run.
        world->random.Seed(1);
        PhysicsWorld::Install(*world);
    }
    void TearDown() override {
        // The world goes while the settings and the content folder are still in place, since its
        // objects may use them as they are destroyed.
        world.reset();
        // These events are static, so handlers left in them would be called in later tests.
        Kora_GameplayHandler::OnPlayerSpawned.Clear();
        Kora_GameplayHandler::OnPlayerDied.Clear();
        GameAudio::SetPaused(false);
        Kora_Properties::ForgetForTests();
        Kora_PlayerVehicles::ForgetForTests();
        PrefabLibrary::Clear();
        StoredSettings::Close();
        Content::SetDir("");
        std::filesystem::remove_all(data);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(1.0 / 60);
    }

    std::filesystem::path data;
    ProjectSettings settings;
    std::unique_ptr<World> world;
};

}  // namespace kora
