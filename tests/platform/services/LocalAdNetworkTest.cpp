// The local ad network: loads that take time and fail at the configured rate, every event from the
// network's own thread, and rewarded videos that pay only when watched to the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/services/LocalAdNetwork.h"

namespace kora::test {
namespace {

using namespace std::chrono_literals;

// What one ad reported, in order, and from which threads.
struct Recorder {
    // Guards both vectors, since events are added on the network's thread while the test reads on
    // its own.
    std::mutex mutex;
    std::vector<AdEventKind> kinds;
    std::vector<std::thread::id> threads;
    // The returned function holds a pointer to this recorder, so the recorder must stay alive for
    // as long as its ads can still report.
    LocalAdNetwork::Listener Listener() {
        return [this](const AdEvent& e) {
            std::lock_guard lock(mutex);
            kinds.push_back(e.kind);
            threads.push_back(std::this_thread::get_id());
        };
    }
    // Returns a copy made under the lock, so callers can compare it while further events arrive.
    std::vector<AdEventKind> Kinds() {
        std::lock_guard lock(mutex);
        return kinds;
    }
    // Waits up to two seconds for `n` events.
    bool WaitFor(size_t n) {
        for (int i = 0; i < 400; ++i) {
            if (Kinds().size() >= n) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
};

class LocalAdNetworkTest : public ::testing::Test {
protected:
    void SetUp() override { Configure(0); }
    void TearDown() override { net.Reset(); }
    // Resets first because the network is one instance shared by all tests, and
    // FailsAtTheConfiguredRate calls this again for each rate. The short times set here are what
    // the sleeps in the tests are measured against, so change them together.
    void Configure(double failureRate, unsigned seed = 0) {
        net.Reset();
        LocalAdNetwork::Settings s;
        s.loadDelaySeconds = 0.02;
        s.failureRate = failureRate;
        s.rewardedSeconds = 0.5;
        s.interstitialSeconds = 0.05;
        s.seed = seed;
        net.Configure(s);
    }
    LocalAdNetwork& net = LocalAdNetwork::Get();
};

TEST_F(LocalAdNetworkTest, LoadsAfterTheDelayAndReportsFromItsOwnThread) {
    Recorder r;
    auto id = net.Create(AdFormat::Rewarded, "unit", AdPosition::Center, r.Listener());
    net.Load(id, {});
    // Relies on this check running within the 20 ms load delay.
    EXPECT_FALSE(net.IsLoaded(id)) << "not at once";
    ASSERT_TRUE(r.WaitFor(1));
    EXPECT_EQ(r.Kinds(), std::vector{AdEventKind::Loaded});
    EXPECT_TRUE(net.IsLoaded(id));
    EXPECT_NE(r.threads[0], std::this_thread::get_id());
}

TEST_F(LocalAdNetworkTest, FailsAtTheConfiguredRate) {
    // Rates 0 and 1 must give a single kind of answer. At 0.5 both kinds have to appear among 40
    // loads, and the fixed seed of 7 is there to keep that from depending on chance.
    struct Case {
        double rate;
        bool someLoad, someFail;
    } cases[] = {{0, true, false}, {0.5, true, true}, {1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Configure(c.rate, 7);
        Recorder r;
        std::vector<LocalAdNetwork::AdId> ids;
        for (int i = 0; i < 40; ++i) {
            ids.push_back(net.Create(AdFormat::Interstitial, "unit", AdPosition::Center, r.Listener()));
            net.Load(ids.back(), {});
        }
        ASSERT_TRUE(r.WaitFor(40));
        // WaitFor stops at 40 events; this pause, longer than the load delay, gives a surplus
        // answer time to arrive before the count is compared.
        std::this_thread::sleep_for(30ms);
        auto kinds = r.Kinds();
        EXPECT_EQ(kinds.size(), 40u) << "one answer per load";
        size_t loaded = std::count(kinds.begin(), kinds.end(), AdEventKind::Loaded);
        size_t failed = std::count(kinds.begin(), kinds.end(), AdEventKind::FailedToLoad);
        EXPECT_EQ(loaded + failed, 40u);
        EXPECT_EQ(loaded > 0, c.someLoad);
        EXPECT_EQ(failed > 0, c.someFail);
    }
}

TEST_F(LocalAdNetworkTest, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    for (bool watchToEnd : {false, true}) {
        SCOPED_TRACE(watchToEnd);
        Recorder r;
        auto id = net.Create(AdFormat::Rewarded, "unit", AdPosition::Center, r.Listener());
        net.Load(id, {});
        ASSERT_TRUE(r.WaitFor(1));
        net.Show(id);
        ASSERT_TRUE(net.Presented());
        EXPECT_EQ(net.Presented()->format, AdFormat::Rewarded);
        // The video lasts 0.5 s, so 0.7 s takes it past the end; in the other round it is closed
        // right away.
        if (watchToEnd) std::this_thread::sleep_for(700ms);
        EXPECT_EQ(net.Presented()->rewardEarned, watchToEnd);
        net.ClosePresented();
        EXPECT_FALSE(net.Presented());
        std::vector<AdEventKind> expected = {AdEventKind::Loaded, AdEventKind::Opening};
        // The reward is expected after Opening and before Closed, and not at all when the video
        // was cut short.
        if (watchToEnd) expected.push_back(AdEventKind::UserEarnedReward);
        expected.push_back(AdEventKind::Closed);
        ASSERT_TRUE(r.WaitFor(expected.size()));
        // Leaves time for a late or repeated event, which the exact comparison below would then
        // catch.
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(r.Kinds(), expected);
        net.Show(id);  // a shown video is used up
        ASSERT_TRUE(r.WaitFor(expected.size() + 1));
        EXPECT_EQ(r.Kinds().back(), AdEventKind::FailedToShow);
        EXPECT_FALSE(net.Presented());
    }
}

TEST_F(LocalAdNetworkTest, ADestroyedAdReportsNothingMoreAndLeavesTheScreen) {
    Recorder r;
    auto banner = net.Create(AdFormat::Banner, "unit", AdPosition::TopRight, r.Listener());
    net.Load(banner, {});
    // Destroyed while the load is still pending. The 60 ms that follow are three times the load
    // delay, so an answer that was still coming would have been recorded.
    net.Destroy(banner);
    std::this_thread::sleep_for(60ms);
    EXPECT_TRUE(r.Kinds().empty());
    EXPECT_TRUE(net.VisibleBanners().empty());

    auto shown = net.Create(AdFormat::Banner, "unit", AdPosition::TopRight, r.Listener());
    net.Load(shown, {});
    ASSERT_TRUE(r.WaitFor(1));
    // A banner is on screen once loaded, without a call to Show; Hide and Show then only switch
    // its visibility.
    ASSERT_EQ(net.VisibleBanners().size(), 1u);
    EXPECT_EQ(net.VisibleBanners()[0].position, AdPosition::TopRight);
    net.Hide(shown);
    EXPECT_TRUE(net.VisibleBanners().empty());
    net.Show(shown);
    EXPECT_EQ(net.VisibleBanners().size(), 1u);
    net.ClickBanner(shown);  // the player taps it
    // One event from loading and three from the tap. The exact list also proves that hiding and
    // showing a banner report nothing.
    ASSERT_TRUE(r.WaitFor(4));
    EXPECT_EQ(r.Kinds(), (std::vector{AdEventKind::Loaded, AdEventKind::Opening, AdEventKind::LeftApplication,
                                      AdEventKind::Closed}));
}

}  // namespace
}  // namespace kora::test
