// The way into the game with the real content: the terms on a fresh install, the splash with its
// loading bar, the menu; a later launch goes straight to the splash; the in-game menu's "main
// menu" (build index 0) lands on the menu without a second terms dialog or splash.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "LoopbackServer.h"
#include "frontend/SplashController.h"
#include "gameplay/Kora_PlayerVehicles.h"
#include "gameplay/Kora_Properties.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/ConsentDialogs.h"
#include "platform/services/Device.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/AdsConsentFlow.h"
#include "services/Kora_CheckInternetConnection.h"

namespace kora {
namespace {

using test::LoopbackServer;

// The store, the log and the static consent flag outlive a world, and Launch replaces only the
// world. Calling it twice in one test therefore plays a second launch of the same installation.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::filesystem::temp_directory_path() /
               ("kora-startup-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        Content::SetDir(KORA_SOURCE_DIR "/content");
        StoredSettings::Open(data);
        // No network in tests: the probe meets a refused port on this machine and answers at once.
        StoredSettings::Current().SetText(Kora_CheckInternetConnection::kProbeAddressKey, refused.Address());
        Device::SetHeadless(true);
        // Echo only controls the printing; messages are still recorded, and the tests look them up
        // with LogRecord::Contains.
        LogRecord::SetEcho(false);
        LogRecord::Clear();
    }
    void TearDown() override {
        // The world is destroyed before the vehicle data, prefabs, store and content directory it
        // was running on are dropped.
        world.reset();
        Kora_Properties::ForgetForTests();
        Kora_PlayerVehicles::ForgetForTests();
        PrefabLibrary::Clear();
        StoredSettings::Close();
        Content::SetDir("");
        Device::Reset();
        LogRecord::SetEcho(true);
        std::filesystem::remove_all(data);
    }
    // A launch: a new world starting in the first scene of the build list, as the game does.
    void Launch() {
        // Dropped before the new world is built. Assigning over the pointer alone would construct
        // the new world while the old one still lived, and both would share the same static state.
        world.reset();
        std::string error;
        auto loaded = Content::LoadProjectSettings(error);
        ASSERT_TRUE(loaded) << error;
        world = std::make_unique<World>(*loaded, Content::Dir());
        PhysicsWorld::Install(*world);
        // Physics is installed before the first scene loads. A failed ASSERT here leaves Launch
        // only, not the test that called it, so the test goes on after the failure is recorded.
        ASSERT_TRUE(world->LoadSceneNow(world->settings.buildList.front(), &error)) << error;
    }
    // The probe answers on its own thread in real time: frames here take a little real time too.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->Tick(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Frames until the scene is `name`, at most `limit`; returns how many it took.
    int FramesUntilScene(const std::string& name, int limit) {
        // The scene is compared before each frame, so being there already gives 0. A result equal
        // to the limit means a timeout or an arrival in the very last frame; callers that expect
        // less than 3 thus demand arrival within two frames.
        int n = 0;
        while (world->ActiveSceneName() != name && n < limit) Frames(1), ++n;
        return n;
    }
    // Looks for the terms panel only; the privacy dialog sits under the same parent as "Consent"
    // and does not count.
    bool TermsShown() { return world->Find(std::string(ConsentDialogs::kObjectName) + "/Terms") != nullptr; }

    // As a member it exists before SetUp runs, which needs its address, and it outlives the world
    // destroyed in TearDown.
    LoopbackServer refused{LoopbackServer::Behaviour::Refuse};
    std::filesystem::path data;
    std::unique_ptr<World> world;
};

// Launch enters the front of this list and LoadScene(0) returns to it, so the other tests here
// depend on this order.
TEST_F(StartUpTest, TheBuildListPlaysTermsThenSplashThenMenu) {
    Launch();
    const auto& list = world->settings.buildList;
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0], "Consent");
    EXPECT_EQ(list[1], "Splash");
    EXPECT_EQ(list[2], "MainMenu");
}

