/*
 * Plays clips through SimpleAnimation in a world ticked by hand and compares transforms and
 * component fields with values worked out from the keys. Play applies the keys of time 0 at once
 * and the next frame still shows time 0, so the frame counts here run one higher than the time
 * they cover. Clips come from code through Slide and Make, from scene JSON, or from files in the
 * animations folder. Log echo is switched off around calls meant to complain, while LogRecord
 * still collects the messages for the checks.
 */
#include <gtest/gtest.h>

#include "AnimFixture.h"
#include "TestComponents.h"
#include "platform/anim/SimpleAnimation.h"

using namespace kora;
using namespace kora::test;

namespace {
// x runs 5 -> 15 over one second; its first key is not the object's resting place.
AnimationClip Slide() {
    AnimationClip clip;
    clip.name = "Slide";
    AnimationCurve c;
    // With neither path nor component set, the curve drives the transform of the object that
    // carries the animation, which is what X reads.
    c.property = "localPosition";
    AnimationKey a, b;
    a.time = 0;
    a.vector = {5, 0, 0};
    b.time = 1;
    b.vector = {15, 0, 0};
    c.keys = {a, b};
    clip.curves.push_back(c);
    return clip;
}
}  // namespace

class SimpleAnimationTest : public AnimFixture {
protected:
    // Automatic playing is off so that the test picks the moment of Play. Each call makes its own
    // object, so two animations can run side by side in one world.
    SimpleAnimation* Make(AnimationClip::WrapMode wrap) {
        SceneObject* o = world->CreateObject("Thing");
        auto* anim = o->AddComponent<SimpleAnimation>();
        anim->playAutomatically = false;
        anim->wrapMode = wrap;
        anim->clips.push_back(Slide());
        return anim;
    }
    float X(SimpleAnimation* a) { return a->GetTransform().LocalPosition().x; }
};

TEST_F(SimpleAnimationTest, RestartMidPlayStartsFromFirstKey) {
    SimpleAnimation* anim = Make(AnimationClip::WrapMode::Once);
    ASSERT_TRUE(anim->Play("Slide"));
    EXPECT_FLOAT_EQ(X(anim), 5) << "the first keys apply at once";
    // The first of the 31 frames holds time 0 and the other 30 advance 0.5 s, giving x = 5 + 10 *
    // 0.5 = 10.
    Frames(31);
    EXPECT_NEAR(X(anim), 10, 0.01);
    // Playing the clip that is already running must rewind it rather than let it carry on from 10.
    ASSERT_TRUE(anim->Play("Slide"));
    EXPECT_FLOAT_EQ(X(anim), 5);
    Frames(1);
    EXPECT_FLOAT_EQ(X(anim), 5) << "the frame of Play shows the first keys";
    Frames(1);
    EXPECT_NEAR(X(anim), 5 + 10.0 / 60, 1e-3);
    EXPECT_TRUE(anim->IsPlaying("Slide"));
}

TEST_F(SimpleAnimationTest, WrapModesPastTheEnd) {
    struct Case {
        AnimationClip::WrapMode wrap;
        double seconds;
        float x;
        bool playing;
    };
    using W = AnimationClip::WrapMode;
    // The clip lasts 1 s, so Loop at 3.5 s is at 0.5 and x = 10, while PingPong at 1.25 s is on
    // its way back at 0.75 and x = 12.5. Once and ClampForever both hold x = 15 past the end, and
    // differ in that only ClampForever still counts as playing.
    const Case cases[] = {
        {W::Once, 0.5, 10, true},        {W::Once, 1.0, 15, false},        {W::Once, 1.75, 15, false},
        {W::Loop, 1.25, 7.5f, true},     {W::Loop, 3.5, 10, true},         {W::PingPong, 1.25, 12.5f, true},
        {W::PingPong, 2.25, 7.5f, true}, {W::ClampForever, 1.75, 15, true},
    };
    for (const Case& c : cases) {
        SimpleAnimation* anim = Make(c.wrap);
        anim->Play();
        Frames(1);  // the frame of Play
        // The times are multiples of 0.25, which binary floating point holds exactly, so 1.75 s
        // takes seven ticks with no drift. The small margin keeps the loop from running one tick
        // too many.
        for (double t = 0; t < c.seconds - 1e-9; t += 0.25) world->Tick(0.25);
        EXPECT_FLOAT_EQ(X(anim), c.x) << static_cast<int>(c.wrap) << " at " << c.seconds;
        EXPECT_EQ(anim->IsPlaying(), c.playing) << static_cast<int>(c.wrap) << " at " << c.seconds;
        // Each case removes its object and gives the world a frame before the next one, so
        // animations do not pile up across the cases.
        world->Destroy(&anim->Owner());
        Frames(1);
    }
}

