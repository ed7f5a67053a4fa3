#pragma once
// The checksum kept with the stored values: the sum of one 64-bit hash per entry, so a write
// updates it from the entries it changes alone, and the order of the rows does not matter. It
// catches damage SQLite's own checks cannot see (a flipped byte inside a value), not tampering.

#include <cstdint>
#include <span>

#include "platform/storage/StoredSettings.h"

namespace kora {

uint64_t EntryHash(const StoredSettings::Entry& entry);
uint64_t ChecksumOf(std::span<const StoredSettings::Entry> entries);

}  // namespace kora
