/*
 * Gives each test a new World over a freshly made temporary directory and puts the process-wide
 * services into a known state before and after it. SetUp opens the store and points Content at the
 * source tree before building the World; TearDown destroys the World first, then resets the
 * services, closes the store and deletes the directory. Tests step time through Frames and reach
 * stored values through Store.
 */
#pragma once
// A world over a private data directory (and the game's own content), with the local service
// stand-ins reset, for the services' components.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gameplay/Kora_Properties.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/AddressOpener.h"
#include "platform/services/Connectivity.h"
#include "platform/services/Device.h"
#include "platform/services/LocalGameService.h"
#include "platform/services/RewardedVideoService.h"
#include "platform/services/ServiceRecord.h"
#include "platform/services/Toasts.h"
#include "platform/storage/StoredSettings.h"

namespace kora::test {

inline const std::string kContent = std::string(KORA_SOURCE_DIR) + "/content";

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the X's in place, so the string must be mutable and is
        // read only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "kora-services-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        StoredSettings::Open(dataDir);
        Content::SetDir(kContent);
        Kora_Properties::ForgetForTests();
        Device::SetHeadless(true);
        LocalGameService::Instance().Reset();
        Toasts::Reset();
        ServiceRecord::Clear();
        AddressOpener::Reset();
        LogRecord::Clear();
        world = std::make_unique<World>(ProjectSettings{}, kContent);
    }
    void TearDown() override {
        // The world goes first, while the store and services its components may use are still
        // open.
        world.reset();
        LocalGameService::Instance().Reset();
        Toasts::Reset();
        AddressOpener::Reset();
        Connectivity::SetChecker(nullptr);
        RewardedVideoService::SetCurrent(nullptr);
        Kora_Properties::ForgetForTests();
        Device::Reset();
        StoredSettings::Close();
        Content::SetDir("");
        std::filesystem::remove_all(dataDir);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(1.0 / 60);
    }
    StoredSettings& Store() { return StoredSettings::Current(); }

    std::filesystem::path dataDir;
    std::unique_ptr<World> world;
};

}  // namespace kora::test
