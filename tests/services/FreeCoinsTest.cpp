// The free-coins button: offered only when the properties asset allows it and the probe said
// connected (asked in that order), and paid only for a video watched to the end, once.

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/SceneObject.h"
#include "services/Kora_OrlaAdsFreeCoins.h"
#include "tests/services/ServicesFixture.h"

namespace kora::test {
namespace {

// A video that plays until the test says how it ended; answers come later, as the facade's do.
class FakeVideo : public RewardedVideoService {
public:
    // Readiness is fixed, so the tests vary just the asset, the probe's answer and whether a
    // service is set at all.
    bool IsRewardedVideoReady() const override { return true; }
    void ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onClosed) override {
        ++shows;
        reward = std::move(onReward);
        closed = std::move(onClosed);
    }
    // The callbacks stay stored after the call, so a test can deliver a second reward for the same
    // video.
    void WatchedToTheEnd() {
        reward();
        closed();
    }
    void ClosedEarly() { closed(); }

    int shows = 0;
    // Both are empty until the first show, and calling an empty std::function throws, so a test
    // must press the button first.
    std::function<void()> reward, closed;
};

class FreeCoinsTest : public ServicesFixture {
protected:
    void SetUp() override {
        // The base fixture has to run first, as the content folder is placed under its dataDir.
        ServicesFixture::SetUp();
        content = dataDir / "content";
        std::filesystem::create_directories(content / "assets");
        Content::SetDir(content.string());
        RewardedVideoService::SetCurrent(&video);
    }
    void FreeCoins(bool on) {
        // Properties loaded earlier must be dropped, or a later case in the same test would keep
        // the previous switch. The temporary stream closes at the end of its statement, so the
        // asset is complete before a button reads it.
        Kora_Properties::ForgetForTests();
        std::ofstream(content / "assets/Kora_Properties.json")
            << R"({"type": "Kora_Properties", "useOrlaAdsForFreeCoins": )" << (on ? "true" : "false") << "}";
    }
    void Connected(bool connected) {
        // The comma operator counts the call first and then returns the fixed answer.
        Connectivity::SetChecker([this, connected](World&) { return ++probes, connected; });
    }
    Kora_OrlaAdsFreeCoins* MakeButton() {
        button = world->CreateObject("FreeCoins");
        auto* c = button->AddComponent<Kora_OrlaAdsFreeCoins>();
        // The button decides whether to show itself in its first frame, so callers can check it as
        // soon as this returns.
        Frames(1);
        return c;
    }

    std::filesystem::path content;
    FakeVideo video;
    SceneObject* button = nullptr;
    int probes = 0;
};

TEST_F(FreeCoinsTest, TheButtonIsOfferedOnlyWhenAllowedAndConnected) {
    struct Case {
        bool allowed, connected, shown;
        int probes;
    };
    // With the switch off the checker is not asked: 0 probes. In the second case the component
    // stays enabled while its object is hidden. Buttons from earlier passes remain in the world,
    // and the exact counts show that they do not probe again.
    for (Case c : {Case{false, true, false, 0}, Case{true, false, false, 1}, Case{true, true, true, 1}}) {
        probes = 0;
        FreeCoins(c.allowed);
        Connected(c.connected);
        Kora_OrlaAdsFreeCoins* coins = MakeButton();
        EXPECT_EQ(button->ActiveSelf(), c.shown) << c.allowed << c.connected;
        EXPECT_EQ(probes, c.probes) << "switched off: no probe at all";
        EXPECT_EQ(coins->IsEnabled(), c.allowed);
    }
}

TEST_F(FreeCoinsTest, WithNoConnectivityCheckerTheButtonIsHidden) {
    FreeCoins(true);
    MakeButton();
    EXPECT_FALSE(button->ActiveSelf());
}

TEST_F(FreeCoinsTest, AVideoClosedEarlyPaysNothing) {
    FreeCoins(true);
    Connected(true);
    Store().SetInt("PlayerCoins", 200);
    Kora_OrlaAdsFreeCoins* coins = MakeButton();
    coins->WatchVideoForCoins();
    EXPECT_TRUE(coins->WaitingForVideo());
    video.ClosedEarly();
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 200);
    EXPECT_FALSE(coins->WaitingForVideo());
}

TEST_F(FreeCoinsTest, AVideoWatchedToTheEndPaysOnceEvenIfRewardedTwice) {
    FreeCoins(true);
    Connected(true);
    Store().SetInt("PlayerCoins", 200);
    Kora_OrlaAdsFreeCoins* coins = MakeButton();
    coins->WatchVideoForCoins();
    coins->WatchVideoForCoins();  // a second press while the video is up starts nothing
    EXPECT_EQ(video.shows, 1);
    // The reward arrives twice before the close, yet 200 + 1500 = 1700. The close then readies the
    // button for another video, which brings 1700 + 1500 = 3200.
    video.reward();
    video.WatchedToTheEnd();
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 1700);
    EXPECT_TRUE(ServiceRecord::Contains("+1500 coins"));

    coins->WatchVideoForCoins();  // the next video pays again
    video.WatchedToTheEnd();
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 3200);
}

TEST_F(FreeCoinsTest, TheRewardIsPaidEvenWhenTheScreenHasGone) {
    FreeCoins(true);
    Connected(true);
    MakeButton()->WatchVideoForCoins();
    // The object is gone before the reward arrives, so the payment must not depend on the
    // component still existing. No balance was stored, hence 1500 exactly.
    world->Destroy(button);
    Frames(1);
    video.WatchedToTheEnd();
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 1500);
}

TEST_F(FreeCoinsTest, NoVideoServiceSaysSoAndPaysNothing) {
    FreeCoins(true);
    Connected(true);
    // Replaces the fake that SetUp installed, and must come before the press.
    RewardedVideoService::SetCurrent(nullptr);
    MakeButton()->WatchVideoForCoins();
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 0);
    EXPECT_TRUE(ServiceRecord::Contains("toast short: No video to watch right now"));
}

}  // namespace
}  // namespace kora::test
