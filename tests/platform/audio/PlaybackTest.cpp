// Playback on the silent device: one-shots that remove themselves, pitch and duration, looping,
// pause, and sources set up from a scene file.

#include <cmath>
#include <fstream>

#include "tests/platform/audio/AudioFixture.h"

namespace kora::test {
namespace {

// Runs sources frame by frame and checks their clocks against the frame count, which works without
// sound because a clip lasts its length on the silent device too. A clip ends when the source's
// clock, scaled by pitch, reaches its length; a looping source wraps instead. What happens next
// depends on removeObjectWhenDone: finishing, stopping or failing to play removes the object,
// while pausing or deactivating it does not.
class PlaybackTest : public AudioFixture {};

TEST_F(PlaybackTest, OneShotOnACarRemovesItsObjectWhenTheClipEnds) {
    SceneObject* car = world->CreateObject("Car");
    AudioSource* shot = AudioSource::PlayOneShotOn(*car, "Coin", 0.8f);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(car->ChildCount(), 1u);
    EXPECT_EQ(shot->Owner().Parent(), car);
    EXPECT_TRUE(shot->IsPlaying());
    EXPECT_FLOAT_EQ(shot->spatialBlend, 1.0f);

    const double length = AudioClips::Get("Coin")->LengthSeconds();
    // Rounded up, since a clip that ends partway through a frame is seen to end at the next one.
    const int expected = static_cast<int>(std::ceil(length / kFrame));
    // The limit of ten times the expected length ends the wait if the one-shot never goes away.
    int frames = FramesUntil([&] { return car->ChildCount() == 0; }, 10 * expected);
    EXPECT_NEAR(frames, expected, 1) << "the one-shot should last its clip, " << length << " s";
    EXPECT_EQ(world->Find("Car"), car) << "only the one-shot's own object goes";
}

TEST_F(PlaybackTest, PitchChangesHowLongAClipPlays) {
    const AudioClip* clip = TestClip("HalfSecond", 0.5);
    struct Case {
        float pitch;
        int frames;  // 0.5 s / pitch at 60 frames a second
    };
    // The last case is 0.5 / 4 = 0.125 s, or 7.5 frames, rounded up to 8.
    for (Case c : {Case{1.0f, 30}, Case{2.0f, 15}, Case{0.5f, 60}, Case{4.0f, 8}}) {
        SceneObject* car = world->CreateObject("Car");
        AudioSource* shot = AudioSource::PlayOneShotOn(*car, clip->name);
        ASSERT_NE(shot, nullptr);
        // Set before any frame has run, so the whole clip plays at this pitch.
        shot->pitch = c.pitch;
        int frames = FramesUntil([&] { return car->ChildCount() == 0; }, 200);
        EXPECT_NEAR(frames, c.frames, 1) << "pitch " << c.pitch;
        world->Destroy(car);
        Frames(1);
    }
}

TEST_F(PlaybackTest, OneShotOverAPlayingClipLeavesTheClipAlone) {
    AudioSource* hum = LoopingSource("Car", TestClip("Loop2s", 2.0));
    const AudioClip* blip = TestClip("Blip", 0.25);
    Frames(6);
    double before = hum->PlaybackSeconds();
    hum->PlayOneShot(blip, 0.5f);
    hum->PlayOneShot(blip, 0.5f);  // overlapping copies are independent
    EXPECT_EQ(hum->OneShots().size(), 2u);
    // Ten frames are 0.17 s, inside the blip's 0.25 s; the ten after them reach 0.33 s, when both
    // copies must be gone.
    Frames(10);
    EXPECT_NEAR(hum->PlaybackSeconds(), before + 10 * kFrame, 1e-4) << "the clip's clock is not reset";
    Frames(10);
    EXPECT_TRUE(hum->OneShots().empty());
    EXPECT_TRUE(hum->IsPlaying());
    EXPECT_EQ(hum->Clip()->name, "Loop2s");
}

TEST_F(PlaybackTest, LoopingKeepsPlayingAndWrapsItsPosition) {
    AudioSource* loop = LoopingSource("Siren", TestClip("Loop05", 0.5));
    for (int i = 0; i < 200; ++i) {  // more than six times round
        Frames(1);
        ASSERT_TRUE(loop->IsPlaying()) << "frame " << i;
        ASSERT_GE(loop->PlaybackSeconds(), 0.0);
        // Strictly less: a position that reaches the length has to wrap to the start.
        ASSERT_LT(loop->PlaybackSeconds(), 0.5);
    }
    // 200 frames are 3.333 s, which is six rounds of 0.5 s and 0.333 s into the seventh.
    EXPECT_NEAR(loop->PlaybackSeconds(), std::fmod(200 * kFrame, 0.5), 1e-3);

    loop->loop = false;  // turning the loop off lets the clip run out
    int frames = FramesUntil([&] { return !loop->IsPlaying(); }, 100);
    EXPECT_GT(frames, 0);
    // One full pass is 30 frames, plus one for rounding. About ten are really left here, because
    // the clip runs on from its present position.
    EXPECT_LE(frames, 31);
    EXPECT_NE(world->Find("Siren"), nullptr) << "a source without removeObjectWhenDone stays";
}

TEST_F(PlaybackTest, PauseHoldsThePositionAndStopEndsASelfRemovingSource) {
    AudioSource* s = LoopingSource("Radio", TestClip("Loop1s", 1.0));
    Frames(12);
    s->Pause();
    double held = s->PlaybackSeconds();
    Frames(30);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->IsPaused());
    EXPECT_DOUBLE_EQ(s->PlaybackSeconds(), held);
    s->UnPause();
    Frames(6);
    EXPECT_NEAR(s->PlaybackSeconds(), held + 6 * kFrame, 1e-4);

