/*
 * Builds a piece of music by synthesising single notes and adding them into one long stereo
 * buffer. Each part call turns beats into a start frame, gets a mono rendering from Note(), which
 * calls Render() only on a cache miss, and passes it to Mix(). Mix() adds the note to the panned
 * dry_ buffer and, scaled by a send level, to the mono send_ buffer. Finish() runs the reverb over
 * send_ into dry_, shapes the ending and levels the result. It moves dry_ out of the builder, so
 * it must be the last call, after every note is placed.
 */
#include "platform/audio/synth/MusicBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/synth/Biquad.h"
#include "platform/audio/synth/Envelope.h"
#include "platform/audio/synth/Oscillator.h"
#include "platform/audio/synth/Reverb.h"

namespace kora::synth {
namespace {
constexpr float kTailSeconds = 3.0f;  // rendered past the loop point, then folded back
constexpr int kDrumTakes = 3;

// A per-sample multiplier that decays by 1/e every tau seconds.
float DecayStep(float tauSeconds, float rate) { return std::exp(-1.0f / (tauSeconds * rate)); }

SampleBuffer RenderKick(int rate, Noise& noise) {
    SampleBuffer out(rate, 1, 0.45f);
    float r = static_cast<float>(rate), phase = 0, drop = 1, body = 1;
    const float dropStep = DecayStep(0.035f, r), bodyStep = DecayStep(0.18f, r);
    for (size_t i = 0; i < out.Frames(); ++i) {
        // Falls from 158 Hz toward 48 Hz. Adding up the phase keeps the wave continuous while the
        // frequency moves, and it needs no wrapping because SinCycles accepts any number of
        // cycles.
        phase += (48.0f + 110.0f * drop) / r;  // the pitch drop is what makes it a kick
        drop *= dropStep;
        body *= bodyStep;
        // A burst of noise fading linearly over the first 40 samples marks the attack. It is
        // counted in samples, so it lasts about 1.8 ms at 22050 Hz and less at higher rates.
        float click = i < 40 ? noise.White() * (1.0f - static_cast<float>(i) / 40.0f) * 0.3f : 0.0f;
        out.samples[i] = (SinCycles(phase) * body + click) * 0.9f;
    }
    return out;
}

SampleBuffer RenderSnare(int rate, Noise& noise) {
    SampleBuffer out(rate, 1, 0.3f);
    float r = static_cast<float>(rate), phase = 0, rattle = 1.6f, body = 0.45f;
    const float rattleStep = DecayStep(0.07f, r), bodyStep = DecayStep(0.05f, r);
    Biquad band(Biquad::Kind::BandPass, rate, 2200, 0.7f);
    Biquad high(Biquad::Kind::HighPass, rate, 700);
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / r;
        phase += (190.0f - 30.0f * t) / r;
        // Filtered noise is the rattle and a sine near 190 Hz the body. Each has its own decay,
        // with the body fading sooner.
        out.samples[i] = (high.Process(band.Process(noise.White())) * rattle + SinCycles(phase) * body) * 0.5f;
        rattle *= rattleStep;
        body *= bodyStep;
    }
    return out;
}

SampleBuffer RenderHat(int rate, Noise& noise, bool open) {
    float tau = open ? 0.12f : 0.022f;
    // Six time constants leave about 0.25 % of the starting level, so the cut at the end is
    // inaudible: 0.13 s closed, 0.72 s open.
    SampleBuffer out(rate, 1, tau * 6.0f);
    Biquad high(Biquad::Kind::HighPass, rate, 7000, 0.9f);
    float level = 0.22f;
    const float step = DecayStep(tau, static_cast<float>(rate));
    for (float& s : out.samples) {
        s = high.Process(noise.White()) * level;
        level *= step;
    }
    return out;
}

SampleBuffer RenderShaker(int rate, Noise& noise) {
    SampleBuffer out(rate, 1, 0.09f);
    Biquad band(Biquad::Kind::BandPass, rate, 5500, 1.2f);
    float r = static_cast<float>(rate), level = 0.35f;
    const float step = DecayStep(0.03f, r);
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / r;
        // The level ramps up over 15 ms while the decay is already running, which gives a soft
        // swish instead of a hard hit.
        out.samples[i] = band.Process(noise.White()) * level * std::min(1.0f, t / 0.015f);
        level *= step;
    }
    return out;
}

