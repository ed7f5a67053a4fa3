// The way into the game through the real program: a fresh install waits on the terms until they
// are accepted, then the splash leads to the menu; a later launch reaches the menu by itself.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "RunKora.h"

using kora::test::RunKora;

namespace {

std::string SceneOf(const kora::test::Result& run) {
    return nlohmann::json::parse(run.out.substr(run.out.rfind('{')))["scene"];
}

}  // namespace

TEST(StartUpRun, FreshInstallWaitsOnTheTermsThenALaterLaunchGoesStraightToTheMenu) {
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("kora-startup-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    const std::string dataDir = " --data-dir " + data.string();
    // A refused port on this machine: the probe answers "not connected" at once, network or not.
    ASSERT_EQ(RunKora("prefs set-text ConnectivityProbeAddress http://127.0.0.1:1/" + dataDir).code, 0);

    auto waiting = RunKora("--headless --seconds 5 --quiet" + dataDir);
    ASSERT_EQ(waiting.code, 0) << waiting.out;
    EXPECT_EQ(SceneOf(waiting), "Consent") << "nobody accepted the terms";

    // (The terms were shown once: "GDPRShown" is stored, so start again from nothing.)
    std::filesystem::remove_all(data);
    ASSERT_EQ(RunKora("prefs set-text ConnectivityProbeAddress http://127.0.0.1:1/" + dataDir).code, 0);
    auto accepted = RunKora("--headless --seconds 20 --quiet --script " + std::string(KORA_SOURCE_DIR) +
                            "/content/scripts/startup.txt" + dataDir);
    ASSERT_EQ(accepted.code, 0) << accepted.out;
    EXPECT_EQ(SceneOf(accepted), "MainMenu");

    auto later = RunKora("--headless --seconds 8 --quiet" + dataDir);
    ASSERT_EQ(later.code, 0) << later.out;
    EXPECT_EQ(SceneOf(later), "MainMenu");
    EXPECT_EQ(RunKora("prefs get FirstPlay" + dataDir).out.substr(0, 1), "1");
    std::filesystem::remove_all(data);
}
