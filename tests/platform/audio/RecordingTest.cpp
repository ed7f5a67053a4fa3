// Recording the mix to a file (OpenAL's own mixer, no sound card): the file follows the game's
// clock frame by frame, holds what played at its level, and lists what started and paused when.

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/audio/WavFile.h"
#include "tests/platform/audio/AudioFixture.h"

namespace kora::test {
namespace {

class RecordingTest : public AudioFixture {
protected:
    static const AudioClip* Tone(const std::string& name) {
        AudioClip c;
        c.name = name;
        c.sampleRate = 8000;
        c.channels = 1;
        for (int i = 0; i < 8000; ++i) c.samples.push_back(static_cast<int16_t>(16000 * std::sin(i * 2 * M_PI * 500 / 8000)));
        c.source = "test";
        return AudioClips::Add(std::move(c));
    }
    // RMS in dB of one channel of an interleaved stereo recording, over [from, to) seconds.
    static double RmsDb(const AudioClip& rec, double from, double to, int channel = 0) {
        double sum = 0;
        size_t a = static_cast<size_t>(from * rec.sampleRate), b = static_cast<size_t>(to * rec.sampleRate);
        for (size_t i = a; i < b; ++i) {
            double v = rec.samples[2 * i + channel] / 32768.0;
            sum += v * v;
        }
        return 10 * std::log10(sum / static_cast<double>(b - a) + 1e-20);
    }
};

TEST_F(RecordingTest, TheFileFollowsTheGamesClockAndListsWhatPlayed) {
    const std::string wav = (dir / "mix.wav").string();
    audio.reset();
    audio = AudioSystem::InstallRecording(*world, wav);
    ASSERT_FALSE(audio->IsSilent());
    const AudioClip* tone = Tone(Fresh("RecTone"));
    AudioSource* s = LoopingSource("Tone", tone);
    s->volume = 0.5f;
    s->bus = AudioBus::Music;
    Frames(60);
    Listener::SetPaused(true);
    Frames(30);
    audio.reset();  // closes the file

    AudioClip rec;
    std::string error;
    ASSERT_TRUE(WavFile::Read(wav, rec, error)) << error;
    EXPECT_EQ(rec.channels, 2);
    EXPECT_EQ(rec.sampleRate, 48000);
    EXPECT_NEAR(static_cast<double>(rec.Frames()), 90 * kFrame * 48000, 1) << "exactly the frames' time";
    // Half volume (-6 dB) of a sine (-3 dB RMS) of half scale (-6 dB), centred (the mixer's centre
    // pan takes 3 to 5 dB a side).
    EXPECT_NEAR(RmsDb(rec, 0.1, 0.9, 0), -19, 2);
    EXPECT_NEAR(RmsDb(rec, 0.1, 0.9, 1), RmsDb(rec, 0.1, 0.9, 0), 0.1) << "a 2D sound is centred";
    EXPECT_LT(RmsDb(rec, 1.15, 1.5), -80) << "silent once the pause's fade is over";
    EXPECT_GT(RmsDb(rec, 1.0, 1.05), -30) << "still fading just after the pause";

    std::ifstream marks(wav + ".marks");
    std::stringstream text;
    text << marks.rdbuf();
    EXPECT_EQ(text.str(), "0.0000 play " + tone->name + " music\n1.0000 pause\n");
}

TEST_F(RecordingTest, AnUnwritableFileLeavesTheGameSilentAndSaysWhy) {
    audio.reset();
    audio = AudioSystem::InstallRecording(*world, (dir / "no-such-folder" / "mix.wav").string());
    EXPECT_TRUE(audio->IsSilent());
    EXPECT_TRUE(LogRecord::Contains("no-such-folder/mix.wav"));
    Frames(2);
}

}  // namespace
}  // namespace kora::test
