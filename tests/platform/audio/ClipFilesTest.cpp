// Clips from content/audio: WAV and Ogg files load by name, replace built-in sounds, and a damaged
// file is reported by name without taking the game down.

#include <cstring>
#include <fstream>

#include "platform/audio/OggFile.h"
#include "platform/audio/WavFile.h"
#include "tests/platform/audio/AudioFixture.h"

namespace kora::test {
namespace {

// Uses the audio folder the fixture creates for each test, where the clip library finds files by
// name.
class ClipFilesTest : public AudioFixture {
protected:
    // Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of
    // the statement, so the file is complete before a test looks it up.
    void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / "audio" / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// A WAV header with chosen values, followed by `dataBytes` bytes of samples.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes,
                         uint32_t declaredDataBytes) {
    // The declared data size is separate from the real one so that a test can describe a header
    // that does not match its contents.
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        // WAV numbers are little-endian, so 0x01020304 is written as 04 03 02 01.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for the data
    // chunk's header make 36, plus the samples.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(format);
    u16(channels);
    u32(rate);
    // Bytes per second, then bytes per frame: 16-bit mono at 22050 Hz gives 44100 and 2.
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    tag("data");
    u32(declaredDataBytes);
    // Gives varied bytes rather than silence; the cast keeps the low eight bits, so i = 7 gives
    // 259 - 256 = 3.
    for (uint32_t i = 0; i < dataBytes; ++i) out.push_back(static_cast<uint8_t>(i * 37));
    return out;
}

TEST_F(ClipFilesTest, WavFileLoadsByNameExactly) {
    AudioClip original;
    original.name = "FileBeep";
    original.sampleRate = 16000;
    original.channels = 2;
    // The values run from -15000 to 15969, which covers both signs and stays within 16 bits. In
    // stereo they make 500 frames.
    for (int i = 0; i < 1000; ++i) original.samples.push_back(static_cast<int16_t>(i * 31 - 15000));
    std::string error;
    const std::string name = Fresh("FileBeep");
    ASSERT_TRUE(WavFile::Write((dir / "audio" / (name + ".wav")).string(), original, error)) << error;

    const AudioClip* clip = AudioClips::Get(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sampleRate, 16000);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->samples, original.samples);
    EXPECT_NE(clip->source.find(name + ".wav"), std::string::npos);
}

TEST_F(ClipFilesTest, OggFileLoadsByName) {
    const std::string name = Fresh("OggTone");
    std::filesystem::copy_file(std::string(KORA_SOURCE_DIR) + "/tests/platform/audio/data/Tone.ogg",
                               dir / "audio" / (name + ".ogg"));
    const AudioClip* clip = AudioClips::Get(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(clip->channels, 1);
    // Length is checked with a tolerance, and the samples only by their peak below, because Vorbis
    // is lossy and does not return exact values.
    EXPECT_NEAR(clip->LengthSeconds(), 0.25, 0.02);
    int16_t peak = 0;
    for (int16_t s : clip->samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    // Half scale is about 16384, so 8000 leaves a wide margin yet still rules out silence.
    EXPECT_GT(peak, 8000) << "a half-scale tone";
}

TEST_F(ClipFilesTest, DamagedWavIsNamedWithItsBadValue) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // In the first four rows the sizes fit the header, for instance 240 bytes are 20 whole
    // six-channel frames, so the named value is the only thing wrong.
    const Case cases[] = {
        {"24-bit", Wav(1, 1, 22050, 24, 300, 300), "bits per sample 24"},
        {"float", Wav(3, 1, 22050, 32, 400, 400), "sample format 3"},
        {"six channels", Wav(1, 6, 22050, 16, 240, 240), "channel count 6"},
        {"rate zero", Wav(1, 1, 0, 16, 100, 100), "sample rate 0"},
        {"no samples", Wav(1, 1, 22050, 16, 0, 0), "no samples"},
        {"not RIFF", std::vector<uint8_t>(64, 'x'), "not a WAV file"},
        {"header only", std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no format chunk"},
    };
    for (const Case& c : cases) {
        AudioClip clip;
        std::string error;
        // Parse works on the bytes in memory; the path is only a label that must turn up in the
        // message.
        EXPECT_FALSE(WavFile::Parse(c.bytes.data(), c.bytes.size(), "content/audio/X.wav", clip, error)) << c.what;
        EXPECT_NE(error.find("content/audio/X.wav"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    // A data size that runs past the end of the file (a writer that never patched it) keeps what
    // is there.
    auto truncated = Wav(1, 1, 22050, 16, 200, 0xFFFFFFF0u);
    AudioClip clip;
    std::string error;
    // Adding the declared size to the 44 header bytes would wrap around in 32 bits to 28, so this
    // also covers bounds arithmetic that overflows.
    ASSERT_TRUE(WavFile::Parse(truncated.data(), truncated.size(), "t.wav", clip, error)) << error;
    // The 200 bytes really present are 100 frames of 16-bit mono.
    EXPECT_EQ(clip.Frames(), 100u);
}

TEST_F(ClipFilesTest, BrokenFileFallsBackToTheBuiltInSoundOrToNothing) {
    const std::string tone = Fresh("FallbackTone"), broken = Fresh("JustBroken");
    // Registers a generated sound under the same name as the damaged file, so there is something
    // to fall back to.
    AudioClips::Register(tone, [] {
        synth::SampleBuffer b(8000, 1, 0.1f);
        b.samples.assign(b.samples.size(), 0.25f);
        return b;
    });
    WriteBytes(tone + ".wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    WriteBytes(broken + ".ogg", std::vector<uint8_t>(500, 0x4F));

    const AudioClip* fallback = AudioClips::Get(tone);
    ASSERT_NE(fallback, nullptr);
    // The source tells the two apart: a clip read from disk would carry its file name here.
    EXPECT_EQ(fallback->source, "synth");
    EXPECT_TRUE(LogRecord::Contains(tone + ".wav"));
    EXPECT_TRUE(LogRecord::Contains("using the built-in sound"));

    // No sound was registered under this name, so the lookup gives null and the log names the
    // file.
    EXPECT_EQ(AudioClips::Get(broken), nullptr);
    EXPECT_TRUE(LogRecord::Contains(broken + ".ogg: not a valid Ogg Vorbis stream"));
}

TEST(OggFileTest, GarbageAndEmptyInputAreRefused) {
    AudioClip clip;
    std::string error;
    // Starts with the genuine Ogg page marker, so checking the first four bytes is not enough to
    // refuse it; the data ends before the 27 bytes of a page header.
    const uint8_t junk[] = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(OggFile::Parse(junk, sizeof junk, "junk.ogg", clip, error));
    EXPECT_NE(error.find("junk.ogg"), std::string::npos);
    EXPECT_FALSE(OggFile::Parse(junk, 0, "empty.ogg", clip, error));
    EXPECT_NE(error.find("empty.ogg"), std::string::npos);
}

}  // namespace
}  // namespace kora::test
