// Menu feedback and the end-of-level jingles.

#include <cmath>

#include "platform/audio/BuiltinClips.h"
#include "platform/audio/synth/Biquad.h"
#include "platform/audio/synth/Envelope.h"
#include "platform/audio/synth/MusicBuilder.h"
#include "platform/audio/synth/Noise.h"
#include "platform/audio/synth/Oscillator.h"

namespace kora::builtin {
using namespace synth;
namespace {
constexpr float kTwoPi = 6.28318530718f;
}

SampleBuffer Click() {
    // A soft tick: a fast-dying 1.8 kHz ping with a touch of noise for the edge.
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 0.04f);
    Noise noise(0xC1u);
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        // The noise dies four times as fast as the ping (0.0015 against 0.006), so it colours only
        // the attack.
        out.samples[i] = std::sin(kTwoPi * 1800.0f * t) * Decay(t, 0.006f) + noise.White() * 0.3f * Decay(t, 0.0015f);
    }
    out.FadeOut(0.005f);
    // Scaled last, so the peak is set on the samples as they stand after the fade.
    out.NormalizePeak(0.7f);
    return out;
}

SampleBuffer Slide() {
    // A short airy swish for panels sliding in.
    const int rate = kEffectRate;
    SampleBuffer out(rate, 1, 0.3f);
    Biquad band(Biquad::Kind::BandPass, rate, 800, 1.2f);
    Noise noise(0x511Du);
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / rate;
        // The band's centre climbs from 800 Hz to 3400 Hz, passing 2100 Hz at 0.15 s. Retuning
        // every eighth sample saves recomputing the filter for each one.
        if ((i & 7) == 0) band.Set(800.0f + 2600.0f * (t / 0.3f), 1.2f);
        // Half a sine, squared where it is applied: zero at both ends and fullest at 0.15 s, so
        // the swish needs no separate fade-out.
        float env = std::sin(3.14159265f * std::min(1.0f, t / 0.3f));
        out.samples[i] = band.Process(noise.White()) * env * env;
    }
    out.NormalizePeak(0.6f);
    return out;
}

SampleBuffer LevelComplete() {
    // A rising C major arpeggio landing on a bright held chord.
    MusicBuilder m(kMusicRate, 150, 2);
    m.reverbSend = 0.3f;
    // MIDI notes, half a beat apart: the fifth falls on beat 2, so the chord at 2.5 lands as the
    // next step of the run.
    const int run[] = {60, 64, 67, 72, 76};
    for (int i = 0; i < 5; ++i) {
        m.Pluck(0.5f * static_cast<float>(i), run[i], 0.9f, -0.3f + 0.15f * static_cast<float>(i));
        m.Lead(0.5f * static_cast<float>(i), 0.45f, run[i] + 12, 0.5f);
    }
    m.Keys(2.5f, 3.0f, {60, 64, 67, 72, 79}, 1.1f);
    m.Lead(2.5f, 3.0f, 84, 0.6f);
    m.Bass(2.5f, 3.0f, 36, 0.8f);
    m.Kick(2.5f, 0.6f);
    m.Hat(2.5f, 0.8f, true);
    return m.Finish(false);
}

SampleBuffer LevelFailed() {
    // The sad trombone: four falling notes, the last one long and wobbling, each opening a "wah".
    const int rate = kMusicRate;
    SampleBuffer out(rate, 1, 2.2f);
    struct Note {
        float start, length, hz;
    };
    // Starts are 0.38 s apart for notes of 0.32 s. The last ends at 2.09 s, inside the 2.2 s
    // buffer; moving or lengthening it means checking that length too.
    const Note notes[] = {{0.0f, 0.32f, 392.0f}, {0.38f, 0.32f, 370.0f}, {0.76f, 0.32f, 349.2f}, {1.14f, 0.95f, 329.6f}};
    Noise breath(0xFA11u);
    for (const Note& n : notes) {
        // Oscillator and filter are made anew for each note, so no phase or ringing carries over
        // from the one before.
        Oscillator saw(Oscillator::Wave::Saw, rate);
        Biquad wah(Biquad::Kind::LowPass, rate, 400, 2.5f);
        Envelope env{0.03f, 0.1f, 0.85f, 0.08f};
        size_t start = out.FrameAt(n.start);
        size_t frames = static_cast<size_t>(env.Length(n.length) * static_cast<float>(rate));
        // The second test cuts a note off at the end of the buffer instead of writing past it.
        for (size_t i = 0; i < frames && start + i < out.Frames(); ++i) {
            float t = static_cast<float>(i) / static_cast<float>(rate);
            bool last = n.length > 0.5f;
            // Only the long note wobbles: 2.5% either way, five times a second, growing to full
            // depth over the first 0.25 s.
            float wobble = last ? 1.0f + 0.025f * std::sin(kTwoPi * 5.0f * t) * std::min(1.0f, t / 0.25f) : 1.0f;
            float open = std::sin(3.14159265f * std::min(1.0f, t / n.length));
            // The cutoff goes from 300 Hz up to 1600 Hz at mid-note and back, which makes the
            // "wah".
            if ((i & 15) == 0) wah.Set(300.0f + 1300.0f * open, 2.5f);
            // Played an octave below the table: 392 Hz sounds at 196 Hz.
            float v = wah.Process(saw.Next(n.hz * 0.5f * wobble) + breath.White() * 0.05f);
            // Added rather than assigned, so a note still sounding when the next begins is mixed
            // with it.
            out.samples[start + i] += v * env.Level(t, n.length);
        }
    }
    out.FadeOut(0.05f);
    out.NormalizePeak(0.8f);
    return out;
}

}  // namespace kora::builtin
