// Who gets the device's voices, and what the device is told: loudness, pitch, direction, offsets.

#include <cmath>
#include <map>

#include "platform/audio/VoiceAllocator.h"
#include "tests/platform/audio/AudioFixture.h"

namespace kora::test {
namespace {

// Remembers what the system asked of each voice.
class RecordingDevice final : public AudioDevice {
public:
    // Holds the last request for one voice. Start overwrites all but the counter, Update replaces
    // the settings, and Stop clears just the playing flag, so the final settings can still be read
    // afterwards.
    struct Voice {
        const AudioClip* clip = nullptr;
        // Where in the clip the last Start began, in seconds; it does not move on as the sound
        // plays.
        double offset = 0;
        VoiceSettings settings;
        bool playing = false;
        // Counts up across restarts, which is how a test tells a restarted voice from one that was
        // merely updated.
        int starts = 0;
    };
    // The map belongs to the test: the device is handed over to the audio system, and the test
    // goes on reading the map.
    explicit RecordingDevice(std::map<int, Voice>& voices, int count = 8) : voices_(voices), count_(count) {}
    // Silent, yet the tests rely on Start, Update and Stop still arriving: voices are handed out
    // whether or not anything can be heard.
    bool IsSilent() const override { return true; }
    int VoiceCount() const override { return count_; }
    void Start(int v, const AudioClip& clip, double offset, const VoiceSettings& s) override {
        // The entry is created on first use. A std::map never moves its elements, so a pointer
        // from VoiceOf stays good over later frames and shows the newest values.
        Voice& voice = voices_[v];
        voice.clip = &clip;
        voice.offset = offset;
        voice.settings = s;
        voice.playing = true;
        ++voice.starts;
    }
    void Update(int v, const VoiceSettings& s) override { voices_[v].settings = s; }
    void Stop(int v) override { voices_[v].playing = false; }

private:
    std::map<int, Voice>& voices_;
    int count_;
};

class VoicesTest : public AudioFixture {
protected:
    void UseRecordingDevice(int count) {
        // The old system is taken down before another is installed on the same world.
        audio.reset();
        audio = AudioSystem::Install(*world, std::make_unique<RecordingDevice>(voiceLog, count));
    }
    // Finds a voice by the address of its clip and gives null when none plays it. Two sources
    // sharing a clip cannot be told apart this way, so tests that use it give each source a clip
    // of its own.
    const RecordingDevice::Voice* VoiceOf(const AudioClip* clip) const {
        for (auto& [index, v] : voiceLog)
            if (v.playing && v.clip == clip) return &v;
        return nullptr;
    }
    AudioSource* SourceAt(const std::string& name, const AudioClip* clip, Vector3 position) {
        AudioSource* s = LoopingSource(name, clip);
        // Fully 3D, so distance and direction count; sources made by LoopingSource alone are used
        // here as 2D sounds.
        s->spatialBlend = 1;
        s->GetTransform().SetPosition(position);
        return s;
    }
    std::map<int, RecordingDevice::Voice> voiceLog;
};

TEST(DistanceGain, FallsFromOneAtMinimumToZeroAtMaximum) {
    using R = AudioSource::Rolloff;
    struct Case {
        R rolloff;
        float distance, gain;
    };
    // The range is 2 m to 20 m throughout. Linear at 11 m is (20 - 11) / 18 = 0.5; nearer than 2 m
    // the gain stays 1, and beyond 20 m it stays 0.
    const Case cases[] = {
        {R::Linear, 0, 1},    {R::Linear, 2, 1},     {R::Linear, 11, 0.5f}, {R::Linear, 20, 0}, {R::Linear, 500, 0},
        {R::Inverse, 0.5f, 1}, {R::Inverse, 2, 1},   {R::Inverse, 20, 0},   {R::Inverse, 90, 0},
        // 2/d shifted so it meets 0 at 20 m: (2/4 - 0.1) / 0.9
        {R::Inverse, 4, 0.4f / 0.9f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AudioSource::DistanceGain(c.rolloff, c.distance, 2, 20), c.gain, 1e-5)
            << (c.rolloff == R::Linear ? "linear" : "inverse") << " at " << c.distance << " m";
    for (R r : {R::Linear, R::Inverse}) {
        // Above any possible gain, so the first comparison holds.
        float previous = 2;
        // Runs on past the 20 m maximum, where the gain must not rise again.
        for (float d = 0; d < 25; d += 0.25f) {
            float g = AudioSource::DistanceGain(r, d, 2, 20);
            EXPECT_LE(g, previous) << "never louder further away, at " << d;
            previous = g;
        }
    }
}

TEST(VoiceAllocatorTest, KeepsAVoiceAgainstANearEqualRivalButYieldsToAClearlyLouderOne) {
    VoiceAllocator voices(1);
    // Each request is an id, a priority and a loudness. With one voice and equal priorities the
    // louder id 1 wins.
    auto plan = voices.Assign({{1, 128, 0.5f}, {2, 128, 0.45f}});
    ASSERT_EQ(plan.started.size(), 1u);
    EXPECT_TRUE(voices.HasVoice(1));
    // The rival now leads by 0.05, the same gap that won the voice at first, but the holder keeps
    // it. The next call's lead of 0.35 is enough to take it.
    plan = voices.Assign({{1, 128, 0.45f}, {2, 128, 0.5f}});
    EXPECT_TRUE(voices.HasVoice(1)) << "no swapping back and forth over a small change";
    EXPECT_TRUE(plan.started.empty());
    plan = voices.Assign({{1, 128, 0.45f}, {2, 128, 0.8f}});
    EXPECT_TRUE(voices.HasVoice(2));
    EXPECT_EQ(plan.stopped.size(), 1u);
    // A lower number is more important: id 3 at priority 0 wins with loudness 0.01 against 0.9 at
    // priority 200, so the holder's advantage does not help across priorities.
    plan = voices.Assign({{2, 200, 0.9f}, {3, 0, 0.01f}});
    EXPECT_TRUE(voices.HasVoice(3)) << "priority comes before loudness";
    // Id 3 is no longer listed and loses its voice; id 4 has the best priority but no loudness,
    // and gets none.
    plan = voices.Assign({{4, 0, 0.0f}});
    EXPECT_EQ(voices.InUse(), 0) << "silence needs no voice";
}

TEST_F(VoicesTest, WithMoreSoundsThanVoicesTheImportantAndNearOnesSound) {
    UseRecordingDevice(8);
    const AudioClip* clip = TestClip("VoiceLoop", 1.0);
    std::vector<AudioSource*> near, far;
    // The near ones stand at 2 to 7 m and the far ones at 30 to 39 m. Six near sources and the
    // vital one take seven of the eight voices, which leaves one for the far source at 30 m.
    for (int i = 0; i < 6; ++i) near.push_back(SourceAt("Near", clip, {0, 0, 2.0f + i}));
    for (int i = 0; i < 10; ++i) far.push_back(SourceAt("Far", clip, {0, 0, 30.0f + i}));
    AudioSource* vital = SourceAt("Vital", clip, {0, 0, 45});
    vital->priority = 0;
    // The nearest of all at 1 m: without the mute it would take a voice from the others.
    AudioSource* muted = SourceAt("Muted", clip, {0, 0, 1});
    muted->mute = true;
    AudioSource* outOfRange = SourceAt("Beyond", clip, {0, 0, 80});
    Frames(2);
    EXPECT_EQ(audio->VoicesInUse(), 8);
    EXPECT_TRUE(audio->HasVoice(*vital)) << "priority 0 beats loudness";
    for (AudioSource* s : near) EXPECT_TRUE(audio->HasVoice(*s));
    EXPECT_FALSE(audio->HasVoice(*muted));
    EXPECT_FALSE(audio->HasVoice(*outOfRange));
    int farVoices = 0;
    for (AudioSource* s : far) farVoices += audio->HasVoice(*s);
    EXPECT_EQ(farVoices, 1) << "the last voice goes to the nearest of the far ones";
    EXPECT_TRUE(audio->HasVoice(*far[0]));
    EXPECT_TRUE(outOfRange->IsPlaying()) << "without a voice it still runs its clock";
    EXPECT_NEAR(outOfRange->PlaybackSeconds(), 2 * kFrame, 1e-4);
}

TEST_F(VoicesTest, DeviceHearsLoudnessPitchAndDirectionFromTheListener) {
    UseRecordingDevice(8);
    SceneObject* camera = world->Find("Camera");
    camera->GetTransform().SetEulerAngles({0, 90, 0});  // looking along +X
    const AudioClip* ahead = TestClip("DirAhead", 1.0);
    const AudioClip* left = TestClip("DirLeft", 1.0);
    const AudioClip* flat = TestClip("DirFlat", 1.0);
    SourceAt("Ahead", ahead, {10, 0, 0})->pitch = 1.5f;
    SourceAt("Left", left, {0, 0, 10});
    AudioSource* music = LoopingSource("Music", flat);
    music->volume = 0.6f;
    Listener::SetVolume(0.5f);
    Frames(1);

    const auto* a = VoiceOf(ahead);
    const auto* l = VoiceOf(left);
    const auto* m = VoiceOf(flat);
    ASSERT_TRUE(a && l && m);
    EXPECT_NEAR(a->settings.direction.z, 1, 1e-4) << "+X is straight ahead once the camera turns right";
    EXPECT_NEAR(l->settings.direction.x, -1, 1e-4) << "+Z is then on the left";
    EXPECT_FLOAT_EQ(a->settings.pitch, 1.5f);
    EXPECT_TRUE(a->settings.loop);
    EXPECT_NEAR(m->settings.direction.Magnitude(), 0, 1e-6) << "2D sound is centred";
    // 0.6 * 0.5 = 0.3, with no distance part for a 2D sound.
    EXPECT_NEAR(m->settings.gain, 0.3f, 1e-5) << "source volume times listener volume";
    // The inverse curve from 1 m to 50 m gives (1/10 - 1/50) / (1 - 1/50), about 0.082 at 10 m,
    // and the listener volume halves it to about 0.041.
    EXPECT_NEAR(a->settings.gain, 0.5f * AudioSource::DistanceGain(AudioSource::Rolloff::Inverse, 10, 1, 50), 1e-5);
}

TEST_F(VoicesTest, AListenerHearingFromACarTakesItsPlaceAndTheCameraLevelFacing) {
    UseRecordingDevice(8);
    SceneObject* camera = world->Find("Camera");
    camera->GetTransform().SetPosition({0, 4, -10});
    camera->GetTransform().SetEulerAngles({25, 90, 0});  // behind and above, looking down along +X
    SceneObject* car = world->CreateObject("Car");
    car->GetTransform().SetPosition({0, 0, 20});
    // From here on distances are measured from the car, while the facing still comes from the
    // camera.
    camera->GetComponent<AudioListener>()->hearFrom = &car->GetTransform();

    const AudioClip* onCar = TestClip("HearOnCar", 1.0);
    const AudioClip* ahead = TestClip("HearAhead", 1.0);
    AudioSource* pickup = SourceAt("Pickup", onCar, {0, 0, 20});
    pickup->maxDistance = 10;  // out of reach from the camera, 30 m away
    SourceAt("Ahead", ahead, {10, 0, 20});
    Frames(1);

    const auto* p = VoiceOf(onCar);
    const auto* a = VoiceOf(ahead);
    ASSERT_TRUE(p && a);
    EXPECT_FLOAT_EQ(p->settings.gain, 1) << "a sound on the car plays at its own volume";
    EXPECT_NEAR(a->settings.direction.z, 1, 1e-4) << "ahead is the camera's way, without its pitch";
    // The source is level with the car, so a direction that kept the camera's 25 degrees of
    // downward pitch would have a y part.
    EXPECT_NEAR(a->settings.direction.y, 0, 1e-4);

    world->Destroy(car);
    Frames(2);
    // The pickup itself still exists and loops; heard from the camera it is beyond its 10 m range,
    // so it loses its voice.
    EXPECT_EQ(VoiceOf(onCar), nullptr) << "without its car the listener hears from the camera again";
}

TEST_F(VoicesTest, EachBusLevelScalesItsSourcesOnly) {
    UseRecordingDevice(8);
    const AudioClip* music = TestClip("BusMusic", 1.0);
    const AudioClip* coin = TestClip("BusCoin", 1.0);
    LoopingSource("Music", music)->bus = AudioBus::Music;
    LoopingSource("Coin", coin)->bus = AudioBus::Feedback;
    AudioMix::SetLevel(AudioBus::Music, 0.25f);
    AudioMix::SetLevel(AudioBus::Engine, std::nanf(""));  // ignored
    Frames(1);
    EXPECT_FLOAT_EQ(VoiceOf(music)->settings.gain, 0.25f);
    EXPECT_FLOAT_EQ(VoiceOf(coin)->settings.gain, 1);
    // The NaN set above left the level at 1 instead of spreading into the gain of the bus's
    // sources.
    EXPECT_FLOAT_EQ(AudioMix::Level(AudioBus::Engine), 1);
    // A level of zero makes the gain zero, and the allocator gives no voice to silence.
    AudioMix::SetLevel(AudioBus::Music, 0);
    Frames(1);
    EXPECT_EQ(VoiceOf(music), nullptr) << "a silent bus holds no voice";
}

TEST_F(VoicesTest, AResumedSoundRestartsItsVoiceWhereItWasAndARestartFromTheTop) {
    UseRecordingDevice(4);
    const AudioClip* clip = TestClip("ResumeLoop", 2.0);
    AudioSource* s = LoopingSource("Engine", clip);
    Frames(30);
    ASSERT_NE(VoiceOf(clip), nullptr);
    Listener::SetPaused(true);
    // Eight frames are 0.13 s, longer than the tenth of a second the pause takes to fade.
    Frames(8);
    EXPECT_EQ(VoiceOf(clip), nullptr) << "faded out and stopped";
    double held = s->PlaybackSeconds();
    Listener::SetPaused(false);
    Frames(1);
    const auto* v = VoiceOf(clip);
    ASSERT_NE(v, nullptr);
    // The voice starts after the frame has moved the clock, so the offset is one frame past the
    // held position.
    EXPECT_NEAR(v->offset, held + kFrame, 1e-4);
    // Copied, because v points at the live entry and the next start would change the number there.
    int starts = v->starts;
    s->Play();  // between frames: by the next frame's end one frame of it has played
    Frames(1);
    v = VoiceOf(clip);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->starts, starts + 1) << "Play starts the voice over";
    // Near zero and not about half a second on: the voice was started over, not carried along.
    EXPECT_NEAR(v->offset, kFrame, 1e-4);
}

TEST_F(VoicesTest, APauseFadesOutInATenthOfASecondAndTheResumeFadesIn) {
    UseRecordingDevice(4);
    const AudioClip* clip = TestClip("FadeLoop", 2.0);
    AudioSource* s = LoopingSource("Music", clip);
    Frames(10);
    ASSERT_NE(VoiceOf(clip), nullptr);
    ASSERT_FLOAT_EQ(VoiceOf(clip)->settings.gain, 1);

    Listener::SetPaused(true);
    const double held = s->PlaybackSeconds();  // the game stops at once
    std::vector<float> gains;
    // Twelve frames are twice the length of the fade; the loop ends earlier once the voice has
    // stopped.
    for (int frame = 0; frame < 12 && VoiceOf(clip); ++frame) {
        Frames(1);
        // Asked again after the frame, since that frame may be the one that stopped the voice.
        if (const auto* v = VoiceOf(clip)) gains.push_back(v->settings.gain);
    }
    EXPECT_NEAR(s->PlaybackSeconds(), held, 1e-4) << "the source holds its place while its sound fades";
    ASSERT_GE(gains.size(), 5u) << "a fade, not a cut";
    // 0.1 s plus one and a half frames is 7.5 frames, so at most seven readings are allowed.
    EXPECT_LE(gains.size() * kFrame, AudioSystem::kPauseFadeSeconds + 1.5 * kFrame);
    for (size_t i = 1; i < gains.size(); ++i) EXPECT_LT(gains[i], gains[i - 1]) << "frame " << i;
    EXPECT_FLOAT_EQ(gains.back(), 0) << "the last step is to silence, before the voice stops";
    EXPECT_EQ(VoiceOf(clip), nullptr);

    Listener::SetPaused(false);
    Frames(1);
    const auto* v = VoiceOf(clip);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->offset, held + kFrame, 1e-4) << "resumes where it stopped";
    EXPECT_FLOAT_EQ(v->settings.gain, 0) << "mid-clip: from silence";
    Frames(1);
    // The same pointer as before: the voice was updated in place, so its entry now holds this
    // frame's gain.
    EXPECT_GT(v->settings.gain, 0);
    EXPECT_LT(v->settings.gain, 1);
    // Six frames after the unpause, a tenth of a second, the sound must be back at full level.
    Frames(4);
    EXPECT_FLOAT_EQ(v->settings.gain, 1);
}

TEST_F(VoicesTest, DestroyedSourcesFreeTheirVoices) {
    UseRecordingDevice(4);
    const AudioClip* clip = TestClip("FreedLoop", 1.0);
    AudioSource* s = LoopingSource("Doomed", clip);
    Frames(1);
    ASSERT_EQ(audio->VoicesInUse(), 1);
    world->Destroy(&s->Owner());
    // The system has to let go of the voice although the source that held it no longer exists.
    Frames(2);
    EXPECT_EQ(audio->VoicesInUse(), 0);
    // The count above is the system's own; this shows that the device was also told to stop.
    EXPECT_EQ(VoiceOf(clip), nullptr);
}

}  // namespace
}  // namespace kora::test
