/*
 * Expands one seed into four state words and steps them on each draw, so integer and real ranges
 * advance one shared sequence.
 */
#include "platform/core/Random.h"

namespace kora {
namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
    // Each call advances seed, so the four words differ and the state is never all zero, which
    // would yield only zeros.
    for (auto& s : s_) s = SplitMix(seed);
}

uint64_t Random::NextBits() {  // xoshiro256**
    uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    // The limit is a multiple of span: for span 10, the six highest 64-bit values are redrawn.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;  // reject the biased tail
    uint64_t r;
    do r = NextBits();
    while (r >= limit);
    return static_cast<int>(lo + static_cast<int64_t>(r % span));
}

// Dividing the top 24 bits by 2^24 - 1 makes exactly 1 reachable.
float Random::Value() { return static_cast<float>((NextBits() >> 40) / static_cast<double>((1ull << 24) - 1)); }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

}  // namespace kora