TEST_F(StartUpTest, AFreshInstallShowsTheTermsThenTheSplashBarThenTheMenu) {
    Launch();
    Frames(2);
    ASSERT_TRUE(TermsShown());
    // The mark is written when the terms are shown, not when they are accepted; the log line and
    // the splash's FirstPlay must still be absent at this point.
    EXPECT_EQ(StoredSettings::Current().GetInt("GDPRShown"), 1) << "stored while the dialog is still open";
    EXPECT_FALSE(LogRecord::Contains("Accepted Terms of Service"));
    EXPECT_FALSE(StoredSettings::Current().HasKey("FirstPlay"));
    Frames(300);  // nobody accepts: the game waits in the first scene
    EXPECT_EQ(world->ActiveSceneName(), "Consent");

    auto* accept = world->Find("ConsentDialogs/Terms/Accept")->GetComponent<Button>();
    ASSERT_NE(accept, nullptr);
    accept->Click();
    EXPECT_LT(FramesUntilScene("Splash", 3), 3);
    // FramesUntilScene stops as soon as the splash is the active scene, so one more frame lets its
    // components run before their effects are checked.
    Frames(1);
    EXPECT_TRUE(LogRecord::Contains("Accepted Terms of Service"));
    EXPECT_TRUE(AdsConsentFlow::userConsent);
    EXPECT_EQ(StoredSettings::Current().GetInt(AdsConsentFlow::kUserConsentKey), 1);
    EXPECT_EQ(StoredSettings::Current().GetInt("FirstPlay"), 1);
    EXPECT_TRUE(Device::NeverSleep());

    auto* bar = world->Find("SplashCanvas/LoadingBar")->GetComponent<Slider>();
    auto* percent = world->Find("SplashCanvas/LoadingBar/Percent")->GetComponent<Text>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(percent, nullptr);
    // Holds each reading once per run of equal values: 0, 0, 40, 40, 100 becomes 0, 40, 100. Three
    // entries starting at 0 and in sorted order then mean the bar passed through a value in
    // between and never went back.
    std::vector<int> shown;
    // The bar and its text belong to the splash scene, so the condition checks the scene again
    // before every read of those pointers.
    for (int i = 0; i < 600 && world->ActiveSceneName() == "Splash"; ++i) {
        if (shown.empty() || shown.back() != static_cast<int>(bar->Value())) shown.push_back(static_cast<int>(bar->Value()));
        if (bar->Value() >= 100) {
            EXPECT_EQ(percent->text, " 100%");
        }
        Frames(1);
    }
    EXPECT_EQ(world->ActiveSceneName(), "MainMenu");
    ASSERT_GE(shown.size(), 3u) << "the bar moves through values between 0 and 100";
    EXPECT_EQ(shown.front(), 0);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_FALSE(TermsShown());
}

TEST_F(StartUpTest, ALaterLaunchGoesStraightToTheSplashAndChangesNothingStored) {
    Launch();
    Frames(1);
    world->Find("ConsentDialogs/Terms/Accept")->GetComponent<Button>()->Click();
    FramesUntilScene("MainMenu", 600);
    ASSERT_EQ(world->ActiveSceneName(), "MainMenu");
    // The flag is static and would carry over from the first launch; clearing it makes the later
    // check show that the second launch set it.
    AdsConsentFlow::userConsent = false;

    LogRecord::Clear();
    Launch();
    Frames(2);
    EXPECT_FALSE(TermsShown());
    EXPECT_EQ(world->ActiveSceneName(), "Splash");
    EXPECT_TRUE(LogRecord::Contains("Accepted Terms of Service"));
    EXPECT_TRUE(AdsConsentFlow::userConsent);
    EXPECT_EQ(StoredSettings::Current().GetInt("FirstPlay"), 1);
    EXPECT_LT(FramesUntilScene("MainMenu", 600), 600) << "stuck in " << world->ActiveSceneName() << ", probing "
                                                      << Kora_CheckInternetConnection::Probing();
}

TEST_F(StartUpTest, TheFirstSceneEnteredLaterInTheRunLandsOnTheMenuWithoutADetour) {
    StoredSettings::Current().SetInt("GDPRShown", 1);
    Launch();
    FramesUntilScene("MainMenu", 600);
    ASSERT_EQ(world->ActiveSceneName(), "MainMenu");
    LogRecord::Clear();

    ASSERT_TRUE(world->LoadScene(0));  // the in-game menu's "main menu"
    std::vector<std::string> scenes;
    // Repeats are folded, so Consent, MainMenu, MainMenu, MainMenu gives the two names expected
    // below, and a splash on the way would add a third.
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        if (scenes.empty() || scenes.back() != world->ActiveSceneName()) scenes.push_back(world->ActiveSceneName());
        EXPECT_FALSE(TermsShown());
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Consent", "MainMenu"})) << "one frame of the first scene, no splash";
    EXPECT_FALSE(LogRecord::Contains("Accepted Terms of Service")) << "the launch's start-up does not run again";
    // The flow has to outlive its scene, and entering that scene again must not leave a second one
    // beside it.
    EXPECT_EQ(world->FindComponents<AdsConsentFlow>(true).size(), 1u) << "the launch's flow survives, alone";
}

