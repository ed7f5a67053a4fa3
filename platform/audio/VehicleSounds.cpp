// Motor, horn, siren and crash sounds. The motor loops use whole-number frequencies over a one-second loop,
// so every partial completes whole cycles and the loop point is inaudible at any pitch.

#include <algorithm>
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

// A small brushed motor: a buzzy fundamental, its commutator whine and brush hiss pulsing with the
// rotation. Rendered a little long and cross-faded into a one-second loop.
SampleBuffer MotorLoop(float fundamentalHz, float brightnessHz, float hiss, float whine, uint32_t seed) {
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 1.25f);
    Oscillator saw(Oscillator::Wave::Saw, rate), square(Oscillator::Wave::Square, rate);
    Biquad body(Biquad::Kind::LowPass, rate, brightnessHz, 0.9f);
    Biquad brush(Biquad::Kind::BandPass, rate, 2400, 1.5f);
    Noise noise(seed);
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        float buzz = body.Process(saw.Next(fundamentalHz) * 0.7f + square.Next(2 * fundamentalHz) * 0.3f);
        float pulse = 0.6f + 0.4f * std::sin(kTwoPi * 2 * fundamentalHz * t);
        float v = buzz * 0.8f + brush.Process(noise.White()) * hiss * pulse +
                  std::sin(kTwoPi * 8 * fundamentalHz * t) * whine;
        out.samples[i] = v;
    }
    out.CrossfadeLoop(0.25f);
    out.NormalizePeak(0.8f);
    return out;
}
}  // namespace

SampleBuffer EngineHum() { return MotorLoop(80, 900, 0.25f, 0.06f, 0xE1u); }

SampleBuffer TrafficEngine() { return MotorLoop(60, 420, 0.12f, 0.02f, 0x7Au); }

SampleBuffer EngineStart() {
    // A relay click, then the motor spinning up from rest to its idle note.
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 0.9f);
    Oscillator saw(Oscillator::Wave::Saw, rate);
    Biquad body(Biquad::Kind::LowPass, rate, 900, 0.9f);
    Noise noise(0x57u);
    float phase = 0;
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        float spin = 1.0f - Decay(t, 0.22f);       // 0..1
        float hz = 12.0f + 68.0f * spin * (1.0f + 0.15f * Decay(std::fabs(t - 0.5f), 0.08f));
        phase += 8 * hz / rate;
        float v = body.Process(saw.Next(hz)) * 0.8f * spin + std::sin(kTwoPi * phase) * 0.08f * spin;
        if (i < 200) v += noise.White() * (1.0f - static_cast<float>(i) / 200.0f) * 0.6f;
        out.samples[i] = v * std::min(1.0f, (0.9f - t) * 6.0f);
    }
    out.NormalizePeak(0.85f);
    return out;
}

SampleBuffer Horn() {
    // A toy horn: two reedy squares a major third apart, bending up into pitch.
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 0.55f);
    Oscillator a(Oscillator::Wave::Square, rate), b(Oscillator::Wave::Square, rate);
    a.pulseWidth = 0.4f;
    b.pulseWidth = 0.35f;
    Biquad tone(Biquad::Kind::LowPass, rate, 2400, 1.2f);
    Envelope env{0.015f, 0.05f, 0.85f, 0.07f};
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        float bend = 1.0f - 0.04f * Decay(t, 0.03f);
        float v = tone.Process(a.Next(370.0f * bend) + b.Next(466.2f * bend) * 0.8f);
        out.samples[i] = v * env.Level(t, 0.45f);
    }
    out.NormalizePeak(0.8f);
    return out;
}

SampleBuffer Siren() {
    // A wail rising and falling every two seconds. The phase is written in closed form (the integral
    // of 900 + 300 sin(pi t) Hz) so four seconds hold exactly 3600 cycles and the loop is seamless.
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 4.0f);
    for (size_t i = 0; i < out.Frames(); ++i) {
        double t = static_cast<double>(i) / rate;
        double cycles = 900.0 * t - (300.0 / 3.14159265358979) * std::cos(3.14159265358979 * t);
        float p = static_cast<float>(kTwoPi * (cycles - std::floor(cycles)));
        out.samples[i] = std::sin(p) * 0.7f + std::sin(2 * p) * 0.25f + std::sin(3 * p) * 0.15f;
    }
    out.NormalizePeak(0.75f);
    return out;
}

SampleBuffer Crunch() {
    // A toy car hitting another: a dull body thump falling in pitch, a burst of crushed plastic, and
    // a few loose parts clattering after it.
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 0.75f);
    Noise noise(0xC2A5u);
    Biquad crush(Biquad::Kind::LowPass, rate, 2500, 0.9f);
    Biquad clatter(Biquad::Kind::BandPass, rate, 3200, 2.5f);
    const float clacks[] = {0.09f, 0.17f, 0.23f, 0.34f, 0.46f};  // seconds: the parts landing
    double phase = 0;
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        float hz = 40.0f + 110.0f * Decay(t, 0.05f);
        phase += hz / rate;
        float thump = std::sin(kTwoPi * static_cast<float>(phase - std::floor(phase))) * Decay(t, 0.12f);
        float white = noise.White();
        float burst = crush.Process(white) * Decay(t, 0.07f) * std::min(1.0f, t / 0.002f);
        float parts = 0;
        for (float at : clacks)
            if (t >= at) parts += Decay(t - at, 0.018f) * (0.55f - at * 0.6f);
        out.samples[i] = thump * 0.9f + burst * 1.1f + clatter.Process(white) * parts * 2.2f;
    }
    out.FadeOut(0.05f);
    out.NormalizePeak(0.85f);
    return out;
}

SampleBuffer TankShot() {
    // A toy cannon: a sharp pop of filtered noise over a deep thud that drops in pitch, with a
    // short rumbling tail.
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 0.9f);
    Noise noise(0x7A11u);
    Biquad pop(Biquad::Kind::LowPass, rate, 3800, 0.8f);
    Biquad rumble(Biquad::Kind::LowPass, rate, 420, 0.7f);
    double phase = 0;
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        float hz = 55.0f + 160.0f * Decay(t, 0.04f);
        phase += hz / rate;
        float thud = std::sin(kTwoPi * static_cast<float>(phase - std::floor(phase))) * Decay(t, 0.18f);
        float white = noise.White();
        float crack = pop.Process(white) * Decay(t, 0.035f) * std::min(1.0f, t / 0.001f);
        float tail = rumble.Process(white) * Decay(t, 0.3f);
        out.samples[i] = thud * 1.0f + crack * 1.3f + tail * 1.6f;
    }
    out.FadeOut(0.1f);
    out.NormalizePeak(0.9f);
    return out;
}

}  // namespace kora::builtin