TEST_F(SimpleAnimationTest, RealTimeAnimatesWhileGameIsPaused) {
    SimpleAnimation* game = Make(AnimationClip::WrapMode::Once);
    SimpleAnimation* menu = Make(AnimationClip::WrapMode::Once);
    menu->useRealTime = true;
    game->Play();
    menu->Play();
    // Time stops only after both clips have started. The game clip therefore keeps the first-key
    // position that Play applied, while the real-time one covers 30 frames and reaches the middle.
    world->time.timeScale = 0;
    Frames(31);
    EXPECT_FLOAT_EQ(X(game), 5);
    EXPECT_NEAR(X(menu), 10, 0.01);
}

// Clips declared as records in a scene file drive children, colour channels, eased curves and
// single Euler channels; a copy of the object animates its own children.
TEST_F(SimpleAnimationTest, SceneClipDrivesChildFieldsByName) {
    // The clip setting picks Show although Idle is listed first. The fillAmount keys are given in
    // reverse order on purpose, and the last two curves have no path, so they act on Menu itself.
    ASSERT_TRUE(LoadScene(R"({"objects": [{"name": "Menu",
      "components": [{"type": "SimpleAnimation", "clip": "Show", "wrapMode": "once", "clips": [
        {"name": "Idle", "curves": []},
        {"name": "Show", "curves": [
          {"path": "Bar", "component": "ProbeWidget", "property": "color.a",
           "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]},
          {"path": "Bar", "component": "ProbeWidget", "property": "fillAmount", "ease": "easeInOut",
           "keys": [{"time": 0.5, "value": 1}, {"time": 0, "value": 0}]},
          {"path": "Bar", "component": "ProbeWidget", "property": "anchoredPosition.y",
           "keys": [{"time": 0, "value": -100}, {"time": 1, "value": 0}]},
          {"property": "localEulerAngles.y", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 270}]},
          {"property": "localScale", "keys": [{"time": 0, "vector": [0, 0, 0]}, {"time": 1, "vector": [1, 1, 1]}]}
        ]}]}],
      "children": [{"name": "Bar", "components": [{"type": "ProbeWidget", "color": "#ff0000",
                                                   "anchoredPosition": [7, 0, 0]}]}]}]})"));
    SceneObject* menu = world->Find("Menu");
    ASSERT_NE(menu, nullptr);
    auto* bar = menu->FindChild("Bar")->GetComponent<ProbeWidget>();
    auto* anim = menu->GetComponent<SimpleAnimation>();
    EXPECT_EQ(anim->CurrentClipName(), "Show") << "plays automatically";
    // A clip is as long as its latest key: 1 s here, although the alpha and fill curves end at
    // 0.5. A clip without curves has length 0.
    EXPECT_FLOAT_EQ(anim->ClipLength("Show"), 1);
    EXPECT_FLOAT_EQ(anim->ClipLength("Idle"), 0);
    LogRecord::SetEcho(false);
    EXPECT_FLOAT_EQ(anim->ClipLength("Nope"), 0);
    LogRecord::SetEcho(true);

    // Steps of 0.125 s are exact in binary, which is why most of the values below can be compared
    // without a tolerance.
    Frames(1, 0.125);  // the first frame holds time 0
    EXPECT_EQ(bar->color, Color(1, 0, 0, 0)) << "only alpha is keyed";
    Frames(1, 0.125);
    // After the second frame the clip is at 0.125 s, a quarter of the way to the key at 0.5.
    // Smoothstep there gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, and y is -100 + 12.5 = -87.5
    // while x keeps the 7 from the scene.
    EXPECT_FLOAT_EQ(bar->color.a, 0.25f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.15625f) << "smoothstep at a quarter; keys were sorted";
    EXPECT_EQ(bar->anchoredPosition, Vector3(7, -87.5f, 0));
    // Five more frames bring the clip to 0.75 s, and 270 * 0.75 = 202.5. An angle beyond 180 shows
    // that the turn follows the keyed number and not the shorter way round; x and z near 0 rule
    // out an equivalent set of angles.
    Frames(5, 0.125);
    Vector3 e = menu->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(e.y, 202.5, 1e-2);
    EXPECT_NEAR(e.x, 0, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
    // This runs to 1.25 s, past the end, so the clip has stopped and the fields must stay on their
    // last keys.
    Frames(4, 0.125);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_FLOAT_EQ(bar->fillAmount, 1);
    EXPECT_EQ(menu->GetTransform().LocalScale(), Vector3(1, 1, 1));
    EXPECT_NEAR(menu->GetTransform().LocalEulerAngles().y, 270, 1e-2);

    // The original has finished with alpha 1, so an alpha of 0 on the copy can only come from the
    // copy starting its clip again on its own Bar. No frame is needed for that.
    SceneObject* copy = world->Instantiate(*menu);
    auto* copyBar = copy->FindChild("Bar")->GetComponent<ProbeWidget>();
    EXPECT_FLOAT_EQ(copyBar->color.a, 0) << "the copy restarted its own clip";
    EXPECT_FLOAT_EQ(bar->color.a, 1) << "the original is left alone";
}

