// The synthesised clips: sane samples, plausible lengths, seamless loops, and the building blocks
// behaving as their names say.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/BuiltinClips.h"
#include "platform/audio/synth/Biquad.h"
#include "platform/audio/synth/Oscillator.h"
#include "platform/audio/synth/SampleBuffer.h"

namespace kora::test {
namespace {
using synth::SampleBuffer;

// Runs the built-in recipes directly, without a world or an audio system, and measures the buffers
// they return. The checks cover level, repeatability, length, the shape announced ahead and the
// seam of loops. They walk BuiltinClipList, so a new entry is tested without being added here,
// except for its length, which needs a row in a table. The last two tests measure the oscillators
// and the low-pass filter on their own.
TEST(SynthesisTest, EveryRecipeMakesFiniteAudibleSamplesWithinRange) {
    for (const BuiltinClip& b : BuiltinClipList()) {
        SampleBuffer buffer = b.recipe();
        ASSERT_FALSE(buffer.samples.empty()) << b.name;
        ASSERT_TRUE(buffer.channels == 1 || buffer.channels == 2) << b.name;
        size_t bad = 0;
        // NaN compares false with everything, so the range check alone would let it through. Bad
        // samples are counted to give one message per clip instead of thousands.
        for (float s : buffer.samples) bad += !std::isfinite(s) || std::fabs(s) > 1.0f;
        EXPECT_EQ(bad, 0u) << b.name << ": samples that are not finite or outside -1..1";
        // RMS covers the whole clip: a single loud click in silence would pass the peak check
        // below but not this one.
        EXPECT_GT(buffer.Rms(), 0.02f) << b.name << " is (nearly) silent";
        // Clips are levelled against each other for the mix; none sits far down in the range.
        EXPECT_GT(buffer.Peak(), 0.25f) << b.name << " is too quiet to use";
    }
}

TEST(SynthesisTest, RecipesAreDeterministic) {
    for (const char* name : {"NearMiss", "BatteryBuzz", "MusicHighway"}) {
        for (const BuiltinClip& b : BuiltinClipList())
            if (std::string(b.name) == name) {
                // The comparison is exact, so noise in a recipe must start from the same seed on
                // each call and no state may carry over.
                EXPECT_EQ(b.recipe().samples, b.recipe().samples) << name;
            }
    }
}

TEST(SynthesisTest, NamedClipsExistWithPlausibleLengths) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"EngineHum", 0.5, 4},     {"EngineStart", 0.3, 2},  {"Horn", 0.2, 1.5},        {"Coin", 0.1, 1},
        {"BatteryBuzz", 0.2, 1.5}, {"NearMiss", 0.3, 1.5},   {"LowBattery", 0.3, 2},    {"Click", 0.01, 0.2},
        {"Slide", 0.1, 0.8},       {"LevelComplete", 1, 5},  {"LevelFailed", 1, 5},     {"Siren", 1, 8},
        {"Wolf", 1, 5},            {"Owl", 0.5, 3},          {"TrafficEngine", 0.5, 4}, {"MusicMenu", 8, 20},
        {"MusicFreeRoam", 8, 20},  {"MusicHighway", 8, 20},   {"Crunch", 0.3, 1.5},
        {"TankShot", 0.3, 1.5},
    };
    // Ties the table to the list: a new built-in clip fails here until it gets a row with its
    // shortest and longest length in seconds.
    ASSERT_EQ(std::size(cases), BuiltinClipList().size()) << "a built-in clip without a length check here";
    for (const Case& c : cases) {
        EXPECT_TRUE(AudioClips::Exists(c.name)) << c.name;
        const AudioClip* clip = AudioClips::Get(c.name);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_GE(clip->LengthSeconds(), c.minSeconds) << c.name;
        EXPECT_LE(clip->LengthSeconds(), c.maxSeconds) << c.name;
        EXPECT_EQ(clip->name, c.name);
        EXPECT_EQ(AudioClips::Get(c.name), clip) << "made once, then shared";
    }
}

