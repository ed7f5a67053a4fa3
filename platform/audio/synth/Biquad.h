#pragma once
// A second-order filter (the usual cookbook low-pass, high-pass and band-pass). Its coefficients can
// be changed every sample for sweeps; the state carries over.

namespace kora::synth {

class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };

    Biquad(Kind kind, int sampleRate, float cutoffHz, float q = 0.7071f);
    void Set(float cutoffHz, float q);
    float Process(float x);

private:
    Kind kind_;
    float sampleRate_;
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One-pole low-pass: cheap smoothing (pink-ish noise, softened edges).
class OnePole {
public:
    OnePole(int sampleRate, float cutoffHz);
    float Process(float x) { return state_ += coefficient_ * (x - state_); }

private:
    float coefficient_;
    float state_ = 0;
};

}  // namespace kora::synth
