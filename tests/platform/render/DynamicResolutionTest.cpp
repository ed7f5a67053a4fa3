#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/render/DynamicResolution.h"

using namespace kora;

namespace {
// Runs `frames` frames whose time follows the pixel count: `fullMs` at scale 1.
float Frames(DynamicResolution& d, int frames, float fullMs, float fixedMs = 0) {
    for (int i = 0; i < frames; ++i) d.Update(fixedMs + (fullMs - fixedMs) * d.Scale() * d.Scale());
    return d.Scale();
}
}  // namespace

TEST(DynamicResolution, StepsDownToHoldTheTargetAndNeverBelowHalf) {
    DynamicResolution d(16.7f);
    EXPECT_LT(Frames(d, 600, 30), 0.85f);
    EXPECT_GE(d.Scale(), 0.5f);
    float frame = 30 * d.Scale() * d.Scale();
    EXPECT_LT(frame, 16.7f * 1.15f) << "it holds the target once settled";

    DynamicResolution hopeless(16.7f);
    EXPECT_EQ(Frames(hopeless, 2000, 200), DynamicResolution::kMinScale);

    // A slow device (three times the target, a third of it spent on what does not shrink with the
    // view) is at the floor within a second, not after four small steps.
    DynamicResolution slow(16.7f);
    EXPECT_EQ(Frames(slow, 60, 50, 16), DynamicResolution::kMinScale);

    // A step that would land just above the floor takes the floor (a half-size view stretches for
    // less than any other size).
    DynamicResolution low(16.7f);
    low.Reset(0.55f);
    EXPECT_EQ(Frames(low, 60, 19.0f / (0.55f * 0.55f)), DynamicResolution::kMinScale);

    // Just over the target: a small step, not a fall to the floor.
    DynamicResolution near(16.7f);
    EXPECT_GE(Frames(near, 30, 19), 0.85f);
    EXPECT_LT(near.Scale(), 1.0f);
}

// Every frame on the way down is a long one: frames plainly over the target step down after a few
// of them, not after a full settling time; one hitch among them does not count.
TEST(DynamicResolution, PlainlyLongFramesStepDownWithinAFewFrames) {
    DynamicResolution start(16.7f);
    start.Reset(0.75f);
    EXPECT_EQ(Frames(start, 10, 28.0f / (0.75f * 0.75f), 6), DynamicResolution::kMinScale);

    DynamicResolution fast(16.7f);
    fast.Reset(0.75f);
    for (float ms : {10.0f, 10.0f, 80.0f, 10.0f, 10.0f, 10.0f, 10.0f}) fast.Update(ms);
    EXPECT_EQ(fast.Scale(), 0.75f);
}

TEST(DynamicResolution, ClimbsBackWithHeadroomAndDoesNotFlickerAroundTheTarget) {
    DynamicResolution d(16.7f);
    Frames(d, 600, 30);
    EXPECT_EQ(Frames(d, 600, 8), 1.0f) << "a light scene goes back to full size";

    // Just over budget at full size: one step down, then no oscillation between two sizes.
    DynamicResolution edge(16.7f);
    int changes = 0;
    float last = edge.Scale();
    for (int i = 0; i < 6000; ++i) {
        edge.Update(19.0f * edge.Scale() * edge.Scale());
        if (edge.Scale() != last) ++changes, last = edge.Scale();
    }
    EXPECT_LT(edge.Scale(), 1.0f);
    EXPECT_LE(changes, 12) << "a failed try up waits twice as long before the next";

    // At the floor with no headroom: a try up costs far more (more pixels, and the view no longer
    // doubles onto the window). It is undone within a few frames, each of them a long one, and
    // the floor is kept.
    DynamicResolution floor(16.7f);
    floor.Reset(DynamicResolution::kMinScale);
    int longest = 0, run = 0, tries = 0;
    for (int i = 0; i < 3000; ++i) {
        const bool up = floor.Scale() > DynamicResolution::kMinScale;
        floor.Update(up ? 26.0f : 16.0f);
        if (up) {
            tries += run == 0;
            longest = std::max(longest, ++run);
        } else {
            run = 0;
        }
    }
    EXPECT_GE(tries, 1) << "it still tries";
    EXPECT_LE(longest, 8) << "a try that does not hold is undone at once";
    EXPECT_EQ(floor.Scale(), DynamicResolution::kMinScale);

    DynamicResolution hitch(16.7f);
    hitch.Update(900);  // a scene load
    EXPECT_EQ(Frames(hitch, 100, 10), 1.0f);
}

// Frames a little over the target are frames missed too: a try up whose frames run just over it is
// undone (the steady rule alone, which leaves room for vsync, would keep it), and at a scene's start
// frames a sixth over step down within a few frames, not after a full settling time.
TEST(DynamicResolution, FramesJustOverTheTargetAreNotKept) {
    DynamicResolution floor(16.7f);
    floor.Reset(DynamicResolution::kMinScale);
    int above = 0;
    for (int i = 0; i < 3000; ++i) {
        const bool up = floor.Scale() > DynamicResolution::kMinScale;
        above += up;
        floor.Update(up ? 17.6f : 15.0f);
    }
    EXPECT_EQ(floor.Scale(), DynamicResolution::kMinScale);
    EXPECT_LT(above, 60) << "frames spent at a size that runs over the target";

    DynamicResolution start(16.7f);
    start.Reset(0.75f);
    EXPECT_LT(Frames(start, 10, 19.5f / (0.75f * 0.75f)), 0.75f);
}

// On a display with vsync a frame that fits shows as exactly one interval and one that does not as
// two. A device that fits at full size, with a missed frame every 2.5 s, spends most of its time at
// full size: each miss must not count as a steady cost (a tighter steady rule took such a device
// down for good).
TEST(DynamicResolution, AnOccasionalMissedVsyncFrameDoesNotMakeTheViewFlicker) {
    const float interval = 1000.0f / 60;
    DynamicResolution d(interval);
    int changes = 0, atFull = 0;
    float last = d.Scale();
    for (int i = 0; i < 6000; ++i) {
        const float work = 14.0f * d.Scale() * d.Scale();
        d.Update(i % 150 == 149 ? 2 * interval : std::ceil(work / interval) * interval);
        if (d.Scale() != last) ++changes, last = d.Scale();
        atFull += d.Scale() == 1.0f;
    }
    EXPECT_LE(changes, 30);
    EXPECT_GT(atFull, 6000 / 2);
}