TEST_F(SimpleAnimationTest, LibraryClipsAreCachedAndBadFilesNamed) {
    Write("animations/Pulse.json", R"({"curves": [{"property": "localScale",
        "keys": [{"time": 0, "vector": [1, 1, 1]}, {"time": 0.4, "vector": [2, 2, 2]}]}]})");
    Write("animations/Broken.json", R"({"curves": [{"property": "localScale", "keys": [{"time": "soon"}]}]})");
    Write("animations/NotJson.json", "{\"curves\": [");
    SceneObject* o = world->CreateObject("Trophy");
    auto* anim = o->AddComponent<SimpleAnimation>();
    anim->clipAssets = {"Pulse"};
    anim->wrapMode = AnimationClip::WrapMode::Loop;
    // Asking for the length already reads the file, and 0.4 is the time of its last key.
    EXPECT_FLOAT_EQ(anim->ClipLength(""), 0.4f);
    std::filesystem::remove(dir / "animations/Pulse.json");  // read once, kept
    ASSERT_TRUE(anim->Play());
    Frames(1);
    // A step of 0.2 s is half of the 0.4 s clip, so the scale is halfway between 1 and 2.
    Frames(1, 0.2);
    EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 1.5f);

    LogRecord::SetEcho(false);
    // Three kinds of failure follow: a key with a wrong value, reported with its place in the
    // JSON, a file that does not parse, and a name that is really a path and is refused as such.
    EXPECT_FALSE(anim->Play("Broken"));
    EXPECT_TRUE(LogRecord::Contains("Broken.json: /curves/0/keys/0/time: expected a number, found \"soon\""));
    EXPECT_FALSE(anim->Play("NotJson"));
    EXPECT_TRUE(LogRecord::Contains("NotJson.json: is not valid JSON"));
    EXPECT_FALSE(anim->Play("../scenes/Test"));
    EXPECT_TRUE(LogRecord::Contains("is not a clip name"));
    // Emptying the log first makes the next check meaningful: the second attempt must fail again
    // without repeating the report.
    LogRecord::Clear();
    EXPECT_FALSE(anim->Play("Broken"));
    LogRecord::SetEcho(true);
    EXPECT_FALSE(LogRecord::Contains("Broken")) << "reported once";
    EXPECT_TRUE(anim->IsPlaying("Pulse")) << "a failed Play leaves the current clip running";
}

TEST_F(SimpleAnimationTest, CurvesThatCannotBindAreReportedAndSkipped) {
    SceneObject* o = world->CreateObject("Panel");
    // Child does have a ProbeWidget, so the last three bad curves get as far as the field lookup
    // and fail there.
    world->CreateObject("Child", o)->AddComponent<ProbeWidget>();
    auto* anim = o->AddComponent<SimpleAnimation>();
    anim->playAutomatically = false;
    AnimationClip clip = Slide();
    auto bad = [](std::string path, std::string component, std::string property) {
        AnimationCurve c;
        c.path = path;
        c.component = component;
        c.property = property;
        // One default key keeps the curve from being empty, so the target is what makes it fail.
        AnimationKey k;
        c.keys = {k};
        return c;
    };
    clip.curves.push_back(bad("Nobody", "ProbeWidget", "fillAmount"));
    clip.curves.push_back(bad("Child", "ProbeSlider", "value"));
    clip.curves.push_back(bad("Child", "ProbeWidget", "numbers"));
    clip.curves.push_back(bad("Child", "ProbeWidget", "fillAmount.q"));
    clip.curves.push_back(bad("Child", "ProbeWidget", "text"));
    anim->clips = {clip};
    LogRecord::SetEcho(false);
    // Play succeeds although five of the six curves have no usable target, because each failure is
    // reported and only that curve is dropped.
    ASSERT_TRUE(anim->Play("Slide"));
    LogRecord::SetEcho(true);
    EXPECT_TRUE(LogRecord::Contains("no child \"Nobody\""));
    EXPECT_TRUE(LogRecord::Contains("Panel/Child has no ProbeSlider component"));
    EXPECT_TRUE(LogRecord::Contains("\"numbers\" is not a number"));
    EXPECT_TRUE(LogRecord::Contains("has no field \"fillAmount.q\""));
    EXPECT_TRUE(LogRecord::Contains("\"text\" is not a number"));
    Frames(31);
    EXPECT_NEAR(X(anim), 10, 0.01) << "the good curve still plays";
}

// Every clip shipped in the game's content folder reads cleanly.
TEST(ShippedAnimations, EveryClipFileLoads) {
    // KORA_SOURCE_DIR has to be a string literal, since it is joined to the path by literal
    // concatenation.
    const std::string content = KORA_SOURCE_DIR "/content";
    // An empty list passes, as the checks run once per clip found.
    for (const std::string& name : AnimationLibrary::List(content)) {
        std::string error;
        auto clip = AnimationLibrary::Load(content + "/animations/" + name + ".json", &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->name, name);
        // A clip with no keys, or with all of them at time 0, would have nothing to play and fails
        // here.
        EXPECT_GT(clip->Length(), 0) << name;
    }
}
