#pragma once
// Deterministic white noise (xorshift), so every start-up synthesises the same clips.

#include <cstdint>

namespace kora::synth {

class Noise {
public:
    explicit Noise(uint32_t seed = 0x9E3779B9u) : state_(seed ? seed : 1u) {}

    // Uniform in -1..1.
    float White() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) * (2.0f / 4294967295.0f) - 1.0f;
    }
    // Uniform in 0..1.
    float Unit() { return 0.5f * (White() + 1.0f); }

private:
    uint32_t state_;
};

}  // namespace kora::synth
