// The `kora` program end to end: its modes, exit codes and the JSON line of a headless run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "RunKora.h"

using kora::test::Result;
using kora::test::RunKora;

namespace {
// Gives each test an empty temporary directory of its own, removed afterwards, so stored settings
// from one test cannot affect another or touch the user's own.
class KoraProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates test processes running at the same time, and the test name
        // separates tests within one process.
        dir = std::filesystem::temp_directory_path() / ("kora-app-" + std::to_string(::getpid()) + "-" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left behind.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // An environment assignment for the program. The data folder itself is not created here,
        // so the program starts without one.
        dataEnv = "KORA_DATA_DIR=" + (dir / "data").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string dataEnv;
};
}  // namespace

TEST_F(KoraProgram, HeadlessRunPrintsItsFigures) {
    Result r = RunKora("--headless --scene Sandbox --seconds 10 --quiet", dataEnv);
    ASSERT_EQ(r.code, 0) << r.out;
    // Parses from the last opening brace, which skips any output before the summary. This needs
    // the summary to stay a flat object: a nested one would move the starting point inside it.
    auto line = nlohmann::json::parse(r.out.substr(r.out.rfind('{')));
    // Ten seconds at the default step of 1/60 second make 600 frames.
    EXPECT_EQ(line["frames"], 600);
    EXPECT_EQ(line["fixedSteps"].get<int>() > 0, true);
    // A tolerance, because adding up 600 rounded steps need not give exactly 10.
    EXPECT_NEAR(line["gameSeconds"].get<double>(), 10, 0.01);
    EXPECT_TRUE(line.contains("wallSeconds"));
    EXPECT_EQ(line["scene"], "Sandbox");
    // Counters are there, at 0, when nothing happened to count (no traffic in the sandbox).
    EXPECT_EQ(line["realigns"], 0);
    EXPECT_EQ(line["activeTrafficMean"], 0.0);
}

TEST_F(KoraProgram, BadCommandLinesGetUsageAndExitTwo) {
    // Covers an unknown option, a missing value, refused values, and prefs commands that lack
    // their arguments.
    for (const char* args : {"--bogus", "--seconds", "--dt 0", "--quality 5", "prefs", "prefs get", "--seed -1"}) {
        Result r = RunKora(args, dataEnv);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("usage:"), std::string::npos) << args;
    }
    EXPECT_EQ(RunKora("--help").code, 0);
}

