#pragma once
// The engine's one random source. Seedable, and the same sequence on every platform (no standard
// library distributions, whose results differ between implementations).

#include <cstdint>

namespace kora {

class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) { Seed(seed); }
    void Seed(uint64_t seed);
    // A whole number in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A real number in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    float Value();  // [0, 1]
    uint64_t NextBits();

private:
    uint64_t s_[4];
};

}  // namespace kora
