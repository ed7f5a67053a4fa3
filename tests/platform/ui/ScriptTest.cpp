/*
 * Drives scripted UI runs against the UiTest scene and checks how each one ends. The fixture opens
 * stored settings in a temporary folder, builds a world with the UI and GUI systems and loads the
 * scene. Run then parses a script, installs a runner for it and ticks the world at 60 frames a
 * second until the runner has finished. Tests read the outcome from the runner's exit code and
 * failure text, the log, or the state left in the world. The parser tests at the end call
 * UiScript::Parse directly, without a world.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/DrawList2D.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/GuiSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/UiSystem.h"

using namespace kora;

namespace {
const std::string kContent = std::string(KORA_SOURCE_DIR) + "/content";

// The UiTest scene from the game's content, with UI, GUI and a script; stored settings in a private
// folder.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X in place, so the pattern has to be
        // a mutable string and is only a usable path after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "kora-ui-script-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        // Opened before the world is made and closed after it is gone, so whatever the scene reads
        // or stores during its life stays in this test's folder.
        StoredSettings::Open(dataDir);
        world = std::make_unique<World>(ProjectSettings{}, kContent);
        ui = &UiSystem::Install(*world);
        gui = &GuiSystem::Install(*world);
        std::string error;
        ASSERT_TRUE(world->LoadSceneFile(kContent + "/scenes/UiTest.json", &error)) << error;
        // Messages from loading the scene are dropped here, so later Contains checks see only what
        // the script run logged.
        LogRecord::Clear();
    }
    void TearDown() override {
        // The world goes first, while its settings are still open; the folder is removed last. The
        // ui, gui and runner pointers must not be used after this.
        world.reset();
        StoredSettings::Close();
        std::filesystem::remove_all(dataDir);
    }
    // Runs to the end (or a frame limit), returning the frames it took.
    int Run(const std::string& text, const std::string& name = "test.txt") {
        UiScript script;
        std::string error;
        // ASSERT_TRUE returns without a value and so cannot be used in a function that returns
        // int. After a parse error the run goes on with whatever Parse left in the script.
        EXPECT_TRUE(UiScript::Parse(text, name, script, error)) << error;
        // Each call adds another runner to the same world, so changes made by an earlier script in
        // the test are still there for the next.
        runner = &ScriptRunner::Install(*world, std::move(script));
        int frames = 0;
        // The limit, about 167 seconds of scene time, keeps an endless script from hanging the
        // test. Reaching it reports nothing by itself; the caller's checks have to show it.
        while (!runner->Finished() && frames < 10000) {
            world->Tick(1.0 / 60);
            FrameOverlay().Clear();  // no renderer here to empty it
            ++frames;
        }
        return frames;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<World> world;
    UiSystem* ui = nullptr;
    GuiSystem* gui = nullptr;
    ScriptRunner* runner = nullptr;  // the latest; finished ones stay with the world, idle
};
}  // namespace

TEST_F(ScriptRun, TheShippedPanelScriptPasses) {
    runner = &ScriptRunner::Install(*world, kContent + "/scripts/ui_panels.txt");
    int frames = 0;
    while (!runner->Finished() && frames++ < 2000) world->Tick(1.0 / 60);
    EXPECT_EQ(runner->ExitCode(), 0) << runner->Failure();
    EXPECT_TRUE(runner->Failure().empty());
    // A screenshot without a display is logged and passed over; it does not count as a failure, as
    // the exit code of 0 above shows.
    EXPECT_TRUE(LogRecord::Contains("screenshot ui-settings.png: no display in this run; skipped"));
    EXPECT_TRUE(LogRecord::Contains("quit at line"));
}

TEST_F(ScriptRun, AFailedExpectationStopsTheRunWithLineExpectedAndFound) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"wait 0\nexpect-text Hud/Title Kora XX\nquit\n",
         "script test.txt:2: `expect-text Hud/Title Kora XX` failed: expected text \"Kora XX\", found \"Kora RC\""},
        {"\n# panels\nexpect-active Menu/SettingsPanel\n",
         "test.txt:3: `expect-active Menu/SettingsPanel` failed: expected Menu/SettingsPanel active, found it inactive"},
        {"expect-inactive Menu/Nothing", "expected an inactive object Menu/Nothing, found no such object"},
        {"click Menu/SettingsPanel/Back", "expected an active button at Menu/SettingsPanel/Back, found it inactive"},
        {"click Hud/Title", "expected a button at Hud/Title, found Hud/Title has no Button"},
        {"expect-pref coins 5", "expected coins = 5, found no stored value for coins"},
        {"expect-text Hud/Battery 60%", "expected a Text at Hud/Battery, found an object without one"},
        {"place Menu/Nothing 0 -9 0", "expected an object Menu/Nothing to place, found no such object"},
    };
    // The cases share one world, so none may change what a later one looks at; the click on Back,
    // for instance, relies on the settings panel still being inactive.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Run(c.script);
        EXPECT_TRUE(runner->Finished());
        EXPECT_EQ(runner->ExitCode(), 1);
        // Only part of the failure has to match, so a case may leave out the script name and line.
        EXPECT_NE(runner->Failure().find(c.message), std::string::npos) << runner->Failure();
        EXPECT_TRUE(LogRecord::Contains(runner->Failure()));
    }
}

TEST_F(ScriptRun, ExpectationsAfterAFailureDoNotRun) {
    Run("expect-active Menu/SettingsPanel\nclick Menu/MainPanel/Settings\n");
    EXPECT_EQ(runner->ExitCode(), 1);
    // Find gives null for an inactive object, and a click on Settings would have hidden the main
    // panel.
    EXPECT_NE(world->Find("Menu/MainPanel"), nullptr);  // the click never happened
}

TEST_F(ScriptRun, AClickOnlyLandsWhereAPlayerCouldPress) {
    // The settings panel grown over the whole screen, on the menu canvas above the HUD.
    SceneObject* panel = world->Find("Menu")->FindChild("SettingsPanel");
    // FindChild reaches the panel while it is inactive, which a Find by path would not.
    panel->GetComponent<RectTransform>()->sizeDelta = {1280, 720, 0};
    panel->SetActive(true);
    Run("click Hud/Pause\n");
    EXPECT_NE(runner->Failure().find("expected a clickable button at Hud/Pause, found its centre covered by "
                                     "Menu/SettingsPanel"),
              std::string::npos)
        << runner->Failure();
    // With the cover gone, the second run gets as far as the button's own state; otherwise it
    // would stop at the covering panel again.
    panel->SetActive(false);
    world->Find("Hud/Pause")->GetComponent<Button>()->interactable = false;
    Run("click Hud/Pause\n");
    EXPECT_NE(runner->Failure().find("found it not interactable"), std::string::npos) << runner->Failure();
}

TEST_F(ScriptRun, PrefsCompareAsTheKindTheKeyHolds) {
    StoredSettings::Current().SetInt("coins", 120);
    StoredSettings::Current().SetText("car", "Buggy 2");
    // The value is the rest of the line, so a text with a space needs no quotes.
    Run("expect-pref coins 120\nexpect-pref car Buggy 2\n");
    EXPECT_EQ(runner->ExitCode(), 0) << runner->Failure();
    // The stored kind decides the comparison: "lots" cannot be read as a whole number and is
    // refused, and a text must match in full, so "Buggy" is not enough for "Buggy 2".
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"expect-pref coins 121", "expected coins = 121, found 120"},
        {"expect-pref coins lots", "expected a whole number to compare (coins holds one), found \"lots\""},
        {"expect-pref car Buggy", "expected car = \"Buggy\", found \"Buggy 2\""},
    };
    for (const Case& c : cases) {
        Run(c.script);
        EXPECT_NE(runner->Failure().find(c.message), std::string::npos) << runner->Failure();
    }
}

TEST_F(ScriptRun, WaitsCountRealSecondsAndKeysReachTheGame) {
    world->time.timeScale = 0;  // a paused game does not stop the script's clock
    int frames = Run("wait 0.5\nkey F1\nquit\n");
    EXPECT_EQ(runner->ExitCode(), 0);
    // Half a second is 30 ticks, and the key and quit commands add about one each; the tolerance
    // allows for rounding at the edges.
    EXPECT_NEAR(frames, 30 + 2, 2);
    EXPECT_TRUE(gui->Overlay().visible);  // F1 went down and up through world.input
}

// Scripted clicks hold the button as a person does, over frames, with the GUI running: the
// button still takes each one once.
TEST_F(ScriptRun, AClickHoldsTheButtonForItsHoldTime) {
    // Counts the frames that end with the left button still down.
    struct Held final : WorldSystem {
        int frames = 0;
        void OnFrameEnd(World& w) override { frames += w.input.GetMouseButton(0) ? 1 : 0; }
    };
    // Without a hold time a click lasts 0.08 seconds, which is 4.8 frames and so about 5. Even 0ms
    // keeps the button down for one frame.
    struct Case {
        const char* hold;
        int frames;  // at 60 frames a second
    } cases[] = {{"", 5}, {" 100ms", 6}, {" 0.5s", 30}, {" 0ms", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hold);
        Held held;
        world->AddSystem(&held);
        // The script opens the settings and comes back, leaving the menu as the next case needs
        // it.
        Run(std::string("click Menu/MainPanel/Settings") + c.hold +
            "\nexpect-active Menu/SettingsPanel\nclick \"Menu/SettingsPanel/Back\"" + c.hold +
            "\nexpect-active Menu/MainPanel\nquit\n");
        // The counter is a local of this loop body, so the world must let go of it before the next
        // pass.
        world->RemoveSystem(&held);
        EXPECT_EQ(runner->ExitCode(), 0) << runner->Failure();
        // Two clicks per script, each allowed to be one frame off: for 100ms that is 12 frames,
        // give or take 2.
        EXPECT_NEAR(held.frames, 2 * c.frames, 2);
    }
    UiScript script;
    std::string error;
    ASSERT_TRUE(UiScript::Parse("click \"Hud/Big Button\" 120ms\nclick-at 10 20 1.5s\nclick Menu/Play 2\n", "s.txt",
                                script, error))
        << error;
    EXPECT_EQ(script.commands[0].target, "Hud/Big Button");
    EXPECT_FLOAT_EQ(script.commands[0].seconds, 0.12f);
    EXPECT_FLOAT_EQ(script.commands[1].seconds, 1.5f);
    EXPECT_EQ(script.commands[2].target, "Menu/Play 2") << "a plain number is part of the path";
    EXPECT_FLOAT_EQ(script.commands[2].seconds, 0.08f);
    // A number with a unit is read as a hold time even when it is too long, so the line is refused
    // and "61s" does not become part of the path.
    EXPECT_FALSE(UiScript::Parse("click Menu/Play 61s\n", "s.txt", script, error));
    EXPECT_NE(error.find("hold time out of range"), std::string::npos) << error;
}

TEST_F(ScriptRun, PlaceMovesTheObjectAndTheRunGoesOn) {
    SceneObject* crate = world->CreateObject("Crate");
    Run("place Crate 3 -9 12.5\nexpect-active Crate\nquit\n");
    EXPECT_EQ(runner->ExitCode(), 0) << runner->Failure();
    EXPECT_LT(Vector3::Distance(crate->GetTransform().Position(), {3, -9, 12.5f}), 1e-4f);
}

TEST_F(ScriptRun, ScreenshotsGoToTheAppsHook) {
    UiScript script;
    std::string error;
    ASSERT_TRUE(UiScript::Parse("screenshot shot.png\n", "s.txt", script, error)) << error;
    runner = &ScriptRunner::Install(*world, std::move(script));
    std::string asked;
    // Set before the first tick, because that tick already runs the screenshot command.
    runner->screenshotHook = [&](const std::string& file) {
        asked = file;
        return true;
    };
    world->Tick(1.0 / 60);
    EXPECT_EQ(asked, "shot.png");
    EXPECT_EQ(runner->ExitCode(), 0);
}

TEST(UiScript, BadLinesAreRefusedWithFileLineAndReason) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"wait\n", "s.txt:1: `wait`: expected seconds"},
        {"# fine\nwait -1\n", "s.txt:2: `wait -1`: expected seconds (0 to 86400)"},
        {"wait 1e99", "expected seconds"},
        {"\n\nclik Menu/Play\n", "s.txt:3: `clik Menu/Play`: unknown command \"clik\""},
        {"key F13", "unknown key \"F13\""},
        {"key enter", "unknown key \"enter\""},
        {"click-at 10", "expected two pixel coordinates"},
        {"expect-active A B", "expected one object path"},
        {"expect-active \"Unclosed", "expected one object path"},
        {"quit now", "quit takes nothing"},
        {"screenshot", "expected a file name"},
        {"place Car 1 2", "expected an object path and a world position X Y Z"},
        {"place Car 1 2 z", "expected an object path and a world position X Y Z"},
        {"axis Wheel 1", "expected a gamepad axis"},
        {"axis LeftX 1.5", "expected a gamepad axis"},
        {"touch 10", "expected two pixel coordinates"},
        {"touch 10 20 90s", "hold time out of range"},
        {"tilt left", "expected the sideways acceleration"},
        {"tilt 3", "expected the sideways acceleration"},
        {"expect-alpha Hud/Gas", "expected an object path and an alpha"},
        {"expect-alpha Hud/Gas 2", "expected an object path and an alpha"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
        UiScript script;
        std::string error;
        EXPECT_FALSE(UiScript::Parse(c.text, "s.txt", script, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    UiScript script;
    std::string error;
    // The quotes end the path at the second one. The text after it keeps its inner double space
    // but loses the trailing space and the carriage return, so files with Windows line endings
    // give the same value.
    ASSERT_TRUE(UiScript::Parse("expect-text \"Hud/Big Title\" Kora  RC \r\nkey F12\nclick-at 10.5 20\n", "s.txt",
                                script, error))
        << error;
    EXPECT_EQ(script.commands[0].target, "Hud/Big Title");
    EXPECT_EQ(script.commands[0].value, "Kora  RC");
    EXPECT_FLOAT_EQ(script.commands[2].at.x, 10.5f);
}

TEST(ScriptRunnerLoad, AMissingFileFailsAtOnce) {
    World world(ProjectSettings{}, kContent);
    ScriptRunner& runner = ScriptRunner::Install(world, "/nonexistent/run.txt");
    // Finished before any tick, so a loop that waits for the runner ends at once and finds exit
    // code 1.
    EXPECT_TRUE(runner.Finished());
    EXPECT_EQ(runner.ExitCode(), 1);
    EXPECT_NE(runner.Failure().find("/nonexistent/run.txt: cannot be opened"), std::string::npos);
}
