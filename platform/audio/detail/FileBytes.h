/*
 * Loads a file in one read, checking its size before any memory is reserved for it.
 */
#pragma once
// Reads a whole sound file into memory, refusing one larger than the decoder accepts.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace kora::detail {

inline bool ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) {
    // Opening at the end lets tellg report the length, which is why the position is moved back
    // before reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::streamoff length = in.tellg();
    // The negative test comes first, as the cast would turn -1 into a huge number.
    if (length < 0 || static_cast<uint64_t>(length) > maxBytes) {
        error = path + ": size " + std::to_string(length) + " bytes is over the limit of " + std::to_string(maxBytes);
        return false;
    }
    bytes.resize(static_cast<size_t>(length));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) {
        error = path + ": read failed";
        return false;
    }
    return true;
}

}  // namespace kora::detail
