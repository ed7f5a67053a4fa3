/*
 * Runs tweens on the probe components in a hand-ticked world and checks their values on the way,
 * at the end and after being replaced, killed or cut off. The fixture's runner advances active
 * tweens with the world; one test removes it to see them finish immediately. Frame counts are
 * chosen against a step of 1/60 s, so 60 frames cover one second. End values are mostly compared
 * exactly, because a tween must land on its target and not merely close to it.
 */
#include <gtest/gtest.h>

#include "AnimFixture.h"
#include "TestComponents.h"

using namespace kora;
using namespace kora::test;

// Adds nothing to the fixture and only gives these tests their own suite name.
class TweenTest : public AnimFixture {};

TEST_F(TweenTest, TextTweenEndsOnExactTargetWithRichTextAndDigits) {
    auto* label = world->CreateObject("Label")->AddComponent<ProbeWidget>();
    label->text = "<b>Score</b> 0";
    const std::string target = "<b>Score</b> <color=#33ff66>12,450</color> pts";
    int completions = 0;
    std::string textAtCompletion;
    Tweens::Text(*label, target, 0.5f, true, true).OnComplete([&] {
        ++completions;
        textAtCompletion = label->text;
    });
    bool sawInBetween = false;
    // Forty frames cover 0.67 s, enough for the 0.5 s tween to finish and for a second completion
    // to show up if there were one.
    for (int i = 0; i < 40; ++i) {
        world->Tick(1.0 / 60);
        if (completions == 0) {
            // While running only the digits move: same length, tags whole.
            EXPECT_EQ(label->text.size(), target.size()) << label->text;
            // The opening "<b>Score</b>" is exactly 12 characters long and has no digits, so it
            // must not change.
            EXPECT_EQ(label->text.substr(0, 12), "<b>Score</b>") << label->text;
            EXPECT_NE(label->text.find("<color=#33ff66>"), std::string::npos) << label->text;
            sawInBetween = sawInBetween || label->text != target;
        }
    }
    EXPECT_TRUE(sawInBetween);
    EXPECT_EQ(label->text, target);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(textAtCompletion, target) << "the final text is in place before the callback";
}

TEST_F(TweenTest, SliderTweenSnapsToWholeNumbersAndLandsOnTarget) {
    auto* slider = world->CreateObject("Bar")->AddComponent<ProbeSlider>();
    slider->maxValue = 20;
    slider->value = 2;
    // The last argument asks for snapping here, as the slider's own wholeNumbers is still false.
    Tweens::Slider(*slider, 13, 1.0f, true);
    float last = slider->value;
    for (int i = 0; i < 70; ++i) {
        world->Tick(1.0 / 60);
        EXPECT_EQ(slider->value, std::round(slider->value)) << "frame " << i;
        EXPECT_GE(slider->value, last) << "moves one way";
        last = slider->value;
    }
    EXPECT_EQ(slider->value, 13);

    // Clamped into the slider's range, and the slider's own wholeNumbers snaps too.
    slider->wholeNumbers = true;
    // The target is cut to maxValue, so the result is 20 and not the 99 that rounding alone would
    // give.
    Tweens::Slider(*slider, 99.4f, 0.2f);
    Frames(20);
    EXPECT_EQ(slider->value, 20);

    // Without snapping, a fractional target is reached exactly.
    slider->wholeNumbers = false;
    slider->value = 0.1f;
    Tweens::Slider(*slider, 0.7f, 0.3f);
    // Ten frames are about 0.17 s of 0.3, so the value must lie strictly between the ends.
    Frames(10);
    EXPECT_GT(slider->value, 0.1f);
    EXPECT_LT(slider->value, 0.7f);
    Frames(20);
    // Exact equality means the end value is the target itself, since adding a scaled difference to
    // 0.1 could be off in the last bit.
    EXPECT_EQ(slider->value, 0.7f);
}

TEST_F(TweenTest, RealTimeTweensRunAtTimeScaleZeroAndGameTimeOnesWait) {
    auto* slider = world->CreateObject("Bar")->AddComponent<ProbeSlider>();
    auto* widget = world->CreateObject("Fill")->AddComponent<ProbeWidget>();
    world->time.timeScale = 0;
    Tweens::Slider(*slider, 1, 0.5f);                               // real time by default
    Tweens::Field(*widget, "fillAmount", 1.0f, 0.5f);               // game time by default
    float freeValue = 0;
    Tweens::Float([&](float v) { freeValue = v; }, 0, 1, 0.5f).SetRealTime();
    // One second passes, twice the length of each tween, so only the frozen one can be unfinished.
    Frames(60);
    EXPECT_EQ(slider->value, 1);
    EXPECT_EQ(freeValue, 1);
    EXPECT_EQ(widget->fillAmount, 0) << "game time is frozen";
    // The waiting tween was held and not dropped: it completes once game time runs again.
    world->time.timeScale = 1;
    Frames(60);
    EXPECT_EQ(widget->fillAmount, 1);
}

