#include "platform/storage/SettingsChecksum.h"

#include <string_view>

namespace kora {
namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

void Mix(uint64_t& hash, std::string_view bytes) {
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
}

void MixNumber(uint64_t& hash, uint64_t value) {
    for (int i = 0; i < 8; ++i, value >>= 8) hash = (hash ^ (value & 0xff)) * kFnvPrime;
}

// FNV-1a changes with every single byte; this final scramble keeps a sum of hashes from
// cancelling out when two entries change in related ways.
uint64_t Scramble(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

uint64_t EntryHash(const StoredSettings::Entry& entry) {
    uint64_t hash = kFnvOffset;
    // Lengths first, so "ab" + "c" never hashes like "a" + "bc".
    MixNumber(hash, entry.key.size());
    Mix(hash, entry.key);
    if (entry.kind == StoredSettings::Entry::Kind::Int) {
        MixNumber(hash, 0);
        MixNumber(hash, static_cast<uint32_t>(entry.intValue));
    } else {
        MixNumber(hash, 1);
        MixNumber(hash, entry.textValue.size());
        Mix(hash, entry.textValue);
    }
    return Scramble(hash);
}

uint64_t ChecksumOf(std::span<const StoredSettings::Entry> entries) {
    uint64_t sum = 0;
    for (const StoredSettings::Entry& entry : entries) sum += EntryHash(entry);
    return sum;
}

}  // namespace kora