SampleBuffer RenderBass(int rate, int note, float gate) {
    Envelope env{0.005f, 0.15f, 0.75f, 0.06f};
    SampleBuffer out(rate, 1, env.Length(gate));
    float r = static_cast<float>(rate), hz = MidiToHz(static_cast<float>(note)), sweep = 1;
    const float sweepStep = DecayStep(0.09f, r);
    Oscillator saw(Oscillator::Wave::Saw, rate), sub(Oscillator::Wave::Sine, rate);
    Biquad low(Biquad::Kind::LowPass, rate, 800, 1.1f);
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / r;
        // The cutoff falls from 1120 Hz toward 220 Hz. It is updated every 16 samples to save
        // recomputing the filter, and the update at i = 0 replaces the 800 Hz given above before
        // any sample is filtered.
        if ((i & 15) == 0) low.Set(220.0f + 900.0f * sweep, 1.1f);  // a plucky filter close
        sweep *= sweepStep;
        float v = low.Process(saw.Next(hz)) * 0.55f + sub.Next(hz) * 0.6f;
        out.samples[i] = v * env.Level(t, gate) * 0.6f;
    }
    return out;
}

SampleBuffer RenderKeys(int rate, int note, float gate) {
    // Two-operator FM with a fast-fading index: a bell-like strike over a soft sine, like an
    // electric piano.
    Envelope env{0.004f, 1.2f, 0.35f, 0.35f};
    SampleBuffer out(rate, 1, env.Length(gate));
    float r = static_cast<float>(rate), hz = MidiToHz(static_cast<float>(note));
    float phase = 0, tremoloPhase = 0, strike = 1.3f;
    const float strikeStep = DecayStep(0.25f, r);
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / r;
        phase += hz / r;
        // Wrapping keeps the phase small, so a long note does not lose float precision.
        if (phase >= 1.0f) phase -= 1.0f;
        tremoloPhase += 4.5f / r;
        float index = 0.25f + strike;
        strike *= strikeStep;
        // The factor is 1 / (2 pi), turning the modulation index from radians into the cycles
        // SinCycles expects. The index falls from 1.55 toward 0.25, so the tone is brightest at
        // the strike. Modulator and carrier share one phase and therefore one pitch.
        float v = SinCycles(phase + index * 0.15915494f * SinCycles(phase));
        out.samples[i] = v * env.Level(t, gate) * (1.0f + 0.08f * SinCycles(tremoloPhase)) * 0.16f;
    }
    return out;
}

SampleBuffer RenderPad(int rate, int note, float gate) {
    Envelope env{0.35f, 0.5f, 0.8f, 0.6f};
    SampleBuffer out(rate, 1, env.Length(gate));
    float r = static_cast<float>(rate), hz = MidiToHz(static_cast<float>(note));
    // The second saw starts at a different phase so that the pair does not begin in step.
    Oscillator a(Oscillator::Wave::Saw, rate, 0.0f), b(Oscillator::Wave::Saw, rate, 0.37f);
    Biquad low(Biquad::Kind::LowPass, rate, 1400, 0.6f);
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / r;
        float v = low.Process(a.Next(hz * 1.004f) + b.Next(hz * 0.996f));  // detuned pair: chorus
        out.samples[i] = v * env.Level(t, gate) * 0.06f;
    }
    return out;
}

SampleBuffer RenderPluck(int rate, int note, Noise& noise) {
    // Karplus-Strong: a burst of noise recirculating through a damped delay line one period long.
    SampleBuffer out(rate, 1, 0.9f);
    float r = static_cast<float>(rate), hz = MidiToHz(static_cast<float>(note));
    // The delay is a whole number of samples, so the pitch is approximate: A 440 at 22050 Hz gives
    // 50.1, cut to 50, which sounds at 441 Hz. The minimum of 2 keeps the line from being empty.
    size_t period = std::max<size_t>(2, static_cast<size_t>(r / hz));
    std::vector<float> line(period);
    OnePole soften(rate, 5000);
    for (float& s : line) s = soften.Process(noise.White());
    float previous = 0;
    for (size_t i = 0; i < out.Frames(); ++i) {
        size_t k = i % period;
        float current = line[k];
        // Averaging neighbouring samples dulls the sound a little on each pass, so high harmonics
        // die first, and 0.996 makes the whole string fade.
        line[k] = 0.996f * 0.5f * (current + previous);
        previous = current;
        float t = static_cast<float>(i) / r;
        // The last factor stays at 1 until 0.775 s and then falls to zero at 0.9 s, the end of the
        // buffer, so a string still ringing does not click off.
        out.samples[i] = current * 0.35f * std::min(1.0f, (0.9f - t) * 8.0f);
    }
    return out;
}