TEST_F(TweenTest, NewTweenOnSameFieldReplacesOldAndKillSkipsCallbacks) {
    auto* widget = world->CreateObject("W")->AddComponent<ProbeWidget>();
    int firstDone = 0, secondDone = 0;
    Tween first = Tweens::Field(*widget, "fillAmount", 1.0f, 1.0f).OnComplete([&] { ++firstDone; });
    Frames(30);
    float halfway = widget->fillAmount;
    // The bound is well below one half to leave room for the easing curve.
    EXPECT_GT(halfway, 0.3f);
    Tween second = Tweens::Field(*widget, "fillAmount", 0.0f, 1.0f).OnComplete([&] { ++secondDone; });
    // Replacing takes effect during the call, before any frame, and does not count as completing
    // the first tween.
    EXPECT_FALSE(first.IsActive());
    Frames(1);
    EXPECT_LE(widget->fillAmount, halfway) << "the new tween starts where the old one stopped";
    Tweens::Kill(*widget);
    EXPECT_FALSE(second.IsActive());
    float killedAt = widget->fillAmount;
    // Ninety frames outlast the killed tween, so a late write or callback would be noticed.
    Frames(90);
    EXPECT_EQ(widget->fillAmount, killedAt);
    EXPECT_EQ(firstDone + secondDone, 0);

    // Killing with completion jumps to the end and calls back.
    Tweens::Field(*widget, "color", Color(0, 0, 0, 0), 1.0f).OnComplete([&] { ++secondDone; });
    // With completion requested, the end value and the callback both arrive inside this call, with
    // no frame in between.
    Tweens::Kill(*widget, true);
    EXPECT_EQ(widget->color, Color(0, 0, 0, 0));
    EXPECT_EQ(secondDone, 1);
}

TEST_F(TweenTest, TweenOfDestroyedComponentEndsQuietly) {
    SceneObject* o = world->CreateObject("W");
    auto* widget = o->AddComponent<ProbeWidget>();
    int done = 0;
    Tween t = Tweens::Text(*widget, "Go 123", 1.0f).OnComplete([&] { ++done; });
    Frames(5);
    world->Destroy(o);
    Frames(120);
    // Neither active nor completed: a tween whose target is gone has ended without reaching its
    // goal, so its callback must not run.
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsCompleted());
    EXPECT_EQ(done, 0);
    EXPECT_EQ(runner->ActiveCount(), 0u);

    // A free tween linked to a component stops with it too.
    auto* owner = world->CreateObject("Owner")->AddComponent<ProbeWidget>();
    float v = 0;
    // A free tween only knows its setter function, so LinkTo is what ties its life to a component.
    Tween linked = Tweens::Float([&](float x) { v = x; }, 0, 1, 1.0f).LinkTo(*owner);
    Frames(5);
    world->Destroy(&owner->Owner());
    // One frame lets the tween notice that its owner is gone; the value is recorded after that and
    // must stay put.
    Frames(1);
    float stopped = v;
    Frames(100);
    EXPECT_EQ(v, stopped);
    EXPECT_FALSE(linked.IsActive());
}

TEST_F(TweenTest, DelayEaseAndCallbacksStartingTweens) {
    // Starting at -1, outside the tweened range, makes even a write of the start value 0 visible
    // during the delay.
    float v = -1;
    std::vector<float> seen;
    Tweens::Float([&](float x) { v = x; }, 0, 10, 0.5f, Ease::Kind::OutBack)
        .SetDelay(0.25f)
        .OnComplete([&] {
            // A callback may start the next tween.
            Tweens::Float([&](float x) { seen.push_back(x); }, 10, 20, 0.1f);
        });
    // Ten frames are 0.17 s, still inside the 0.25 s delay.
    Frames(10);
    EXPECT_EQ(v, -1) << "nothing is written during the delay";
    float peak = 0;
    // Together with the ten before, these frames reach 0.83 s, past delay plus duration at 0.75 s.
    for (int i = 0; i < 40; ++i) {
        world->Tick(1.0 / 60);
        peak = std::max(peak, v);
    }
    EXPECT_GT(peak, 10) << "OutBack overshoots";
    EXPECT_EQ(v, 10);
    Frames(20);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 20);
}

TEST_F(TweenTest, WithoutRunnerTweensJumpToTheirEnd) {
    // Without the runner nothing can advance a tween over time, so it has to finish within the
    // call that creates it.
    runner.reset();
    LogRecord::SetEcho(false);
    auto* slider = world->CreateObject("Bar")->AddComponent<ProbeSlider>();
    int done = 0;
    // The tween is already complete when OnComplete is chained on, so the callback has to run from
    // OnComplete itself.
    Tween t = Tweens::Slider(*slider, 0.5f, 1.0f).OnComplete([&] { ++done; });
    LogRecord::SetEcho(true);
    EXPECT_EQ(slider->value, 0.5f);
    EXPECT_TRUE(t.IsCompleted() || !t.IsActive());
    EXPECT_EQ(done, 1) << "a callback set on an already completed tween still runs";
    EXPECT_TRUE(LogRecord::Contains("Tweens::Install"));

    // A field the component does not declare is reported, not crashed on.
    auto* widget = world->CreateObject("W")->AddComponent<ProbeWidget>();
    LogRecord::SetEcho(false);
    EXPECT_FALSE(Tweens::Slider(*widget, 1, 1).IsActive());
    LogRecord::SetEcho(true);
    EXPECT_TRUE(LogRecord::Contains("has no number field \"value\""));
}
