// Looking clips up by name: unknown and malformed names, clips added by game code.

#include <fstream>

#include "tests/platform/audio/AudioFixture.h"

namespace kora::test {
namespace {

class ClipLibraryTest : public AudioFixture {};

TEST_F(ClipLibraryTest, UnknownNameLogsOnceAndReturnsNull) {
    const std::string name = Fresh("Trombone");
    EXPECT_EQ(AudioClips::Get(name), nullptr);
    EXPECT_TRUE(LogRecord::Contains("unknown clip \"" + name + "\""));
    EXPECT_FALSE(AudioClips::Exists(name));
    LogRecord::Clear();
    EXPECT_EQ(AudioClips::Get(name), nullptr);
    EXPECT_FALSE(LogRecord::Contains(name)) << "asking every frame must not flood the log";
}

TEST_F(ClipLibraryTest, NamesThatCouldReachOutsideTheAudioFolderAreRefused) {
    std::ofstream(dir / "secret.wav") << "not audio";
    for (const char* name : {"../secret", "/etc/passwd", "a/b", "", "dot.name", "sp ace"}) {
        EXPECT_FALSE(AudioClips::IsValidName(name)) << name;
        EXPECT_EQ(AudioClips::Get(name), nullptr) << name;
    }
    EXPECT_FALSE(LogRecord::Contains("secret.wav"));
    EXPECT_FALSE(AudioClips::IsValidName(std::string(65, 'a')));
    EXPECT_TRUE(AudioClips::IsValidName("Engine_Hum-2"));
}

TEST_F(ClipLibraryTest, GameCodeCanAddRecipesAndClips) {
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
    EXPECT_EQ(clip.samples, (std::vector<int16_t>{32767, -32767, 0, 16384}));
}

}  // namespace
}  // namespace kora::test
