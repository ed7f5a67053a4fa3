// The ad facade over the local network: rewarded videos pay once and only when watched, "RemoveAds"
// switches the other ads off, a failing network pays nothing and keeps the game going, and an
// interstitial gives back the time scale it found.

#include <gtest/gtest.h>

#include <thread>

#include "tests/services/AdsFixture.h"

namespace kora::test {
namespace {

using AdsPluginScriptTest = AdsFixture;

// Both cases run on the same facade, one after the other: load, show, wait, close, count. The
// fixture's rewarded video lasts 0.5 s, so 0 s of watching falls short and 0.7 s is enough.
TEST_F(AdsPluginScriptTest, ARewardedVideoPaysOnceOnTheMainThreadOnlyWhenWatchedToTheEnd) {
    const std::thread::id mainThread = std::this_thread::get_id();
    int listenerPaid = 0, callerPaid = 0, closed = 0;
    bool paidBeforeClosed = true;
    bool offMain = false;
    // Subscribed once, outside the loop; subscribing per case would count the second payment
    // twice. offMain never goes back to false, so one call on a wrong thread in either case fails
    // the test.
    ads->rewardedAdComplete.Subscribe([&] {
        ++listenerPaid;
        offMain = offMain || std::this_thread::get_id() != mainThread;
    });
    struct Case {
        const char* name;
        double watchSeconds;
        int paid;
    } cases[] = {{"closed at once", 0, 0}, {"watched to the end", 0.7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listenerPaid = callerPaid = closed = 0;
        ads->CreateAndLoadRewardedAd();
        ASSERT_TRUE(Until([&] { return ads->IsRewardedVideoReady(); }));
        // Cleared after loading, or the second case would find the first one's closed line and
        // stop waiting at once.
        LogRecord::Clear();
        auto shown = ads->rewardedAd;
        // The first callback looks at closed before it counts, so a payment that comes after the
        // close turns paidBeforeClosed false for good.
        ads->ShowRewardedVideo([&] { paidBeforeClosed = paidBeforeClosed && closed == 0, ++callerPaid; },
                               [&] { ++closed; });
        ASSERT_TRUE(net.Presented());
        // For 0 seconds the end time has already passed, so no frame runs before the close.
        RunFor(c.watchSeconds);
        EXPECT_EQ(listenerPaid, 0) << "nothing is paid while the video is on screen";
        net.ClosePresented();  // the overlay's close button
        ASSERT_TRUE(Until([&] { return Logged("HandleRewardedAdClosed event received"); }));
        // A few more frames give a second payment or a second close time to show up in the counts.
        RunFor(0.05);
        EXPECT_EQ(listenerPaid, c.paid);
        EXPECT_EQ(callerPaid, c.paid);
        EXPECT_EQ(closed, 1) << "the caller hears of the close once, paid or not";
        // The 10 coins come from the fixture's network settings.
        EXPECT_EQ(CountLogged("HandleRewardedAdRewarded event received for 10 coins"), c.paid);
        EXPECT_TRUE(Logged("HandleRewardedAdOpening event received"));
        EXPECT_NE(ads->rewardedAd, shown) << "a closed video is replaced by a new request";
    }
    EXPECT_FALSE(offMain);
    EXPECT_TRUE(paidBeforeClosed);
}

TEST_F(AdsPluginScriptTest, RemoveAdsSwitchesBannersRectanglesAndInterstitialsOffButNotRewardedVideos) {
    // The switch is a stored setting, set here before the first request, so the three blocked
    // views keep the value 0.
    StoredSettings::Current().SetInt(AdsPluginScript::removeAdsPrefs, 1);
    ads->RequestBannerTop();
    ads->RequestRectangle(AdPosition::BottomLeft);
    ads->RequestInterstitial();
    ads->CreateAndLoadRewardedAd();
    ASSERT_TRUE(Until([&] { return ads->IsRewardedVideoReady(); }));
    // Longer than the 0.02 s load delay, so a banner requested despite the switch would have
    // arrived by now.
    RunFor(0.05);
    EXPECT_EQ(ads->bannerView, 0);
    EXPECT_EQ(ads->rectangleAdBannerView, 0);
    EXPECT_EQ(ads->interstitial, 0);
    EXPECT_TRUE(net.VisibleBanners().empty());
    EXPECT_FALSE(Logged("**************Baner Loaded*************"));
    ads->ShowInterstitial();
    EXPECT_FALSE(net.Presented());

    int paid = 0;
    ads->ShowRewardedVideo([&] { ++paid; }, nullptr);
    ASSERT_TRUE(net.Presented());
    // Past the 0.5 s length of the video, so the close below counts as watched.
    RunFor(0.7);
    net.ClosePresented();
    ASSERT_TRUE(Until([&] { return paid == 1; }));

    // A banner from before the switch stays until replaced; with the switch on nothing replaces it.
    StoredSettings::Current().SetInt(AdsPluginScript::removeAdsPrefs, 0);
    // With the switch off again a banner loads as usual, which gives the later steps something to
    // keep.
    ads->RequestBannerTop();
    ASSERT_TRUE(Until([&] { return net.VisibleBanners().size() == 1; }));
    StoredSettings::Current().SetInt(AdsPluginScript::removeAdsPrefs, 1);
    ads->ShowBanner();
    ads->RequestBannerBottom();  // refused: the top banner stays as the last allowed one
    EXPECT_EQ(net.VisibleBanners().size(), 1u);
}

TEST_F(AdsPluginScriptTest, AFailingNetworkPaysNothingAndEveryShowStillReturns) {
    // A failure rate of 1 makes each load fail; the call also resets the network that the fixture
    // had set up.
    Network(1);
    ads->CreateAndLoadRewardedAd();
    ads->RequestInterstitial();
    ads->RequestBannerTop();
    ASSERT_TRUE(Until([&] {
        return Logged("HandleRewardedAdFailedToLoad event received with message: No fill (local ad network)") &&
               Logged("HandleInterstitialFailedToLoad event received with message: No fill (local ad network)") &&
               Logged("HandleFailedToReceiveAd event received with message: No fill (local ad network)");
    }));
    EXPECT_FALSE(ads->isinterstitailaAvailable());
    ads->ShowInterstitial();
    EXPECT_TRUE(Logged("Interstitial is not ready yet"));

    int paid = 0;
    // The listener and the caller's callback add to the same counter, so a callback kept from the
    // failed show would make the final count 2.
    ads->rewardedAdComplete.Subscribe([&] { ++paid; });
    auto before = ads->rewardedAd;
    int closed = 0;
    ads->ShowRewardedVideo([&] { ++paid; }, [&] { ++closed; });
    EXPECT_EQ(closed, 0) << "not inside the call";
    // The first frame delivers the close; the second would reveal a repeated one.
    world->Tick(1.0 / 60);
    world->Tick(1.0 / 60);
    EXPECT_EQ(closed, 1) << "no video: the caller is told so in the next frame, once";
    EXPECT_TRUE(Logged("Notice: Sorry! no Video is available Right Now Try again Later"));
    EXPECT_TRUE(Logged("Rewarded ad is not ready yet"));
    EXPECT_NE(ads->rewardedAd, before) << "a show without a video asks for a new one";
    EXPECT_FALSE(net.Presented());

    // The network recovers: the next video plays, and the dropped call above is not paid with it.
    Network(0);
    ads->CreateAndLoadRewardedAd();
    ASSERT_TRUE(Until([&] { return ads->IsRewardedVideoReady(); }));
    // Shown without callbacks, so the subscribed listener is the one expected source of a payment
    // here.
    ads->ShowRewardedAd();
    RunFor(0.7);
    net.ClosePresented();
    ASSERT_TRUE(Until([&] { return paid > 0; }));
    RunFor(0.05);
    EXPECT_EQ(paid, 1) << "only the listener, once";
}

TEST_F(AdsPluginScriptTest, AnInterstitialGivesBackTheTimeScaleItFoundAndIsReplaced) {
    ads->RequestInterstitial();
    ASSERT_TRUE(Until([&] { return ads->isinterstitailaAvailable(); }));
    EXPECT_TRUE(Logged("HandleInterstitialLoaded event received"));
    // Neither 1 nor 0, so the check at the end can tell a restored value from a default or from
    // the pause.
    world->time.timeScale = 0.5f;
    auto shown = ads->interstitial;
    ads->ShowInterstitial();
    // Waiting for the opened line places the pause below after the show has begun.
    ASSERT_TRUE(Until([&] { return Logged("HandleInterstitialOpened event received"); }));
    // The close must bring back 0.5 from before the ad, not the 0 in force when it closes. The
    // wait loops tick the world with a fixed step of their own and keep running while the scale is
    // 0.
    world->time.timeScale = 0;  // a pause while the ad is up
    RunFor(0.08);
    net.ClosePresented();
    ASSERT_TRUE(Until([&] { return Logged("HandleInterstitialClosed event received"); }));
    EXPECT_FLOAT_EQ(world->time.timeScale, 0.5f);
    EXPECT_NE(ads->interstitial, shown);
    EXPECT_TRUE(Until([&] { return ads->isinterstitailaAvailable(); })) << "the next one is loading already";
}

TEST_F(AdsPluginScriptTest, RequestsCarryTheConsentTheChildTagAndTheTestDevice) {
    // The fixture starts with an empty settings store and userConsent false, so with no choice
    // made npa is "1".
    AdRequest request = ads->CreateAdRequest();
    EXPECT_TRUE(request.tagForChildDirectedTreatment);
    EXPECT_EQ(request.extras["npa"], "1");
    ASSERT_EQ(request.testDevices.size(), 1u);
    EXPECT_EQ(request.testDevices[0], "local-test-device") << "from content/assets/MedaitionSetting.json";
    // Requested before consent is given, so this ad's request is the one that must still say "1"
    // below.
    ads->CreateAndLoadRewardedAd();
    AdsPluginScript::userConsent = true;
    EXPECT_EQ(ads->CreateAdRequest().extras["npa"], "0");
    EXPECT_EQ(net.RequestOf(ads->rewardedAd)->extras["npa"], "1") << "a loaded ad keeps the extra it had";
    // The player's stored choice decides over the in-memory flag, both ways.
    StoredSettings::Current().SetInt(AdsPluginScript::userConsentPrefs, 0);
    // The in-memory flag is still true here, so this "1" can come only from the stored 0.
    EXPECT_EQ(ads->CreateAdRequest().extras["npa"], "1") << "an opt-out holds";
    AdsPluginScript::userConsent = false;
    StoredSettings::Current().SetInt(AdsPluginScript::userConsentPrefs, 1);
    // The reverse: the flag is false and the stored 1 wins.
    EXPECT_EQ(ads->CreateAdRequest().extras["npa"], "0");
}

TEST_F(AdsPluginScriptTest, OneBannerAtATimeWhereTheLastRequestPutIt) {
    ads->RequestBannerTop();
    // Sent without waiting for the first banner, so the replacement happens while that one may
    // still be loading.
    ads->RequestBannerTopRight();
    ASSERT_TRUE(Until([&] { return Logged("HandleAdLoaded event received"); }));
    // The wait above ends at the first loaded line; this gives the other request time to answer
    // too.
    RunFor(0.05);
    auto banners = net.VisibleBanners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].position, AdPosition::TopRight);
    // Both requests log a load although only one banner is visible.
    EXPECT_EQ(CountLogged("**************Baner Loaded*************"), 2);
    // A tap on the banner: its events come to the main thread and are logged there.
    net.ClickBanner(ads->bannerView);
    ASSERT_TRUE(Until([&] { return Logged("HandleAdClosed event received"); }));
    EXPECT_TRUE(Logged("HandleAdOpened event received"));
    EXPECT_TRUE(Logged("HandleAdLeftApplication event received"));
    ads->RequestRectangle(AdPosition::BottomLeft);
    ASSERT_TRUE(Until([&] { return net.VisibleBanners().size() == 2; })) << "banner and rectangle together";
    ads->HideBanner();
    ads->HideRectangleAd();
    EXPECT_TRUE(net.VisibleBanners().empty());
    // Hiding the rectangle also drops its view, so the handle is back to 0.
    EXPECT_EQ(ads->rectangleAdBannerView, 0);
}

TEST_F(AdsPluginScriptTest, StartedByTheConsentFlowsMessageItLogsTheAdaptersInNameOrder) {
    // Starts from the current settings and changes only the adapters, which keeps the fixture's
    // short delays. Zeta is listed before Alpha, so keeping the given order would fail the test.
    auto s = net.GetSettings();
    s.adapters = {{"Zeta", AdapterStatus::State::NotReady}, {"Alpha", AdapterStatus::State::Ready}};
    net.Configure(s);
    ads->Owner().SendMessage("InitializeMobileAds");
    ASSERT_TRUE(Until([&] { return Logged("Adapter: Zeta not ready."); }));
    auto lines = LogRecord::Lines();
    auto alpha = std::find(lines.begin(), lines.end(), "Adapter: Alpha is initialized.");
    auto zeta = std::find(lines.begin(), lines.end(), "Adapter: Zeta not ready.");
    // Zeta is known to be in the log from the wait above. If Alpha's line were absent, find would
    // return the end, which lies after zeta, and the check would fail as it should.
    EXPECT_LT(alpha, zeta);
    EXPECT_NE(ads->rewardedAd, 0) << "the first rewarded video is asked for at once";
}

TEST_F(AdsPluginScriptTest, OnlyTheFirstFacadeSurvivesAndALaterCopyIsDestroyed) {
    auto* copy = world->CreateObject("AdsPlugin (copy)")->AddComponent<AdsPluginScript>();
    // A handle turns false once its object is gone, so it can be tested after the tick, when the
    // raw pointer may no longer be used.
    Handle<SceneObject> copyObject(&copy->Owner());
    world->Tick(1.0 / 60);
    EXPECT_FALSE(copyObject);
    EXPECT_EQ(AdsPluginScript::Instance(), ads);

    world->Destroy(&ads->Owner());
    // The tick carries out the destruction; the log is cleared after it so that the line expected
    // below comes from the Instance() call.
    world->Tick(1.0 / 60);
    LogRecord::Clear();
    EXPECT_EQ(AdsPluginScript::Instance(), nullptr);
    EXPECT_TRUE(Logged("Cannot Find Gameobject with script Attached"));
}

}  // namespace
}  // namespace kora::test
