#pragma once
// A phase-accumulating oscillator. Saw and square are band-limited (polyBLEP) so high notes do not
// alias into buzz at the low sample rates the game uses.

namespace kora::synth {

class Oscillator {
public:
    enum class Wave { Sine, Triangle, Saw, Square };

    Oscillator(Wave wave, int sampleRate, float startPhase = 0);

    // The next sample (-1..1) at `frequencyHz`; the frequency may change every sample.
    float Next(float frequencyHz);
    float Phase() const { return phase_; }  // 0..1
    float pulseWidth = 0.5f;                // square only: fraction of the cycle that is high

private:
    Wave wave_;
    float inverseRate_;
    float phase_;
    float triangleState_ = 0;
};

// Frequency of a MIDI note number (69 = A 440 Hz).
float MidiToHz(float note);

// sin(2 pi cycles), for any number of cycles, to within 0.1 % (harmonics below -60 dB): much
// cheaper than std::sin in the music's inner loops.
inline float SinCycles(float cycles) {
    float x = cycles - static_cast<float>(static_cast<long long>(cycles));  // -1..1
    if (x < 0) x += 1.0f;
    x = x < 0.5f ? x : x - 1.0f;  // -0.5..0.5
    float y = 8.0f * x * (1.0f - 2.0f * (x < 0 ? -x : x));  // parabola through the sine's peaks
    return 0.225f * (y * (y < 0 ? -y : y) - y) + y;
}

}  // namespace kora::synth
