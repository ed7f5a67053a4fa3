/*
 * Runs Animator state machines, some loaded from a scene and one built in code, and checks the
 * current state, the clip and the values that reach the animated object. Most steps are 0.125
 * seconds, which a float holds exactly, so sums such as 0.5 and 1.5 fall right on exit points. The
 * frame that enters a state shows its first keys, and its clip moves on from the next frame; the
 * frame counts below include that extra frame.
 */
#include <gtest/gtest.h>

#include "AnimFixture.h"
#include "TestComponents.h"
#include "platform/anim/Animator.h"

using namespace kora;
using namespace kora::test;

namespace {
// Hidden and Shown swap on BarEnabled, but the way back also waits for a full pass of BarShow. Win
// can be entered from any state, and its condition gives no value, which stands for true.
const char* kHud = R"({"objects": [{"name": "Hud",
  "components": [{"type": "ProbeWidget"}, {"type": "Animator", "defaultState": "Hidden",
    "parameters": [{"name": "BarEnabled"}, {"name": "Win"}],
    "states": [{"name": "Hidden", "clip": "BarHidden"},
               {"name": "Shown", "clip": "BarShow"},
               {"name": "Win", "clip": "WinPop", "loop": true}],
    "transitions": [
      {"from": "Hidden", "to": "Shown", "conditions": [{"parameter": "BarEnabled", "value": true}]},
      {"from": "Shown", "to": "Hidden", "hasExitTime": true, "exitTime": 1,
       "conditions": [{"parameter": "BarEnabled", "value": false}]},
      {"anyState": true, "to": "Win", "conditions": [{"parameter": "Win"}]}],
    "clips": [
      {"name": "BarHidden", "curves": [{"component": "ProbeWidget", "property": "fillAmount",
                                        "keys": [{"time": 0, "value": 0}, {"time": 0.1, "value": 0}]}]},
      {"name": "BarShow", "curves": [{"component": "ProbeWidget", "property": "fillAmount",
                                      "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]}]}]}]}]})";
}  // namespace

class AnimatorTest : public AnimFixture {
protected:
    void SetUp() override {
        // The base class creates the animations folder, so it has to run before the write below.
        AnimFixture::SetUp();
        // The win clip comes from the content folder, the others from the component.
        Write("animations/WinPop.json", R"({"curves": [{"property": "localScale",
            "keys": [{"time": 0, "vector": [0, 0, 0]}, {"time": 0.8, "vector": [1, 1, 1]}]}]})");
    }
};

TEST_F(AnimatorTest, TransitionsOnBoolParameterAndReportsClip) {
    ASSERT_TRUE(LoadScene(kHud));
    SceneObject* hud = world->Find("Hud");
    auto* animator = hud->GetComponent<Animator>();
    auto* bar = hud->GetComponent<ProbeWidget>();
    EXPECT_EQ(animator->CurrentStateName(), "Hidden");
    EXPECT_EQ(animator->CurrentClipName(), "BarHidden");
    EXPECT_FLOAT_EQ(animator->CurrentClipLength(), 0.1f);

    animator->SetBool("BarEnabled", true);
    EXPECT_TRUE(animator->GetBool("BarEnabled"));
    Frames(1, 0.125);
    EXPECT_EQ(animator->CurrentStateName(), "Shown");
    EXPECT_EQ(animator->CurrentClipName(), "BarShow");
    EXPECT_FLOAT_EQ(animator->CurrentClipLength(), 0.5f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0) << "the new state starts at its first key";
    // Two frames are 0.25 seconds of a ramp from 0 to 1 over 0.5 seconds, which gives 0.5.
    Frames(2, 0.125);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);

    // Back to Hidden only once the show clip has played through.
    animator->SetBool("BarEnabled", false);
    // This frame brings Shown to 0.375 of 0.5 seconds, three quarters of a pass, so it stays
    // although the condition already holds. The next one reaches 0.5, the exit time of 1, and
    // leaves.
    Frames(1, 0.125);
    EXPECT_EQ(animator->CurrentStateName(), "Shown");
    Frames(1, 0.125);
    EXPECT_EQ(animator->CurrentStateName(), "Hidden");
    EXPECT_FLOAT_EQ(bar->fillAmount, 0);

    // From any state, without restarting itself while the condition holds.
    animator->SetBool("Win", true);
    Frames(1, 0.125);
    EXPECT_EQ(animator->CurrentClipName(), "WinPop");
    EXPECT_FLOAT_EQ(animator->CurrentClipLength(), 0.8f);
    // Four frames after entry make 0.5 seconds of a 0.8 second clip, a normalized time of 0.625,
    // and the scale from 0 to 1 follows it. A state that entered itself again on each frame would
    // still be at 0.
    Frames(4, 0.125);
    EXPECT_EQ(animator->CurrentStateName(), "Win");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.625f);
    EXPECT_FLOAT_EQ(hud->GetTransform().LocalScale().x, 0.625f);
}

TEST_F(AnimatorTest, PlayJumpsAndRealTimeRunsWhilePaused) {
    ASSERT_TRUE(LoadScene(kHud));
    auto* animator = world->Find("Hud")->GetComponent<Animator>();
    auto* bar = world->Find("Hud")->GetComponent<ProbeWidget>();
    animator->useRealTime = true;
    // With a time scale of 0 the scaled clock stands still, so the bar can move only by real time.
    world->time.timeScale = 0;
    ASSERT_TRUE(animator->Play("Shown"));
    Frames(1, 0.125);  // the frame of Play shows the first keys
    Frames(2, 0.125);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);

