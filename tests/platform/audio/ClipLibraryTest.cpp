// Looking clips up by name: unknown and malformed names, clips added by game code.

#include <fstream>

#include "platform/audio/BuiltinClips.h"
#include "tests/platform/audio/AudioFixture.h"

namespace kora::test {
namespace {

// Exercises the name-to-clip lookup of AudioClips: names are vetted first, an unknown or malformed
// one gives null, and a registered recipe is turned into a 16-bit clip that later lookups share. A
// recipe registered together with its shape can stay unmade while the audio system is silent, and
// installing an audible one fills in the same clip object. The lookup and the log are both reached
// through static calls, so the tests pick their own clip names and clear the log before checking
// that nothing new was written.
class ClipLibraryTest : public AudioFixture {};

// A device that sounds (as far as the library can tell) and does nothing.
class AudibleDevice final : public AudioDevice {
public:
    bool IsSilent() const override { return false; }
    int VoiceCount() const override { return 4; }
    void Start(int, const AudioClip&, double, const VoiceSettings&) override {}
    void Update(int, const VoiceSettings&) override {}
    void Stop(int) override {}
};

TEST_F(ClipLibraryTest, UnknownNameLogsOnceAndReturnsNull) {
    const std::string name = Fresh("Trombone");
    EXPECT_EQ(AudioClips::Get(name), nullptr);
    EXPECT_TRUE(LogRecord::Contains("unknown clip \"" + name + "\""));
    EXPECT_FALSE(AudioClips::Exists(name));
    // Without this the message from the first lookup would still be there and the last check would
    // fail.
    LogRecord::Clear();
    EXPECT_EQ(AudioClips::Get(name), nullptr);
    EXPECT_FALSE(LogRecord::Contains(name)) << "asking every frame must not flood the log";
}

TEST_F(ClipLibraryTest, NamesThatCouldReachOutsideTheAudioFolderAreRefused) {
    // A real file gives a lookup that escaped its folder something to find; the log check below
    // then looks for its name.
    std::ofstream(dir / "secret.wav") << "not audio";
    // Beyond path steps, the list holds the empty name, a dot and a space: the rule limits the
    // characters themselves.
    for (const char* name : {"../secret", "/etc/passwd", "a/b", "", "dot.name", "sp ace"}) {
        EXPECT_FALSE(AudioClips::IsValidName(name)) << name;
        EXPECT_EQ(AudioClips::Get(name), nullptr) << name;
    }
    EXPECT_FALSE(LogRecord::Contains("secret.wav"));
    EXPECT_FALSE(AudioClips::IsValidName(std::string(65, 'a')));
    EXPECT_TRUE(AudioClips::IsValidName("Engine_Hum-2"));
}

// The fixture's only audio system is silent: a recipe whose shape is known waits, plays on the same
// clock without samples, and is made in place once something can hear it.
TEST_F(ClipLibraryTest, ClipsNobodyHearsAreMadeOnlyWhenSomethingCanHearThem) {
    // Static, so the recipe can count its runs without capturing a local of this test; reset below
    // because it keeps its value if the test is repeated in one process.
    static int made = 0;
    made = 0;
    const std::string name = Fresh("Theme");
    AudioClips::Register(
        name,
        [] {
            ++made;
            synth::SampleBuffer b(8000, 2, 2.0f);
            // The index runs over interleaved samples, so 40 of them are 20 stereo frames: a 400
            // Hz square wave at 8000 Hz.
            for (size_t i = 0; i < b.samples.size(); ++i) b.samples[i] = (i % 40 < 20) ? 0.25f : -0.25f;
            return b;
        },
        [] { return ClipShape{8000, 2, 16000}; });
    const AudioClip* clip = AudioClips::Get(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(clip->HasSamples());
    EXPECT_EQ(clip->Frames(), 16000u);
    EXPECT_DOUBLE_EQ(clip->LengthSeconds(), 2.0);

    auto* source = world->CreateObject("Music")->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = name;
    source->Play();
    // One second of the two-second clip; the 70 frames after it bring the total to about 2.17 s,
    // past the end.
    Frames(60);
    EXPECT_TRUE(source->IsPlaying()) << "a clip without samples still lasts its length";
    Frames(70);
    EXPECT_FALSE(source->IsPlaying());

    {
        World other(settings, dir.string());
        auto heard = AudioSystem::Install(other, std::make_unique<AudibleDevice>());
        // Installing the audible system ran the recipe by itself; no lookup came in between.
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(clip->HasSamples());
        EXPECT_EQ(clip->Frames(), 16000u);
        EXPECT_EQ(clip->samples.size(), 32000u);
        // 0.25 * 32767 = 8191.75, which rounds to 8192.
        EXPECT_EQ(clip->samples[0], 8192);
    }
    world->MakeCurrent();
    EXPECT_EQ(AudioClips::Get(name), clip) << "the same clip, samples kept";
    EXPECT_EQ(made, 1);
}

TEST_F(ClipLibraryTest, GameCodeCanAddRecipesAndClips) {
    // No shape is given, so the recipe has to run for the length to be known, even with the silent
    // system.
    AudioClips::Register("TestChirp", [] {
        synth::SampleBuffer b(8000, 1, 0.1f);
        for (size_t i = 0; i < b.Frames(); ++i) b.samples[i] = (i % 20 < 10) ? 0.5f : -0.5f;
        return b;
    });
    EXPECT_TRUE(AudioClips::Exists("TestChirp"));
    const AudioClip* chirp = AudioClips::Get("TestChirp");
    ASSERT_NE(chirp, nullptr);
    EXPECT_EQ(chirp->sampleRate, 8000);
    EXPECT_EQ(chirp->Frames(), 800u);
    EXPECT_EQ(chirp->samples[0], static_cast<int16_t>(16384));

    const AudioClip* added = TestClip("TestAdded", 0.3);
    EXPECT_EQ(AudioClips::Get("TestAdded"), added);
    EXPECT_NEAR(added->LengthSeconds(), 0.3, 1e-9);
}

TEST_F(ClipLibraryTest, FloatsOutsideRangeAreClampedWhenMadeIntoAClip) {
    synth::SampleBuffer b(1000, 1, 0.004f);
    b.samples = {2.0f, -7.0f, std::nanf(""), 0.5f};
    AudioClip clip = AudioClip::FromBuffer("Clamped", b);
    // Full scale is 32767 both ways, so -7 becomes -32767 and not -32768; NaN becomes 0, and 0.5 *
    // 32767 = 16383.5 rounds up to 16384.
    EXPECT_EQ(clip.samples, (std::vector<int16_t>{32767, -32767, 0, 16384}));
}

}  // namespace
}  // namespace kora::test
