/*
 * Computes filter coefficients from a cutoff and a q, then runs samples through them one at a time
 * using the last two inputs and outputs.
 */
#include "platform/audio/synth/Biquad.h"

#include <algorithm>
#include <cmath>

namespace kora::synth {

Biquad::Biquad(Kind kind, int sampleRate, float cutoffHz, float q)
    : kind_(kind), sampleRate_(static_cast<float>(sampleRate)) {
    Set(cutoffHz, q);
}

// Leaves the sample history alone, so a sweep continues without a restart. The cutoff is held
// below half the sample rate (at most 21600 Hz at 48000) and q above zero, which keeps alpha
// finite and a0 above 1.
void Biquad::Set(float cutoffHz, float q) {
    float f = std::clamp(cutoffHz, 10.0f, sampleRate_ * 0.45f);
    q = std::max(q, 0.05f);
    float w = 6.28318530718f * f / sampleRate_;
    float cosw = std::cos(w), alpha = std::sin(w) / (2.0f * q);
    float a0 = 1.0f + alpha;
    switch (kind_) {
        case Kind::LowPass:
            b0_ = (1.0f - cosw) * 0.5f;
            b1_ = 1.0f - cosw;
            b2_ = b0_;
            break;
        case Kind::HighPass:
            b0_ = (1.0f + cosw) * 0.5f;
            b1_ = -(1.0f + cosw);
            b2_ = b0_;
            break;
        case Kind::BandPass:  // 0 dB peak gain
            b0_ = alpha;
            b1_ = 0;
            b2_ = -alpha;
            break;
    }
    b0_ /= a0;
    b1_ /= a0;
    b2_ /= a0;
    a1_ = -2.0f * cosw / a0;
    a2_ = (1.0f - alpha) / a0;
}

float Biquad::Process(float x) {
    float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    if (!std::isfinite(y)) y = 0;  // a runaway sweep must not poison the rest of the clip
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

// The share of the gap closed per sample: 1000 Hz at 48000 gives about 0.12.
OnePole::OnePole(int sampleRate, float cutoffHz)
    : coefficient_(1.0f - std::exp(-6.28318530718f * cutoffHz / static_cast<float>(sampleRate))) {}

}  // namespace kora::synth
