#pragma once
// The save code: every stored value as one line of text a player can carry to another device.
// "KORA1-" then base64url (no padding) of the entries (kind, key, value, lengths as varints) and a
// 32-bit checksum of them. Reading a code checks all of it before anything is written, so a
// mistyped, cut-off, altered or oversized code changes nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/StoredSettings.h"

namespace kora {

struct SaveCode {
    static constexpr std::string_view prefix = "KORA1-";
    static constexpr size_t maxCodeChars = 256 * 1024;  // longer pasted texts are refused unread
    static constexpr size_t maxEntries = 4096;
    static constexpr size_t maxKeyBytes = 256;
    static constexpr size_t maxTextBytes = 16 * 1024;

    static std::string Export(const StoredSettings& store);
    static std::string Encode(const std::vector<StoredSettings::Entry>& entries);

    // The entries of a whole, sound code, or nullopt with `error` a sentence for the player. Spaces
    // and line breaks anywhere in the code are ignored (a pasted code may be wrapped).
    static std::optional<std::vector<StoredSettings::Entry>> Decode(std::string_view code,
                                                                    std::string& error);

    // Decodes, then writes every value of the code in one all-or-nothing change (keys the code
    // does not hold are kept). False, with `error`, when the code was refused: nothing changed.
    // A code that was taken but could not reach the disk yet still returns true: see store.Saved().
    static bool Import(StoredSettings& store, std::string_view code, std::string& error,
                       size_t* imported = nullptr);
};

}  // namespace kora