TEST_F(StartUpTest, AStartInAnotherSceneNeverShowsTheTermsOnTheWayToTheMenu) {
    // `kora --scene HighwayNight` and the window tests start in a play; its "main menu" button
    // loads build index 0 with no launch behind it.
    Launch();
    // No frame runs between Launch and this load, so the first scene is replaced before it has
    // ticked. The store is fresh too, without the mark that the terms were shown, which makes this
    // the case where they could wrongly appear.
    ASSERT_TRUE(world->LoadSceneNow("Sandbox"));
    Frames(1);
    ASSERT_TRUE(world->LoadScene(0));
    EXPECT_LT(FramesUntilScene("MainMenu", 4), 4);
    EXPECT_FALSE(TermsShown());
}

TEST_F(StartUpTest, ThePrivacyDialogDecidesConsentForTheRestOfTheRun) {
    StoredSettings::Current().SetInt("GDPRShown", 1);
    Launch();
    Frames(1);
    AdsConsentFlow* flow = world->FindComponent<AdsConsentFlow>();
    ASSERT_NE(flow, nullptr);
    ASSERT_TRUE(AdsConsentFlow::userConsent);

    struct Case {
        int toggles;
        bool consent;
    };
    // The toggle starts on each time, so one click ends off and none or two end on. The order
    // matters as well: consent goes from true to false, then false to true, so in the first two
    // cases the check made before closing would catch a decision taken too early.
    for (Case c : {Case{1, false}, Case{0, true}, Case{2, true}}) {
        SCOPED_TRACE(c.toggles);
        const bool before = AdsConsentFlow::userConsent;
        flow->ShowPrivacyDialog();
        Frames(1);
        SceneObject* dialog = world->Find("ConsentDialogs/Consent");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(world->Find("ConsentDialogs/Consent/Section0/Title")->GetComponent<Text>()->text, "Ads Personalization");
        auto* toggle = world->Find("ConsentDialogs/Consent/Section0/Toggle")->GetComponent<Button>();
        EXPECT_EQ(world->Find("ConsentDialogs/Consent/Section0/Toggle/Label")->GetComponent<Text>()->text, "ON")
            << "the toggle starts on";
        for (int i = 0; i < c.toggles; ++i) toggle->Click();
        Frames(2);
        EXPECT_EQ(AdsConsentFlow::userConsent, before) << "not decided before the dialog closes";
        world->Find("ConsentDialogs/Consent/Close")->GetComponent<Button>()->Click();
        Frames(2);
        // The shared parent has to go as well, not just the panel, since the next round finds its
        // dialog by path under it.
        EXPECT_EQ(world->Find("ConsentDialogs"), nullptr);
        EXPECT_EQ(AdsConsentFlow::userConsent, c.consent);
        EXPECT_EQ(StoredSettings::Current().GetInt(AdsConsentFlow::kUserConsentKey), c.consent ? 1 : 0);
        EXPECT_EQ(StoredSettings::Current().GetInt(AdsConsentFlow::kSecondNetworkConsentKey), c.consent ? 1 : 0);
        EXPECT_EQ(ConsentDialogs::GetConsentState("Ads"),
                  c.consent ? ConsentDialogs::ConsentState::Yes : ConsentDialogs::ConsentState::No);
    }

    // After an opt-out, the next launch consents again whatever the dialog stored.
    flow->ShowPrivacyDialog();
    Frames(1);
    world->Find("ConsentDialogs/Consent/Section0/Toggle")->GetComponent<Button>()->Click();
    world->Find("ConsentDialogs/Consent/Close")->GetComponent<Button>()->Click();
    Frames(2);
    ASSERT_FALSE(AdsConsentFlow::userConsent);
    // This destroys the world that owns flow, so the pointer must not be used from here on.
    Launch();
    Frames(1);
    EXPECT_TRUE(AdsConsentFlow::userConsent);
    EXPECT_EQ(StoredSettings::Current().GetInt(AdsConsentFlow::kUserConsentKey), 1);
    // The dialog's own record and the flow's stored consent are separate values: the launch sets
    // the flow's back to 1 and leaves the dialog's at No.
    EXPECT_EQ(ConsentDialogs::GetConsentState("Ads"), ConsentDialogs::ConsentState::No);
}

