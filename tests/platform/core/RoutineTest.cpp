/*
 * Steps coroutine routines, named timers and messages frame by frame and checks them against game
 * time and real time. The routines of Waiter leave their results in its public fields, which the
 * tests read after advancing the world. Changing the world's time scale between runs of frames
 * separates scaled waits and fixed steps from unscaled waits.
 */
#include <gtest/gtest.h>

#include "Fixture.h"

using namespace kora;
using namespace kora::test;

namespace {
// Records the real time at which each of its waits ends.
class Waiter : public Component {
public:
    // A negative value means that the wait has not ended; the tests poll for it or assert on it.
    double endedAtReal = -1, endedAtGame = -1;
    int steps = 0;
    Routine WaitGame(double s) {
        co_await WaitSeconds(s);
        endedAtReal = Time().unscaledTime;
        endedAtGame = Time().time;
    }
    Routine WaitReal(double s) {
        co_await WaitRealSeconds(s);
        endedAtReal = Time().unscaledTime;
    }
    Routine Inner() {
        ++steps;
        co_await WaitFrame();
        ++steps;
    }
    // The second Inner starts in the frame in which the first ends, so steps goes 1, 3, 5: each
    // Inner adds 2 and the last line adds 1.
    Routine Outer() {
        co_await Inner();
        co_await Inner();
        ++steps;
    }
    Routine Forever() {
        for (;;) {
            ++steps;
            co_await WaitFrame();
        }
    }
    void OnPhysicsStep() override { ++physicsSteps; }
    int physicsSteps = 0;
};
KORA_REGISTER_COMPONENT(Waiter);
}  // namespace

class Routines : public ContentFixture {
protected:
    Waiter& Make() {
        World& w = MakeWorld();
        return *w.CreateObject("w")->AddComponent<Waiter>();
    }
};

TEST_F(Routines, GameSecondsScaleWithTimeScale) {
    struct Case {
        float scale;
        double expectedReal;
    } cases[] = {{1.0f, 2.0}, {1.2f, 2.0 / 1.2}, {2.0f, 1.0}};
    for (const auto& c : cases) {
        Waiter& waiter = Make();
        world->time.timeScale = c.scale;
        waiter.StartRoutine("wait", waiter.WaitGame(2));
        // The cap of 400 frames, about 6.7 real seconds, turns a wait that never ends into a
        // failed check instead of a hang.
        for (int i = 0; i < 400 && waiter.endedAtReal < 0; ++i) world->Tick(1.0 / 60);
        // A wait can end only on a frame, so it may be late by up to one frame: 2 / 1.2 is 1.667
        // real seconds.
        EXPECT_NEAR(waiter.endedAtReal, c.expectedReal, 1.0 / 60 + 1e-9) << "time scale " << c.scale;
        EXPECT_GE(waiter.endedAtGame, 2.0 - 1e-9);
    }
}

TEST_F(Routines, GameWaitNeverEndsAtTimeScaleZeroButRealWaitDoes) {
    Waiter& game = Make();
    // Created in the existing world, because a second Make() would call MakeWorld() again and the
    // two waiters must share one time scale.
    Waiter& real = *world->CreateObject("r")->AddComponent<Waiter>();
    world->time.timeScale = 0;
    game.StartRoutine(game.WaitGame(0.5));
    real.StartRoutine(real.WaitReal(0.5));
    Frames(120);
    EXPECT_LT(game.endedAtReal, 0);
    EXPECT_NEAR(real.endedAtReal, 0.5, 1.0 / 60 + 1e-9);
    EXPECT_EQ(game.physicsSteps, 0) << "no physics steps at time scale 0";
}

TEST_F(Routines, FixedStepsFollowScaledTime) {
    Waiter& w = Make();
    world->time.timeScale = 1.2f;
    Frames(600);  // 10 real seconds, 12 game seconds
    // 12 game seconds in 600 steps is 0.02 s a step; unscaled time would give 500.
    EXPECT_EQ(w.physicsSteps, 600);
    EXPECT_EQ(world->FixedStepCount(), 600);
    world->time.timeScale = 1.0f;
    Frames(60);
    EXPECT_NEAR(w.physicsSteps, 600 + 50, 1);
}

TEST_F(Routines, SubRoutinesRunInOrderAndStopByNameOrDeactivation) {
    Waiter& w = Make();
    w.StartRoutine("outer", w.Outer());
    EXPECT_EQ(w.steps, 1);  // ran to the first wait at once
    Frames(1);
    EXPECT_EQ(w.steps, 3);  // first Inner finished, second started
    Frames(1);
    EXPECT_EQ(w.steps, 5);
    EXPECT_FALSE(w.IsRoutineRunning("outer"));

    w.steps = 0;
    w.StartRoutine("loop", w.Forever());
    Frames(3);
    // One step at the start and one for each of the three frames.
    EXPECT_EQ(w.steps, 4);
    w.StopRoutine("loop");
    Frames(3);
    EXPECT_EQ(w.steps, 4);

    w.StartRoutine("loop", w.Forever());
    w.Owner().SetActive(false);
    Frames(3);
    // Starting the routine again adds one step at once; deactivation ends it before a frame can
    // add another.
    EXPECT_EQ(w.steps, 5);
    EXPECT_FALSE(w.IsRoutineRunning("loop"));
}

TEST_F(Routines, DelayedCallsAndTimersUseGameTime) {
    Waiter& w = Make();
    int once = 0, repeated = 0;
    w.Invoke("once", 1.0f, [&] { ++once; });
    w.InvokeRepeating("tick", 0.5f, 0.25f, [&] { ++repeated; });
    Frames(61);  // just past one second
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);  // 0.5, 0.75, 1.0
    world->time.timeScale = 0;
    Frames(120);
    EXPECT_EQ(repeated, 3);
    // Game time must run again here, or the paused clock alone would keep the count at 3 and hide
    // a failed cancel.
    world->time.timeScale = 1;
    w.CancelInvoke("tick");
    Frames(60);
    EXPECT_EQ(repeated, 3);
    EXPECT_FALSE(w.IsInvoking("tick"));
}

TEST_F(Routines, MessagesReachEveryHandlerAndNeedNoReceiver) {
    World& w = MakeWorld();
    SceneObject* o = w.CreateObject("car");
    int a = 0, b = 0;
    auto* c1 = o->AddComponent<Waiter>();
    auto* c2 = o->AddComponent<Waiter>();
    c1->ListenMessage("EnableController", [&] { ++a; });
    c2->ListenMessage("EnableController", [&](const MessageArg& arg) { b += std::get<int>(arg); });
    EXPECT_FALSE(o->SendMessage("Horn"));
    // An int argument reaches the second handler; the first ignores it.
    EXPECT_TRUE(o->SendMessage("EnableController", 5));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 5);
}
