// The two test screens as shipped, driven headless through the player's input path, and the
// pieces they show: the dialog screen's layout, toasts, the share and the store page.

#include "platform/core/SceneObject.h"
#include "platform/render/DrawList2D.h"
#include "platform/ui/GuiSystem.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UiSystem.h"
#include "services/GuiManager.h"
#include "services/ShareAndRate.h"
#include "tests/services/ServicesFixture.h"

namespace kora::test {
namespace {

// Plays the service screens without a window and checks what they leave behind in the settings,
// the log, the service record, the clipboard and the list of opened addresses. The larger tests
// install the UI systems, load a scene and let a ScriptRunner press buttons while the test ticks
// the world. The smaller ones put a single component in the fixture's world and call it directly.
class ServiceScreensTest : public ServicesFixture {};

TEST_F(ServiceScreensTest, TheShippedScriptRunsBothScreensAndLeavesARecord) {
    std::string error;
    auto settings = Content::LoadProjectSettings(error);
    ASSERT_TRUE(settings) << error;
    // Replaces the fixture's world with one built from the shipped settings and content, so
    // everything installed below belongs to the new world.
    world = std::make_unique<World>(*settings, kContent);
    UiSystem::Install(*world).SetScreenSize(1280, 720);
    GuiSystem::Install(*world);
    ASSERT_TRUE(world->LoadSceneNow("ServicesTest", &error)) << error;
    auto run = [this](ScriptRunner& runner) {
        // 3000 frames at 1/60 s are 50 s of game time, a cap that keeps a stuck script from
        // hanging the test. The fatal check below leaves just this lambda, not the whole test.
        for (int frames = 0; !runner.Finished() && frames < 3000; ++frames) {
            world->Tick(1.0 / 60);
            FrameOverlay().Clear();  // no renderer here to empty it
        }
        ASSERT_TRUE(runner.Finished());
        EXPECT_EQ(runner.ExitCode(), 0) << runner.Failure();
    };
    run(ScriptRunner::Install(*world, kContent + "/scripts/services_screens.txt"));
    EXPECT_EQ(world->ActiveSceneName(), "Test");
    // Headless, a dialog is only recorded, so a script can press its button.
    UiScript dialog;
    ASSERT_TRUE(UiScript::Parse("click \"Dialog Box With Three Buttons\"\nwait 0.1\n", "dialog.txt", dialog, error));
    run(ScriptRunner::Install(*world, std::move(dialog)));
    EXPECT_TRUE(LogRecord::Contains("Login Success"));
    EXPECT_TRUE(ServiceRecord::Contains("toast short: Test Message"));
    EXPECT_TRUE(ServiceRecord::Contains(
        "dialog Tag 003: \"Test Title\" \"Test Message\" [Yes|No|Neutral] icon test_dialog_icon (not shown: no window)"));
    // No store page address is set in this run, so the shared text is the title alone, without a
    // second line.
    EXPECT_EQ(Device::GetClipboard(), "Kora RC");
}

TEST_F(ServiceScreensTest, AnOpenServiceScreenKeepsPressesFromTheGameBeneath) {
    std::string error;
    UiSystem::Install(*world).SetScreenSize(1280, 720);
    GuiSystem::Install(*world);
    ASSERT_TRUE(world->LoadSceneFile(kContent + "/scenes/ServicesTest.json", &error)) << error;
    UiScript script;
    // The first wait outlasts the 0.5 s sign-in, so a missing key later means the press was
    // blocked, not that the player was signed out. Unlock2 and Unlock1 are pressed under the open
    // screen, Unlock3 after Close, and the last wait lets its answer arrive.
    ASSERT_TRUE(UiScript::Parse("wait 0.8\nclick Screen/Achievements\nclick Screen/Unlock2\nclick Screen/Unlock1\n"
                                "click Close\nclick Screen/Unlock3\nwait 0.8\n",
                                "modal.txt", script, error));
    ScriptRunner& runner = ScriptRunner::Install(*world, std::move(script));
    for (int frames = 0; !runner.Finished() && frames < 3000; ++frames) {
        world->Tick(1.0 / 60);
        FrameOverlay().Clear();
    }
    // Presses that the open screen swallows must not count as script failures.
    EXPECT_EQ(runner.ExitCode(), 0) << runner.Failure();
    EXPECT_FALSE(Store().HasKey("LocalGameService.Progress.local_achievement_1"));
    EXPECT_FALSE(Store().HasKey("LocalGameService.Progress.local_achievement_2"));
    EXPECT_EQ(Store().GetInt("LocalGameService.Progress.local_achievement_3"), 100) << "closed, the game takes presses again";
}

TEST_F(ServiceScreensTest, DialogButtonsFollowTheScreenSize) {
    GuiManager* gui = world->CreateObject("Dialogs")->AddComponent<GuiManager>();
    struct Case {
        int width, height;
        float w, h;
    };
    // Width is half the screen rounded down, less 20: 1081 gives 540 - 20 = 520. Height is a fifth
    // rounded down: 1279 gives 255.
    for (Case c : {Case{1280, 720, 620, 144}, Case{1081, 1920, 520, 384}, Case{719, 1279, 339, 255}}) {
        gui->Layout(c.width, c.height);
        EXPECT_EQ(gui->ButtonWidth, c.w) << c.width;
        EXPECT_EQ(gui->ButtonHeight, c.h) << c.height;
    }
    Device::SetScreenSize(1081, 1920);
    // One frame is enough for the component to pick up the new device size by itself; the width
    // was 339 from the last case.
    Frames(1);
    EXPECT_EQ(gui->ButtonWidth, 520);
}

TEST_F(ServiceScreensTest, ToastsTakeTurnsShortThenLong) {
    Toasts::Show("one", Toasts::Length::Short);
    Toasts::Show("two", Toasts::Length::Long);
    EXPECT_EQ(Toasts::Current(), "one");
    // The steps stop on either side of each change, clear of float rounding: "one" is up at 1.9 s
    // and replaced by 2.1 s, "two" is still up at 5.4 s and gone by 5.6 s.
    Toasts::Advance(1.9f);
    EXPECT_EQ(Toasts::Current(), "one");
    Toasts::Advance(0.2f);
    EXPECT_EQ(Toasts::Current(), "two");
    Toasts::Advance(3.3f);
    EXPECT_EQ(Toasts::Current(), "two");
    Toasts::Advance(0.2f);
    EXPECT_EQ(Toasts::Current(), "");
    EXPECT_EQ(ServiceRecord::Lines(), (std::vector<std::string>{"toast short: one", "toast long: two"}));
}

TEST_F(ServiceScreensTest, SharingWaitsForTheEndOfTheFrameAndGoesToTheClipboard) {
    Store().SetText("StorePageAddress", "https://store.example/kora");
    auto* share = world->CreateObject("Share")->AddComponent<ShareAndRate>();
    share->OnAndroidTextSharingClick();
    share->OnAndroidTextSharingClick();
    // Still empty after two clicks, as the work is put off to the end of the frame. Both clicks
    // are then carried out, not merged into one, which the count of 2 below shows.
    EXPECT_EQ(Device::GetClipboard(), "");
    Frames(1);
    EXPECT_EQ(Device::GetClipboard(), "Kora RC\nhttps://store.example/kora");
    int shares = 0;
    for (const std::string& line : ServiceRecord::Lines()) shares += line.starts_with("shared to the clipboard");
    EXPECT_EQ(shares, 2);
    EXPECT_EQ(Toasts::Current(), "Copied to the clipboard (local share)");
}

TEST_F(ServiceScreensTest, RateUsOpensTheStorePageFromTheSettingsOrRefuses) {
    auto* rate = world->CreateObject("Rate")->AddComponent<ShareAndRate>();
    rate->RateUs();
    EXPECT_TRUE(LogRecord::Contains("RateUs: no store page"));
    // The list of opened addresses must stay empty through the first two attempts, so the single
    // entry at the end can come just from the third.
    EXPECT_TRUE(AddressOpener::Opened().empty());

    Store().SetText("StorePageAddress", "javascript:alert(1)");
    rate->RateUs();
    EXPECT_TRUE(LogRecord::Contains("AddressOpener: refused \"javascript:alert(1)\""));
    EXPECT_TRUE(AddressOpener::Opened().empty());

    Store().SetText("StorePageAddress", "https://store.example/details?id=kora");
    // The same component sees the new address, so the setting is read at each press and not kept
    // from the first.
    rate->RateUs();
    EXPECT_EQ(AddressOpener::Opened(), (std::vector<std::string>{"https://store.example/details?id=kora"}));
}

}  // namespace
}  // namespace kora::test
