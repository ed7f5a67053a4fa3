#pragma once
// A world with the ad facade over the local ad network, set to answer in hundredths of a second, and
// a private settings store. Until() runs frames (with short real pauses, as the network's thread
// answers in real time) until a condition holds.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/MainThreadExecutor.h"
#include "platform/storage/StoredSettings.h"
#include "services/AdsPluginScript.h"

namespace kora::test {

class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kora-ads-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        StoredSettings::Open(dir);
        MainThreadExecutor::Clear();
        AdsPluginScript::instance = nullptr;
        AdsPluginScript::userConsent = false;
        world = std::make_unique<World>(ProjectSettings{}, Content::Dir());
        ads = world->CreateObject("AdsPlugin")->AddComponent<AdsPluginScript>();
        ASSERT_EQ(AdsPluginScript::Instance(), ads);
        Network(0);
        LogRecord::Clear();
    }
    void TearDown() override {
        world.reset();
        LocalAdNetwork::Get().Reset();
        MainThreadExecutor::Clear();
        AdsPluginScript::instance = nullptr;
        StoredSettings::Close();
        std::filesystem::remove_all(dir);
    }
    // Fast answers; `failureRate` of the loads fail.
    static void Network(double failureRate) {
        LocalAdNetwork::Get().Reset();
        LocalAdNetwork::Settings s;
        s.loadDelaySeconds = 0.02;
        s.failureRate = failureRate;
        s.interstitialSeconds = 0.05;
        s.rewardedSeconds = 0.5;  // far from both "closed at once" and "watched"
        s.rewardType = "coins";
        s.rewardAmount = 10;
        s.seed = 3;
        LocalAdNetwork::Get().Configure(s);
    }
    // Frames until `done` (at most three seconds of real time).
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 600; ++i) {
            world->Tick(1.0 / 60);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Frames for `seconds` of real time.
    void RunFor(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            world->Tick(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool Logged(const char* line) {
        for (const auto& l : LogRecord::Lines())
            if (l == line) return true;
        return false;
    }
    int CountLogged(const std::string& line) {
        int n = 0;
        for (const auto& l : LogRecord::Lines()) n += l == line;
        return n;
    }

    std::filesystem::path dir;
    std::unique_ptr<World> world;
    AdsPluginScript* ads = nullptr;
    LocalAdNetwork& net = LocalAdNetwork::Get();
};

}  // namespace kora::test