SampleBuffer RenderLead(int rate, int note, float gate) {
    Envelope env{0.02f, 0.2f, 0.7f, 0.15f};
    SampleBuffer out(rate, 1, env.Length(gate));
    float r = static_cast<float>(rate), hz = MidiToHz(static_cast<float>(note));
    Oscillator tri(Oscillator::Wave::Triangle, rate), sq(Oscillator::Wave::Square, rate);
    Biquad low(Biquad::Kind::LowPass, rate, 2600, 0.7f);
    for (size_t i = 0; i < out.Frames(); ++i) {
        float t = static_cast<float>(i) / r;
        // Vibrato fades in, as a player would lean into a long note.
        float vibrato = 1.0f + 0.006f * std::min(1.0f, t / 0.4f) * SinCycles(5.5f * t);
        // Both oscillators get the same vibrato so they stay in tune with each other. Only the
        // square, with its stronger harmonics, is low-passed.
        float v = tri.Next(hz * vibrato) * 0.7f + low.Process(sq.Next(hz * vibrato)) * 0.18f;
        out.samples[i] = v * env.Level(t, gate) * 0.22f;
    }
    return out;
}
}  // namespace

// Both buffers get the same length because Mix() checks only dry_ before writing to both. Four
// bars of four beats at 120 bpm take 8 s, plus 3 s of tail. The fixed seed makes the loudness
// variations in Keys() repeat on every run.
MusicBuilder::MusicBuilder(int sampleRate, float beatsPerMinute, int bars, int beatsPerBar)
    : sampleRate_(sampleRate), bpm_(beatsPerMinute), bars_(bars), beatsPerBar_(beatsPerBar),
      dry_(sampleRate, 2, static_cast<float>(bars * beatsPerBar) * 60.0f / beatsPerMinute + kTailSeconds),
      send_(sampleRate, 1, static_cast<float>(bars * beatsPerBar) * 60.0f / beatsPerMinute + kTailSeconds),
      humanise_(0x51F15EEDu) {}

// Beats before the start are clamped to frame 0 and fractions of a frame are dropped: beat 1.5 at
// 120 bpm and 22050 Hz is 16537.5, so 16537.
size_t MusicBuilder::FrameOf(float beat) const {
    return static_cast<size_t>(std::max(0.0f, beat) * BeatSeconds() * static_cast<float>(sampleRate_));
}

size_t MusicBuilder::LoopFrames(int sampleRate, float beatsPerMinute, int bars, int beatsPerBar) {
    // The same arithmetic as FrameOf(TotalBeats()), so the two always agree.
    const float beats = static_cast<float>(bars * beatsPerBar);
    // Keep the grouping of these factors. Another order could round differently in float and tip
    // the truncation to a neighbouring frame.
    return static_cast<size_t>(beats * (60.0f / beatsPerMinute) * static_cast<float>(sampleRate));
}

// Lengths are compared in whole milliseconds, so notes that differ by less can share the rendering
// made for the first of them. The returned reference stays valid as more notes are cached, because
// std::map does not move its elements.
const SampleBuffer& MusicBuilder::Note(Part part, int note, float seconds, int take) {
    NoteKey key{part, note, static_cast<int>(std::lround(seconds * 1000.0f)), take};
    auto it = notes_.find(key);
    if (it == notes_.end()) it = notes_.emplace(key, Render(part, note, seconds, take)).first;
    return it->second;
}

SampleBuffer MusicBuilder::Render(Part part, int note, float seconds, int take) {
    // The seed depends only on take and note, so a rendering does not change with the order in
    // which notes are first requested.
    Noise noise(0xA5A5u + 7919u * static_cast<uint32_t>(take) + 131u * static_cast<uint32_t>(note));
    switch (part) {
        case Part::Kick: return RenderKick(sampleRate_, noise);
        case Part::Snare: return RenderSnare(sampleRate_, noise);
        case Part::Hat: return RenderHat(sampleRate_, noise, false);
        case Part::OpenHat: return RenderHat(sampleRate_, noise, true);
        case Part::Shaker: return RenderShaker(sampleRate_, noise);
        case Part::Bass: return RenderBass(sampleRate_, note, seconds);
        case Part::Keys: return RenderKeys(sampleRate_, note, seconds);
        case Part::Pad: return RenderPad(sampleRate_, note, seconds);
        case Part::Pluck: return RenderPluck(sampleRate_, note, noise);
        case Part::Lead: return RenderLead(sampleRate_, note, seconds);
    }
    return {};
}

void MusicBuilder::Mix(const SampleBuffer& note, size_t startFrame, float gain, float pan, float send) {
    // Equal power: the centre is -3 dB in each ear.
    float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
    // A pan of 0.3 gives an angle of 1.02 and gains of 0.52 left and 0.85 right, whose squares add
    // up to 1. The send includes the note's gain, so a quiet note also gets a quiet reverb.
    float left = std::cos(angle) * gain, right = std::sin(angle) * gain, wet = send * gain;
    // A note running past the end is cut there, and one starting beyond it adds nothing. The
    // comparison comes first because the unsigned subtraction would otherwise wrap.
    size_t frames = std::min(note.Frames(), dry_.Frames() > startFrame ? dry_.Frames() - startFrame : 0);
    float* out = dry_.samples.data() + startFrame * 2;
    float* reverb = send_.samples.data() + startFrame;
    for (size_t i = 0; i < frames; ++i) {
        float v = note.samples[i];
        out[2 * i] += v * left;
        out[2 * i + 1] += v * right;
        reverb[i] += v * wet;
    }
}