    // With echo off the expected warnings stay out of the test output but are still recorded, as
    // the Contains checks below need.
    LogRecord::SetEcho(false);
    // A failed Play returns false and leaves the current state alone, so Shown is still current
    // below.
    EXPECT_FALSE(animator->Play("Nope"));
    animator->SetBool("Typo", true);
    animator->SetBool("Typo", false);
    LogRecord::SetEcho(true);
    EXPECT_EQ(animator->CurrentStateName(), "Shown");
    EXPECT_TRUE(LogRecord::Contains("Play: no state \"Nope\""));
    EXPECT_TRUE(LogRecord::Contains("parameter \"Typo\" is not declared"));
    // Reading a parameter that was never declared or set gives false.
    EXPECT_FALSE(animator->GetBool("Unknown"));
}

TEST_F(AnimatorTest, LoopingExitTimeBelowOneWaitsForItsPointInAPass) {
    SceneObject* o = world->CreateObject("Spinner");
    auto* animator = o->AddComponent<Animator>();
    AnimationClip spin;
    spin.name = "Spin";
    AnimationCurve c;
    c.property = "localEulerAngles.y";
    AnimationKey a, b;
    // The clip lasts one second, so seconds and passes are the same number in the steps below.
    b.time = 1;
    b.value = 360;
    c.keys = {a, b};
    spin.curves = {c};
    animator->clips = {spin};
    // Stopped names no clip, which is allowed: the clip name then reads empty and the length 0.
    animator->states = {{"Spin", "Spin", 1, true}, {"Stopped", "", 1, false}};
    Animator::Transition stop;
    stop.from = "Spin";
    stop.to = "Stopped";
    stop.conditions = {{"Stop", true}};
    stop.hasExitTime = true;
    stop.exitTime = 0.5f;
    animator->transitions = {stop};
    animator->SetEnabled(false);  // re-enable so the edited machine enters its default state
    animator->SetEnabled(true);
    EXPECT_EQ(animator->CurrentStateName(), "Spin");
    Frames(1, 0.125);
    Frames(6, 0.125);  // 0.75 into the first pass
    // Stop is set at 0.75, when the 0.5 point of this pass has gone by. Comparing the total time
    // with 0.5 would leave at once; the machine waits for 0.5 in the next pass, which is 1.5 in
    // all.
    animator->SetBool("Stop", true);
    Frames(5, 0.125);  // 1.375: past the pass's 0.5 point only in the first pass
    EXPECT_EQ(animator->CurrentStateName(), "Spin");
    Frames(1, 0.125);  // 1.5
    EXPECT_EQ(animator->CurrentStateName(), "Stopped");
    EXPECT_EQ(animator->CurrentClipName(), "");
    EXPECT_FLOAT_EQ(animator->CurrentClipLength(), 0);
}

TEST_F(AnimatorTest, BrokenMachinesAreReportedNotRun) {
    LogRecord::SetEcho(false);
    // One machine holds all the mistakes, so each must be reported without hiding the others. The
    // transition from Ghost can never be reached, yet it has to be reported too.
    ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "M", "components": [{"type": "Animator",
      "defaultState": "Missing",
      "states": [{"name": "A", "clip": "NoSuchClip"}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "Nowhere", "hasExitTime": true},
                      {"from": "A", "to": "B"},
                      {"from": "Ghost", "to": "B", "hasExitTime": true}]}]}]})"));
    Frames(30);
    LogRecord::SetEcho(true);
    auto* animator = world->Find("M")->GetComponent<Animator>();
    // Staying in A for 30 frames also shows that the bare transition from A to B is ignored; taken
    // as having nothing to wait for, it would have moved to B.
    EXPECT_EQ(animator->CurrentStateName(), "A") << "an unknown default falls back to the first state";
    // A clip that cannot be found reads as an empty name, not as the name the state asked for.
    EXPECT_EQ(animator->CurrentClipName(), "");
    EXPECT_TRUE(LogRecord::Contains("defaultState \"Missing\" is not one of its states"));
    EXPECT_TRUE(LogRecord::Contains("no state \"Nowhere\""));
    EXPECT_TRUE(LogRecord::Contains("has neither conditions nor an exit time"));
    EXPECT_TRUE(LogRecord::Contains("no state \"Ghost\""));
    EXPECT_TRUE(LogRecord::Contains("no clip \"NoSuchClip\""));
}