// The long clips may be left unmade headless: what they will be must be known exactly beforehand.
TEST(SynthesisTest, ShapesKnownAheadMatchWhatTheRecipesMake) {
    int shaped = 0;
    for (const BuiltinClip& b : BuiltinClipList()) {
        if (!b.shape) continue;
        ++shaped;
        const ClipShape shape = b.shape();
        const SampleBuffer made = b.recipe();
        EXPECT_EQ(shape.sampleRate, made.sampleRate) << b.name;
        EXPECT_EQ(shape.channels, made.channels) << b.name;
        // Exact, because a clip left unmade takes its length from the shape and would otherwise
        // end at another time than the real one.
        EXPECT_EQ(shape.frames, made.Frames()) << b.name;
    }
    // Keeps the test from passing with nothing checked if the shapes were dropped from the list.
    EXPECT_GE(shaped, 3) << "the music loops";
}

// A loop clicks when its last sample does not lead smoothly into its first. The seam may be no
// sharper than the sharpest thousandth of the steps inside the clip.
TEST(SynthesisTest, LoopingClipsJoinWithoutAClick) {
    for (const BuiltinClip& b : BuiltinClipList()) {
        if (!b.loops) continue;
        SampleBuffer buffer = b.recipe();
        size_t frames = buffer.Frames();
        for (int c = 0; c < buffer.channels; ++c) {
            std::vector<float> steps;
            for (size_t i = 1; i < frames; ++i) steps.push_back(std::fabs(buffer.At(i, c) - buffer.At(i - 1, c)));
            std::sort(steps.begin(), steps.end());
            // A near-top value and not the maximum, so that a few sharp attacks do not excuse a
            // bad seam. With 22050 frames there are 22049 steps, the index is 22026, and 22 steps
            // lie above it.
            float sharp = steps[steps.size() * 999 / 1000];
            // The step a loop really takes, from the last frame back to the first.
            float seam = std::fabs(buffer.At(0, c) - buffer.At(frames - 1, c));
            EXPECT_LE(seam, sharp) << b.name << " channel " << c;
        }
    }
}

TEST(SynthesisTest, OscillatorsHitTheirFrequencyAndStayInRange) {
    const int rate = 22050;
    for (auto wave : {synth::Oscillator::Wave::Sine, synth::Oscillator::Wave::Saw, synth::Oscillator::Wave::Square,
                      synth::Oscillator::Wave::Triangle}) {
        synth::Oscillator osc(wave, rate);
        // One second of samples is drawn, so the number of upward zero crossings is the frequency
        // in Hz; the tolerance of 2 covers a crossing lost or gained at the ends.
        int upward = 0;
        float previous = osc.Next(441), peak = 0;
        for (int i = 1; i < rate; ++i) {
            float v = osc.Next(441);
            if (previous < 0 && v >= 0) ++upward;
            peak = std::max(peak, std::fabs(v));
            previous = v;
        }
        EXPECT_NEAR(upward, 441, 2) << "wave " << static_cast<int>(wave);
        // The limit is above 1 to leave room for overshoot at the jumps of a wave.
        EXPECT_LT(peak, 1.3f) << "wave " << static_cast<int>(wave);
    }
    EXPECT_NEAR(synth::MidiToHz(69), 440.0f, 1e-3);
    EXPECT_NEAR(synth::MidiToHz(81), 880.0f, 1e-2);
    // The argument is in whole turns, not radians, and negative ones must work too; the tolerance
    // leaves room for an approximation.
    for (float c = -3; c < 3; c += 0.01f) ASSERT_NEAR(synth::SinCycles(c), std::sin(6.2831853f * c), 2e-3) << c;
}

TEST(SynthesisTest, LowPassKeepsTheBassAndDropsTheTreble) {
    auto levelAfter = [](float hz) {
        // The filter and the oscillator keep state between samples, so each measurement starts
        // with new ones.
        synth::Biquad low(synth::Biquad::Kind::LowPass, 22050, 500);
        synth::Oscillator osc(synth::Oscillator::Wave::Sine, 22050);
        float peak = 0;
        for (int i = 0; i < 22050; ++i) {
            float v = low.Process(osc.Next(hz));
            // Skips about the first 0.09 s, while the filter is still settling and its output says
            // little about the steady level.
            if (i > 2000) peak = std::max(peak, std::fabs(v));
        }
        return peak;
    };
    EXPECT_GT(levelAfter(100), 0.9f);
    // 5000 Hz is a decade above the cutoff, where a second-order low-pass is down by about 40 dB,
    // to near 0.01.
    EXPECT_LT(levelAfter(5000), 0.02f);
}

}  // namespace
}  // namespace kora::test