// Uses take 0 every time, so all kicks are identical, and sends nothing to the reverb.
void MusicBuilder::Kick(float beat, float gain) { Mix(Note(Part::Kick, 0, 0), FrameOf(beat), gain, 0, 0); }

// The take counter is shared with the hats, shaker and plucks. Which take a hit gets therefore
// depends on the order of all those calls, and adding one shifts the takes after it.
void MusicBuilder::Snare(float beat, float gain) {
    Mix(Note(Part::Snare, 0, 0, NextTake(kDrumTakes)), FrameOf(beat), gain, 0.05f, reverbSend * 1.5f);
}

void MusicBuilder::Hat(float beat, float gain, bool open) {
    Mix(Note(open ? Part::OpenHat : Part::Hat, 0, 0, NextTake(kDrumTakes)), FrameOf(beat), gain, 0.3f,
        reverbSend * 0.5f);
}

void MusicBuilder::Shaker(float beat, float gain) {
    Mix(Note(Part::Shaker, 0, 0, NextTake(kDrumTakes)), FrameOf(beat), gain, -0.35f, reverbSend * 0.5f);
}

// The gate is nine tenths of the written length, which separates neighbouring notes: one beat at
// 120 bpm is held for 0.45 s.
void MusicBuilder::Bass(float beat, float beats, int note, float gain) {
    Mix(Note(Part::Bass, note, beats * BeatSeconds() * 0.9f), FrameOf(beat), gain, 0, 0);
}

void MusicBuilder::Keys(float beat, float beats, std::initializer_list<int> notes, float gain) {
    float seconds = beats * BeatSeconds();
    int i = 0, count = static_cast<int>(notes.size());
    for (int note : notes) {
        // Spreads the chord from left to right: four notes land at -0.3, -0.1, 0.1 and 0.3. A
        // single note stays in the centre, which also avoids dividing by zero.
        float pan = count > 1 ? -0.3f + 0.6f * static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        // A slight strum: the chord's notes land a few milliseconds apart, each a little unevenly.
        size_t strum = static_cast<size_t>(0.008f * static_cast<float>(i) * static_cast<float>(sampleRate_));
        // The random gain of 0.9 to 1 is applied while mixing, so the cached rendering can still
        // be shared. At 22050 Hz the third note starts 352 frames after the first.
        Mix(Note(Part::Keys, note, seconds), FrameOf(beat) + strum, gain * (0.9f + 0.1f * humanise_.Unit()), pan,
            reverbSend);
        ++i;
    }
}

void MusicBuilder::Pad(float beat, float beats, std::initializer_list<int> notes, float gain) {
    float seconds = beats * BeatSeconds();
    int i = 0;
    for (int note : notes) {
        // Chord notes alternate between left and right for width.
        Mix(Note(Part::Pad, note, seconds), FrameOf(beat), gain, i % 2 == 0 ? -0.4f : 0.4f, reverbSend * 1.6f);
        ++i;
    }
}

// Takes no length because the renderer fixes it at 0.9 s. Two takes alternate on the shared
// counter.
void MusicBuilder::Pluck(float beat, int note, float gain, float pan) {
    Mix(Note(Part::Pluck, note, 0, NextTake(2)), FrameOf(beat), gain, pan, reverbSend * 1.2f);
}

void MusicBuilder::Lead(float beat, float beats, int note, float gain) {
    Mix(Note(Part::Lead, note, beats * BeatSeconds()), FrameOf(beat), gain, 0.1f, reverbSend * 1.3f);
}

SampleBuffer MusicBuilder::Finish(bool loop) {
    Reverb room(sampleRate_, 0.7f, 0.4f);
    // The reverb must be added before the fold or trim below, so that its tail is carried round
    // the loop or kept in the ending.
    room.Process(send_, dry_, 1.0f);
    SampleBuffer out = std::move(dry_);
    if (loop) {
        out.FoldTail(FrameOf(static_cast<float>(TotalBeats())));
    } else {
        // Trimming comes before the fade, which would otherwise fall on silence. If nothing was
        // played the buffer becomes empty, and the steps below leave it so.
        size_t last = out.Frames();
        while (last > 0 && std::fabs(out.At(last - 1, 0)) + std::fabs(out.At(last - 1, 1)) < 1e-4f) --last;
        out.samples.resize(last * 2);
        out.FadeOut(0.05f);
    }
    // Levelling first gives SoftClip() a known range to work on: the 0.9 peak comes out at about
    // 0.83, while samples up to 0.5 pass unchanged.
    out.NormalizePeak(0.9f);
    out.SoftClip();
    return out;
}

}  // namespace kora::synth
