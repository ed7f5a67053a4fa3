// Pickups and warnings: short, bright and easy to tell apart in traffic.

#include <cmath>

#include "platform/audio/BuiltinClips.h"
#include "platform/audio/synth/Biquad.h"
#include "platform/audio/synth/Envelope.h"
#include "platform/audio/synth/Noise.h"
#include "platform/audio/synth/Oscillator.h"

namespace kora::builtin {
using namespace synth;
namespace {
constexpr float kTwoPi = 6.28318530718f;
}

SampleBuffer Coin() {
    // The classic two-note chime: B5 then a ringing E6.
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 0.45f);
    Oscillator sq(Oscillator::Wave::Square, rate);
    sq.pulseWidth = 0.3f;
    Biquad soften(Biquad::Kind::LowPass, rate, 6000, 0.7f);
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        bool first = t < 0.07f;
        float hz = first ? 987.8f : 1318.5f;
        float env = first ? 1.0f : Decay(t - 0.07f, 0.12f);
        float v = soften.Process(sq.Next(hz)) * 0.6f + std::sin(kTwoPi * 2 * hz * t) * 0.15f;
        out.samples[i] = v * env * std::min(1.0f, t / 0.003f);
    }
    out.FadeOut(0.03f);
    out.NormalizePeak(0.8f);
    return out;
}

SampleBuffer BatteryBuzz() {
    // A charging zap: a crackling electric buzz climbing in pitch, with a spark on top.
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 0.7f);
    Oscillator saw(Oscillator::Wave::Saw, rate), saw2(Oscillator::Wave::Saw, rate);
    Biquad band(Biquad::Kind::BandPass, rate, 1200, 0.8f);
    Biquad spark(Biquad::Kind::HighPass, rate, 4000);
    Noise noise(0xBA77u);
    float crackle = 1;
    Envelope env{0.01f, 0.1f, 0.8f, 0.2f};
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        float hz = 110.0f * std::exp2(t * 2.2f);
        if (i % 300 == 0) crackle = 0.55f + 0.45f * noise.Unit();  // the arc flickers
        float v = band.Process(saw.Next(hz) + saw2.Next(hz * 1.5f) * 0.6f) * 1.4f * crackle +
                  spark.Process(noise.White()) * 0.25f * crackle;
        out.samples[i] = v * env.Level(t, 0.5f);
    }
    // The crackle's spikes would set the peak: saturate them so the buzz itself carries.
    out.NormalizePeak(1.0f);
    out.Gain(5.0f);
    out.SoftClip();
    // Played at full volume where a coin plays at 0.3: this level keeps the two near each other.
    out.NormalizePeak(0.3f);
    return out;
}

SampleBuffer LowBattery() {
    // Two falling warning beeps, high then low.
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 0.8f);
    Oscillator sq(Oscillator::Wave::Square, rate);
    Biquad soften(Biquad::Kind::LowPass, rate, 3000, 0.7f);
    Envelope env{0.006f, 0.04f, 0.8f, 0.04f};
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        float level = 0, hz = 880;
        if (t < 0.22f) {
            level = env.Level(t, 0.18f);
        } else if (t >= 0.3f) {
            hz = 587.3f;
            level = env.Level(t - 0.3f, 0.4f);
        }
        out.samples[i] = soften.Process(sq.Next(hz)) * level;
    }
    // A square wave is loud for its peak: this level already stands well over a driving mix.
    out.NormalizePeak(0.4f);
    return out;
}

SampleBuffer NearMiss() {
    // A whoosh: wind noise through a resonant band that sweeps up as the car passes and falls away.
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 0.7f);
    Biquad band(Biquad::Kind::BandPass, rate, 500, 1.6f);
    Biquad low(Biquad::Kind::LowPass, rate, 5000);
    Noise noise(0x3155u);
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        float pass = std::exp(-std::pow((t - 0.28f) / 0.13f, 2.0f));  // closest at 0.28 s
        if ((i & 7) == 0) band.Set(350.0f + 2600.0f * pass * (t < 0.28f ? 1.0f : 0.7f), 1.6f);
        out.samples[i] = low.Process(band.Process(noise.White())) * (0.1f + pass);
    }
    // Noise peaks far over its body: saturated, the whoosh is heard over traffic at a low volume.
    out.NormalizePeak(1.0f);
    out.Gain(3.0f);
    out.SoftClip();
    out.FadeIn(0.02f);
    out.FadeOut(0.1f);
    out.NormalizePeak(0.8f);
    return out;
}

}  // namespace kora::builtin