// Everything of a dialog on screen, its labels inside their boxes and no two buttons over each
// other: on the landscape reference screen and on phones held upright (a short and a long one).
void ExpectFits(UiSystem& ui, SceneObject& root, float w, float h, std::vector<UiRect>& buttons) {
    // Walks the tree depth first with one button list shared by all levels, so buttons in
    // different branches are compared too. An object without a screen rectangle ends the walk for
    // its whole subtree.
    UiRect r;
    if (!ui.ScreenRectOf(root, r)) return;
    const std::string name = root.Path();
    // Half a unit of slack on each edge absorbs rounding in the layout.
    EXPECT_GE(r.x, -0.5f) << name;
    EXPECT_GE(r.y, -0.5f) << name;
    EXPECT_LE(r.x + r.w, w + 0.5f) << name;
    EXPECT_LE(r.y + r.h, h + 0.5f) << name;
    if (const Text* t = root.GetComponent<Text>(); t && !t->text.empty()) {
        // The text is laid out at the scale its node has in the current UI frame. The lookup uses
        // at(), so the object must already be part of that frame.
        const auto& laid = t->Layout(r, ui.Frame().nodes[ui.Frame().index.at(&root)].pixelsPerUnit);
        EXPECT_LE(laid.width, r.w + 1) << name << ": " << t->text;
        EXPECT_LE(laid.height, r.h + 1) << name << ": " << t->text;
    }
    if (root.GetComponent<Selectable>()) {
        // Strict comparisons let buttons touch: one spanning 0 to 100 and another starting at 100
        // do not overlap. Each button meets only those found earlier, which covers every pair
        // once.
        for (const UiRect& other : buttons)
            EXPECT_FALSE(r.x < other.x + other.w && other.x < r.x + r.w && r.y < other.y + other.h &&
                         other.y < r.y + r.h)
                << name << " overlaps another button";
        buttons.push_back(r);
    }
    for (size_t i = 0; i < root.ChildCount(); ++i) ExpectFits(ui, *root.Child(i), w, h, buttons);
}

TEST_F(StartUpTest, TheTermsAndPrivacyDialogsFitTheScreenEitherWayUp) {
    struct Screen {
        float w, h;
    };
    for (Screen screen : {Screen{1280, 720}, Screen{720, 1280}, Screen{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        // The store lasts through all three rounds and the previous one marked the terms as shown,
        // so the mark is cleared to bring them up again.
        StoredSettings::Current().SetInt("GDPRShown", 0);
        Launch();
        // Each Launch makes a new world, so the UI is installed again, and the size is set before
        // the first frame in which the dialog appears.
        UiSystem& ui = UiSystem::Install(*world);
        ui.SetScreenSize(screen.w, screen.h);
        Frames(1);
        // The order is fixed: the terms are measured while open, and the second round accepts them
        // before asking for the privacy dialog.
        for (const char* dialog : {"ConsentDialogs/Terms", "ConsentDialogs/Consent"}) {
            SCOPED_TRACE(dialog);
            if (std::string(dialog) == "ConsentDialogs/Consent") {
                world->Find("ConsentDialogs/Terms/Accept")->GetComponent<Button>()->Click();
                Frames(1);
                world->FindComponent<AdsConsentFlow>()->ShowPrivacyDialog();
                Frames(1);
            }
            SceneObject* panel = world->Find(dialog);
            ASSERT_NE(panel, nullptr);
            // ExpectFits reads rectangles and nodes from the UI's current frame, so the layout is
            // brought up to date first.
            ui.UpdateLayout();
            std::vector<UiRect> buttons;
            ExpectFits(ui, *panel, screen.w, screen.h, buttons);
            // Guards against an empty pass: if the panel had no rectangle, ExpectFits would return
            // without a failure and leave this list empty.
            EXPECT_GE(buttons.size(), 3u);
        }
    }
}

}  // namespace
}  // namespace kora