// Each refused with exit code 2 and a message naming the option and its value, never an abort or a
// hang (a FIFO with no writer used to block the open; `timeout` turns a hang into a failure here).
TEST_F(KoraProgram, BadNumbersAndUnreadableScriptsAreRefusedByName) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(dir / "folder");
    // 4u << 20 is 4194304 bytes, so with one more the file is the smallest that exceeds the 4 MiB
    // limit.
    std::ofstream(dir / "huge.txt") << std::string((4u << 20) + 1, '#');
    const std::string d = dir.string();
    struct Case {
        std::string args;
        std::string fragment;
    } cases[] = {
        {"--seconds nan", "--seconds: bad value \"nan\""},
        {"--seconds inf", "--seconds: bad value \"inf\""},
        {"--seconds -5", "--seconds: bad value \"-5\""},
        {"--seconds 0", "--seconds: bad value \"0\""},
        {"--seconds 1e999", "--seconds: bad value \"1e999\""},
        {"--dt nan", "--dt: bad value \"nan\""},
        {"--dt -inf", "--dt: bad value \"-inf\""},
        {"--at nan", "--at: bad value \"nan\""},
        {"--seconds 1e300", "--seconds 1e300 with --dt 0.0166667 is 6e+301 frames; a run has at most 100000000"},
        {"--seconds 10 --dt 1e-300", "--seconds 10 with --dt 1e-300 is 1e+301 frames"},
        {"--seed 99999999999999999999", "--seed: bad value \"99999999999999999999\""},
        {"--resolution-scale 0.2", "--resolution-scale: bad value \"0.2\" (0.5 to 1)"},
        {"--resolution-scale nan", "--resolution-scale: bad value \"nan\""},
        {"--script " + d + "/folder", "--script: " + d + "/folder: is a folder, not a file"},
        {"--script /dev/zero", "--script: /dev/zero: is not a regular file"},
        {"--script " + d + "/fifo", "--script: " + d + "/fifo: is not a regular file"},
        {"--script " + d + "/huge.txt", "--script: " + d + "/huge.txt: is larger than 4 MiB"},
        {"--script " + d + "/missing.txt", "--script: " + d + "/missing.txt: cannot be opened"},
    };
    // The frame-count cases use numbers that are finite on their own: 1e300 seconds at 0.0166667
    // is about 6e301 frames, far above 100000000. By contrast, 1e999 does not fit a double and is
    // refused as a value.
    for (const auto& c : cases) {
        // The assignment comes first and timeout after it, so timeout runs the program with that
        // environment. A run stopped after 20 seconds exits with 124, which fails the check for 2.
        Result r = RunKora("--headless --scene Sandbox " + c.args, dataEnv + " timeout 20");
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        // The fragment may be just the start of the message, but it has to follow the program's
        // name directly.
        EXPECT_NE(r.out.find("kora: " + c.fragment), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST_F(KoraProgram, PrefsReadAndWriteTheStoreOfADataDir) {
    // Every call below is a separate process, so a value read back must have been written to this
    // directory, not merely held in memory.
    std::string dd = "--data-dir " + (dir / "d").string();
    EXPECT_EQ(RunKora("prefs set SelectedVehicleIndex 2 " + dd).code, 0);
    EXPECT_EQ(RunKora("prefs set-text SceneIndex HighwayNight " + dd).code, 0);
    // A value that is not a number is a bad command line, hence 2; the missing key at the end is a
    // valid question without an answer, hence 1.
    EXPECT_EQ(RunKora("prefs set Level notanumber " + dd).code, 2);
    Result get = RunKora("prefs get SelectedVehicleIndex " + dd);
    EXPECT_EQ(get.code, 0);
    // Compared exactly: the bare value and one line break, with no log text mixed in.
    EXPECT_EQ(get.out, "2\n");
    Result list = RunKora("prefs list " + dd);
    // Each entry is listed as key, type and value, separated by tabs.
    EXPECT_NE(list.out.find("SceneIndex\ttext\tHighwayNight"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("SelectedVehicleIndex\tint\t2"), std::string::npos) << list.out;
    EXPECT_EQ(RunKora("prefs get Missing " + dd).code, 1);
}

TEST_F(KoraProgram, ShippedContentPassesTheContentCheck) {
    // Sets no content directory, unlike the malformed-scene test, so the program checks the
    // content it finds by default.
    Result r = RunKora("--check-content");
    EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(KoraProgram, MalformedSceneIsRefusedWithItsFileAndLine) {
    std::filesystem::path content = dir / "content";
    std::filesystem::create_directories(content / "scenes");
    std::ofstream(content / "project.json") << R"({"buildList": ["Broken"]})";
    // The comma between "A" and "tag" is missing on the second line of the file, which is why both
    // messages must contain ":2:".
    std::ofstream(content / "scenes/Broken.json") << "{\"objects\": [\n  {\"name\": \"A\" \"tag\": 1}\n]}";
    std::string env = dataEnv + " KORA_CONTENT_DIR=" + content.string();
    // No --scene is given, so the broken scene is reached through the build list, where it is the
    // sole entry.
    Result run = RunKora("--headless --seconds 1", env);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.out.find("Broken.json:2:"), std::string::npos) << run.out;
    // The content check must report the same place as the run does, without playing anything.
    Result check = RunKora("--check-content", env);
    EXPECT_EQ(check.code, 2);
    EXPECT_NE(check.out.find("Broken.json:2:"), std::string::npos) << check.out;
}

TEST_F(KoraProgram, ScriptedRunsPassOrFailWithTheLineAndWhatWasFound) {
    Result pass = RunKora("--headless --scene UiTest --seconds 30 --script " + std::string(KORA_SOURCE_DIR) +
                              "/content/scripts/ui_panels.txt",
                          dataEnv);
    EXPECT_EQ(pass.code, 0) << pass.out;

    Result pause = RunKora("--headless --scene HighwayNight --seconds 30 --script " + std::string(KORA_SOURCE_DIR) +
                               "/content/scripts/pause_menu.txt",
                           dataEnv);
    EXPECT_EQ(pause.code, 0) << pause.out;

    std::filesystem::path script = dir / "fails.txt";
    std::ofstream(script) << "wait 0.1\nexpect-text Hud/Title Not the title\nquit\n";
    Result fail = RunKora("--headless --scene UiTest --seconds 30 --script " + script.string(), dataEnv);
    // A failed expectation gives 1, which keeps it apart from the 2 for input the program refuses.
    EXPECT_EQ(fail.code, 1) << fail.out;
    EXPECT_NE(fail.out.find("fails.txt:2"), std::string::npos) << fail.out;
    EXPECT_NE(fail.out.find("Not the title"), std::string::npos) << fail.out;
    EXPECT_NE(fail.out.find("Kora RC"), std::string::npos) << fail.out;
}