    // Set while the source already plays: the flag is read when the source ends, and Stop counts
    // as an end.
    s->removeObjectWhenDone = true;
    s->Stop();
    Frames(1);
    EXPECT_EQ(world->Find("Radio"), nullptr);
}

TEST_F(PlaybackTest, UnknownClipPlaysNothingLogsAndLeavesNoObjectBehind) {
    SceneObject* car = world->CreateObject("Car");
    const std::string honk = Fresh("NoSuchHonk");
    // Null is the caller's sign of failure, and the child object made for the sound must not stay
    // on the car.
    EXPECT_EQ(AudioSource::PlayOneShotOn(*car, honk), nullptr);
    EXPECT_EQ(car->ChildCount(), 0u);
    EXPECT_TRUE(LogRecord::Contains(honk));

    // A self-removing source whose clip cannot play still goes away instead of lingering.
    SceneObject* o = world->CreateObject("Orphan");
    auto* s = o->AddComponent<AudioSource>();
    s->clip = "NoSuchBeep";
    s->removeObjectWhenDone = true;
    Frames(2);
    EXPECT_EQ(world->Find("Orphan"), nullptr);
}

TEST_F(PlaybackTest, DisablingStopsWithoutRemovingAndReenablingReplays) {
    SceneObject* o = world->CreateObject("Jingle");
    // The handle tells whether the object still exists, which a raw pointer could not do after a
    // removal.
    Handle<SceneObject> kept(o);
    auto* s = o->AddComponent<AudioSource>();
    s->SetClip(TestClip("Loop1sB", 1.0));
    // A loop never runs out by itself, so nothing but the deactivation can stop it here.
    s->loop = true;
    s->removeObjectWhenDone = true;
    Frames(3);
    ASSERT_TRUE(s->IsPlaying()) << "playOnAwake starts it";
    o->SetActive(false);
    Frames(3);
    EXPECT_FALSE(s->IsPlaying());
    ASSERT_TRUE(kept) << "switched off is not finished: the object stays";
    o->SetActive(true);
    Frames(1);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(PlaybackTest, SceneFileSetsEveryField) {
    std::ofstream(dir / "scenes" / "Street.json") << R"({ "objects": [ { "name": "Hydrant", "components": [
        { "type": "AudioSource", "clip": "Siren", "volume": 0.4, "pitch": 1.5, "loop": true,
          "playOnAwake": true, "spatialBlend": 1, "minDistance": 2, "maxDistance": 30,
          "rolloff": "linear", "priority": 10, "ignoreListenerPause": true, "mute": false,
          "removeObjectWhenDone": false } ] } ] })";
    std::string error;
    ASSERT_TRUE(world->LoadSceneFile((dir / "scenes" / "Street.json").string(), &error)) << error;
    auto* s = world->FindComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip, "Siren");
    EXPECT_FLOAT_EQ(s->volume, 0.4f);
    EXPECT_FLOAT_EQ(s->pitch, 1.5f);
    EXPECT_TRUE(s->loop);
    EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(s->minDistance, 2.0f);
    EXPECT_FLOAT_EQ(s->maxDistance, 30.0f);
    EXPECT_EQ(s->rolloff, AudioSource::Rolloff::Linear);
    EXPECT_EQ(s->priority, 10);
    EXPECT_TRUE(s->ignoreListenerPause);
    // The first frame starts the clip and the second moves its clock, so the position is one frame
    // at pitch 1.5, 0.025 s, and not two.
    Frames(2);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->PlaybackSeconds(), 1.5 * kFrame, 1e-4) << "pitch 1.5 runs the clock 1.5 times as fast";
}

TEST_F(PlaybackTest, OddFieldValuesAreKeptSafe) {
    AudioSource* s = LoopingSource("Odd", TestClip("Loop1sC", 1.0));
    // The fields are public and written directly, so odd values have to be handled where they are
    // read, not when they are set.
    s->pitch = std::nanf("");
    s->volume = -3;
    s->spatialBlend = std::nanf("");
    s->minDistance = 40;
    s->maxDistance = 5;  // inverted range
    Frames(3);
    EXPECT_TRUE(std::isfinite(s->PlaybackSeconds()));
    EXPECT_NEAR(s->PlaybackSeconds(), 3 * kFrame, 1e-4) << "NaN pitch plays at 1";
    EXPECT_EQ(s->Audibility({}), 0.0f) << "negative volume is silence";
    s->pitch = 0;  // a stopped clock would never end a one-shot; the floor keeps it moving
    EXPECT_GT(s->EffectivePitch(), 0.0f);
}

}  // namespace
}  // namespace kora::test
