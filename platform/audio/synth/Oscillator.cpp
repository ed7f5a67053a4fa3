#include "platform/audio/synth/Oscillator.h"

#include <cmath>

namespace kora::synth {
namespace {
// Polynomial residual of a band-limited step at phase t with phase increment dt.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0;
}
}  // namespace

Oscillator::Oscillator(Wave wave, int sampleRate, float startPhase)
    : wave_(wave), inverseRate_(1.0f / static_cast<float>(sampleRate)), phase_(startPhase - std::floor(startPhase)) {
    // The integrator starts where the triangle is at this phase, so it swings -1..1 with no offset.
    triangleState_ = phase_ < 0.5f ? -1.0f + 4.0f * phase_ : 3.0f - 4.0f * phase_;
}

float Oscillator::Next(float frequencyHz) {
    float dt = std::fabs(frequencyHz) * inverseRate_;
    if (dt > 0.5f) dt = 0.5f;  // above Nyquist nothing useful can be made
    float t = phase_;
    float out = 0;
    switch (wave_) {
        case Wave::Sine: out = SinCycles(t); break;
        case Wave::Saw: out = 2.0f * t - 1.0f - PolyBlep(t, dt); break;
        case Wave::Square:
        case Wave::Triangle: {
            float pw = wave_ == Wave::Triangle ? 0.5f : pulseWidth;
            float square = t < pw ? 1.0f : -1.0f;
            square += PolyBlep(t, dt);
            float t2 = t + 1.0f - pw;
            square -= PolyBlep(t2 - std::floor(t2), dt);
            if (wave_ == Wave::Square) {
                out = square;
            } else {
                // A leaky integral of the band-limited square is a band-limited triangle.
                triangleState_ = dt * square * 4.0f + (1.0f - 0.0005f) * triangleState_;
                out = triangleState_;
            }
            break;
        }
    }
    phase_ += dt;
    if (phase_ >= 1.0f) phase_ -= 1.0f;
    return out;
}

float MidiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

}  // namespace kora::synth
