// The splash components on their own: the first-launch mark, the delay, the bar's numbers, the
// hold while the connectivity probe is out, and the interface sounds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

#include "LoopbackServer.h"
#include "frontend/AudioScript.h"
#include "frontend/Splash.h"
#include "frontend/SplashController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/Device.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "services/Kora_CheckInternetConnection.h"

namespace kora {
namespace {

using test::LoopbackServer;

// Each test gets a tiny game of its own on disk. No scene is loaded in SetUp, so ActiveSceneName
// stays empty until a splash component loads one, and the tests rely on that to tell "still
// waiting" from "arrived".
class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps test processes running side by side out of each other's
        // files; the remove_all below clears what an earlier run with the same id left.
        data = std::filesystem::temp_directory_path() /
               ("kora-splash-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data / "content" / "scenes");
        // A small build: the splash scene is made in code, the target is an empty scene file.
        std::ofstream(data / "content" / "scenes" / "Next.json") << R"({"objects": [{"name": "Arrived"}]})";
        StoredSettings::Open(data / "data");
        ProjectSettings settings;
        settings.buildList = {"Next", "MainMenu"};
        std::ofstream(data / "content" / "scenes" / "MainMenu.json") << R"({"objects": [{"name": "Menu"}]})";
        world = std::make_unique<World>(settings, (data / "content").string());
        Device::SetHeadless(true);
    }
    void TearDown() override {
        world.reset();
        StoredSettings::Close();
        Device::Reset();
        std::filesystem::remove_all(data);
    }
    // The fields are filled in after AddComponent returns, so the controller can act on them only
    // from the first Frame onwards. A caller may still change things, such as the time scale,
    // before that Frame.
    SplashController* MakeSplash(float timetoLoad) {
        SceneObject* o = world->CreateObject("Splash");
        auto* c = o->AddComponent<SplashController>();
        c->sceneToLoad = "Next";
        c->timetoLoad = timetoLoad;
        auto* bar = world->CreateObject("Bar", o)->AddComponent<Slider>();
        bar->maxValue = 100;
        bar->wholeNumbers = true;
        c->loadingBar = bar;
        c->loadingPercentageText = world->CreateObject("Percent", o)->AddComponent<Text>();
        return c;
    }
    // Game time moves by a fixed 1/60 s whatever the clock says; the short sleep gives threads
    // outside the world, such as the probe's, some real time to finish.
    void Frame() {
        world->Tick(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::filesystem::path data;
    std::unique_ptr<World> world;
};

TEST_F(SplashTest, FirstLaunchIsMarkedOnceAndTheScreenStaysAwake) {
    MakeSplash(5);
    Frame();
    EXPECT_EQ(StoredSettings::Current().GetInt("FirstPlay"), 1);
    EXPECT_TRUE(Device::NeverSleep());

    // 7 is neither the unset value nor the 1 a first launch writes, so a second write of the mark
    // would show.
    StoredSettings::Current().SetInt("FirstPlay", 7);  // any later launch stores nothing
    MakeSplash(5);
    Frame();
    EXPECT_EQ(StoredSettings::Current().GetInt("FirstPlay"), 7);
}

TEST_F(SplashTest, TheLoadStartsAfterTheDelayInGameSeconds) {
    MakeSplash(0.5f);
    world->time.timeScale = 0.5f;  // the delay runs at the scale the splash found; the load sets 1
    int frames = 0;
    while (world->ActiveSceneName() != "Next" && frames < 400) Frame(), ++frames;
    EXPECT_EQ(world->ActiveSceneName(), "Next");
    // At half scale a frame adds 1/120 game second, so a delay of 0.5 takes about 60 frames: 60 /
    // 60 * 0.5 = 0.5. The tolerance of 0.03 leaves room for three frames either way.
    EXPECT_NEAR(frames / 60.0 * 0.5, 0.5, 0.03);
    EXPECT_EQ(world->time.timeScale, 1);
}

TEST_F(SplashTest, ADelayOfZeroLoadsInTheFirstFrame) {
    MakeSplash(0);
    Frame();
    EXPECT_EQ(world->ActiveSceneName(), "Next");  // a one-object scene builds within the frame
}

TEST_F(SplashTest, TheBuiltSceneWaitsAtOneHundredWhileTheProbeIsOut) {
    LoopbackServer silent(LoopbackServer::Behaviour::Silent);
    // The address is stored before the checker is created, so the probe goes to this server, which
    // holds the answer back until Stop.
    StoredSettings::Current().SetText(Kora_CheckInternetConnection::kProbeAddressKey, silent.Address());
    world->CreateObject("CheckInternetConnection")->AddComponent<Kora_CheckInternetConnection>();
    SplashController* splash = MakeSplash(0);
    // With no delay the small scene is ready in the first frame, as the test above shows, so after
    // 60 frames only the unanswered probe can be holding it.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(world->ActiveSceneName(), "") << "held";
    EXPECT_EQ(splash->loadingBar->Value(), 100);
    EXPECT_EQ(splash->loadingPercentageText->text, " 100%");

    silent.Stop();  // the connection ends without an answer: not connected, and the menu opens
    // The probe notices the closed connection in real time; 300 frames give it at least 300 ms.
    int frames = 0;
    while (world->ActiveSceneName() != "Next" && frames < 300) Frame(), ++frames;
    EXPECT_EQ(world->ActiveSceneName(), "Next");
    EXPECT_FALSE(Kora_CheckInternetConnection::Instance()->hasConnection);
}

TEST_F(SplashTest, SplashAsksTheFacadeForAdsAndOpensTheMenuAfterTwoAndAHalfSeconds) {
    SceneObject* facade = world->CreateObject("AdsManager");
    std::vector<std::string> asked;
    // A stand-in facade: any component can listen; the splash only sends names.
    auto* listener = facade->AddComponent<AudioScript>();
    listener->ListenMessage("CreateAndLoadRewardedAd", [&] { asked.push_back("CreateAndLoadRewardedAd"); });
    listener->ListenMessage("RequestInterstitial", [&] { asked.push_back("RequestInterstitial"); });
    world->CreateObject("Splash")->AddComponent<Splash>();
    Frame();
    EXPECT_EQ(asked, (std::vector<std::string>{"CreateAndLoadRewardedAd", "RequestInterstitial"}));
    // Starts at 1 because the Frame above already used up part of the wait.
    int frames = 1;
    while (world->ActiveSceneName() != "MainMenu" && frames < 400) Frame(), ++frames;
    EXPECT_EQ(world->ActiveSceneName(), "MainMenu");
    EXPECT_NEAR(frames / 60.0, Splash::kSecondsToMenu, 0.05);
}

TEST_F(SplashTest, AudioScriptPlaysEachClipOnceOverWhatItPlaysAndTheLastCreatedIsTheInstance) {
    SceneObject* first = world->CreateObject("Sounds");
    first->AddComponent<AudioSource>();
    auto* a = first->AddComponent<AudioScript>();
    a->clickClip = "Click";
    a->levelCompleteClip = "LevelComplete";
    a->levelFailedClip = "LevelFailed";
    a->settingsClickClip = "Click";
    // Checked before any Frame: the instance is set as the component is added, while audioSource
    // is looked at only after a frame has run.
    EXPECT_EQ(AudioScript::instance.Get(), a);
    Frame();
    ASSERT_TRUE(a->audioSource);
    a->PlayClickSound();
    a->PlayClickSound();
    a->PlayLevelCompleteSound();
    a->PlayLevelFailedSound();
    a->PlaySettingsClickSound();
    // Five calls, three of them with the same clip, give five entries, so a repeated clip is
    // neither merged with nor cuts off the one before.
    EXPECT_EQ(a->audioSource->OneShots().size(), 5u);

    SceneObject* second = world->CreateObject("MoreSounds");
    auto* b = second->AddComponent<AudioScript>();
    EXPECT_EQ(AudioScript::instance.Get(), b);
    Frame();
    b->PlayClickSound();  // no source and no clip: nothing, and no crash
}

}  // namespace
}  // namespace kora
