// The ad network's hand-off to the main thread: work queued from other threads runs during frames,
// on the main thread, once each, in the order each thread queued it. Built under ThreadSanitizer
// as well (the "tsan" preset), where a missing lock in the queue is reported as a race.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/services/MainThreadExecutor.h"

namespace kora::test {
namespace {

class MainThreadHandOff : public ::testing::Test {
protected:
    void SetUp() override {
        MainThreadExecutor::Clear();
        world = std::make_unique<World>(ProjectSettings{}, std::filesystem::temp_directory_path().string());
        MainThreadExecutor::Install(*world);
    }
    void TearDown() override {
        world.reset();
        MainThreadExecutor::Clear();
    }
    std::unique_ptr<World> world;
};

TEST_F(MainThreadHandOff, WorkRunsInTheNextFrameNotWhereItWasQueued) {
    int runs = 0;
    MainThreadExecutor::ExecuteInUpdate([&] {
        ++runs;
        MainThreadExecutor::ExecuteInUpdate([&] { runs += 10; });  // queued while running: next frame
    });
    EXPECT_EQ(runs, 0);
    world->Tick(1.0 / 60);
    EXPECT_EQ(runs, 1);
    world->Tick(1.0 / 60);
    EXPECT_EQ(runs, 11);
    world->Tick(1.0 / 60);
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(&MainThreadExecutor::Install(*world), world->FindComponent<MainThreadExecutor>()) << "one per world";
}

TEST_F(MainThreadHandOff, FourThreadsOfAHundredThousandEventsEachRunOnceInOrderOnTheMainThread) {
    constexpr int kThreads = 4, kEvents = 100000;
    const std::thread::id mainThread = std::this_thread::get_id();
    // Written only by the handlers; read by the test on the main thread.
    std::vector<std::vector<int>> seen(kThreads);
    int offMainThread = 0, outOfOrder = 0, total = 0;
    std::atomic<bool> go{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        seen[t].reserve(kEvents);
        senders.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kEvents; ++i)
                MainThreadExecutor::ExecuteInUpdate([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMainThread;
                    if (i != static_cast<int>(seen[t].size())) ++outOfOrder;
                    seen[t].push_back(i);
                    ++total;
                });
        });
    }
    go = true;
    // Frames run while the senders are still sending, so the queue is drained under contention.
    int frames = 0;
    while (total < kThreads * kEvents && frames < 1000000) {
        world->Tick(1.0 / 60);
        ++frames;
    }
    for (auto& s : senders) s.join();
    world->Tick(1.0 / 60);
    EXPECT_EQ(offMainThread, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(total, kThreads * kEvents) << "each handler runs exactly once";
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEvents)) << "thread " << t;
        EXPECT_EQ(seen[t].back(), kEvents - 1);
    }
    EXPECT_EQ(MainThreadExecutor::Pending(), 0u);
    EXPECT_GT(frames, 1) << "the work was spread over frames, not run where it was queued";
}

}  // namespace
}  // namespace kora::test
