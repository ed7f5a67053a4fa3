/*
 * Turns a list of stored entries into one line of URL-safe text and back. Encode packs the entries
 * into a byte payload, appends a checksum and spells the result as base64url digits behind the
 * prefix; Decode undoes these steps in reverse order and stops at the first one that fails. Import
 * runs Decode to its end before it opens the store's atomic change, so a refused code never
 * reaches the store. The byte layout is written in Encode and read in Decode, so the two must
 * change together.
 */
#include "platform/storage/SaveCode.h"

#include <array>
#include <cstdint>
#include <set>

namespace kora {
namespace {

using Kind = StoredSettings::Entry::Kind;

// A character's position is its digit value, so reordering this string would make codes already
// handed out unreadable.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr size_t kChecksumBytes = 4;

uint32_t Checksum(std::string_view bytes) {
    uint32_t hash = 2166136261u;  // 32-bit FNV-1a: any one changed byte changes it
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
    // give another sum for the same payload.
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// Writes seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes
// 0xAC 0x02.
void PutVarint(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>(0x80 | (value & 0x7f));
        value >>= 7;
    }
    out += static_cast<char>(value);
}

std::string Base64Url(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    uint32_t bits = 0;
    int count = 0;
    for (const char c : bytes) {
        bits = (bits << 8) | static_cast<unsigned char>(c);
        count += 8;
        while (count >= 6) out += kAlphabet[(bits >> (count -= 6)) & 0x3f];
    }
    // Fills the last digit with zero bits on the right: the single byte 0xFF gives 63 and then 48,
    // "_w".
    if (count > 0) out += kAlphabet[(bits << (6 - count)) & 0x3f];
    return out;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
    static const std::array<int8_t, 256> value = [] {
        std::array<int8_t, 256> table{};
        table.fill(-1);
        for (size_t i = 0; i < kAlphabet.size(); ++i)
            table[static_cast<unsigned char>(kAlphabet[i])] = int8_t(i);
        return table;
    }();
    if (text.size() % 4 == 1) return std::nullopt;  // no whole byte ends there
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = value[static_cast<unsigned char>(c)];
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | uint32_t(v);
        count += 6;
        if (count >= 8) out += static_cast<char>((bits >> (count -= 8)) & 0xff);
    }
    // Here count is 0, 2 or 4. Refusing set leftover bits gives each byte string one spelling:
    // "_x" would otherwise decode to 0xFF just like "_w".
    if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;  // leftover bits an encoder leaves 0
    return out;
}

// Reads the payload strictly: every length within its limit and within the bytes there are.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    // Reads what PutVarint wrote. It gives up after ten bytes that all announce another, so the
    // shift stays below the 64 bits of the value.
    bool Varint(uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= bytes_.size()) return false;
            const auto byte = static_cast<unsigned char>(bytes_[at_++]);
            value |= uint64_t(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return true;
        }
        return false;
    }
    bool Bytes(size_t count, std::string& out) {
        // Compares with what remains instead of adding count to at_, because a huge count could
        // wrap the sum and pass. at_ never exceeds the size, so the subtraction cannot wrap.
        if (count > bytes_.size() - at_) return false;
        out.assign(bytes_.substr(at_, count));
        at_ += count;
        return true;
    }
    bool Done() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

std::string Damaged(const std::string& what) {
    return "That save code is damaged (" + what + "); nothing was changed";
}

}  // namespace

std::string SaveCode::Encode(const std::vector<StoredSettings::Entry>& entries) {
    std::string payload;
    PutVarint(payload, entries.size());
    for (const StoredSettings::Entry& entry : entries) {
        PutVarint(payload, entry.key.size());
        payload += entry.key;
        if (entry.kind == Kind::Int) {
            // This must stay a char: appending the string literal "\0" would add no byte at all.
            payload += '\0';
            const auto value = static_cast<uint32_t>(entry.intValue);
            // Zigzag: the sign moves to the lowest bit, so 1 becomes 2, -1 becomes 1 and -3
            // becomes 5, each a single byte.
            PutVarint(payload,
                      (value << 1) ^ (entry.intValue < 0 ? 0xffffffffu : 0u));  // small negatives stay short
        } else {
            payload += '\1';
            PutVarint(payload, entry.textValue.size());
            payload += entry.textValue;
        }
    }
    const uint32_t sum = Checksum(payload);
    // Lowest byte first by shifting, so the code does not depend on the machine's byte order.
    for (size_t i = 0; i < kChecksumBytes; ++i) payload += static_cast<char>((sum >> (8 * i)) & 0xff);
    return std::string(prefix) + Base64Url(payload);
}

std::string SaveCode::Export(const StoredSettings& store) {
    return Encode(store.List());
}

std::optional<std::vector<StoredSettings::Entry>> SaveCode::Decode(std::string_view code,
                                                                   std::string& error) {
    // Counts the raw text, white space included, before any of it is copied.
    if (code.size() > maxCodeChars) {
        error = "That text is too long to be a save code; nothing was changed";
        return std::nullopt;
    }
    std::string text;
    text.reserve(code.size());
    for (const char c : code)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') text += c;
    if (!text.starts_with(prefix)) {
        const bool newer = text.starts_with("KORA") && text.find('-') != std::string::npos;
        error = newer ? "That save code comes from another version of the game; nothing was changed"
                      : "That is not a save code (a save code starts with " + std::string(prefix) +
                            "); nothing was changed";
        return std::nullopt;
    }
    const std::string_view digits = std::string_view(text).substr(prefix.size());
    // Checked apart from FromBase64Url so that a wrong character gets its own message; after this,
    // decoding can fail only on the length or the leftover bits.
    if (digits.find_first_not_of(kAlphabet) != std::string_view::npos) {
        error = "That save code holds characters a save code cannot have; nothing was changed";
        return std::nullopt;
    }
    const std::optional<std::string> payload = FromBase64Url(digits);
    // The size check also keeps the subtraction below from wrapping.
    if (!payload || payload->size() < kChecksumBytes) {
        error = "That save code is incomplete (cut off) or mistyped; nothing was changed";
        return std::nullopt;
    }
    const std::string_view body = std::string_view(*payload).substr(0, payload->size() - kChecksumBytes);
    uint32_t stored = 0;
    for (size_t i = 0; i < kChecksumBytes; ++i)
        stored |= uint32_t(static_cast<unsigned char>((*payload)[body.size() + i])) << (8 * i);
    if (Checksum(body) != stored) {
        error =
            "That save code is incomplete or was changed (its checksum does not match); nothing was changed";
        return std::nullopt;
    }

    Reader read(body);
    uint64_t count = 0;
    if (!read.Varint(count)) return error = Damaged("no entry count"), std::nullopt;
    // Must come before the reserve, or a made-up count could ask for an enormous allocation.
    if (count > maxEntries) return error = Damaged(std::to_string(count) + " entries"), std::nullopt;
    std::vector<StoredSettings::Entry> entries;
    entries.reserve(count);
    std::set<std::string, std::less<>> keys;
    for (uint64_t i = 0; i < count; ++i) {
        StoredSettings::Entry entry{{}, Kind::Int, 0, {}};
        uint64_t keyBytes = 0;
        std::string kind;
        if (!read.Varint(keyBytes) || keyBytes == 0 || keyBytes > maxKeyBytes ||
            !read.Bytes(keyBytes, entry.key))
            return error = Damaged("entry " + std::to_string(i + 1) + " has no valid key"), std::nullopt;
        // Import writes entries in order, so a repeated key would silently let the last value win.
        if (!keys.insert(entry.key).second)
            return error = Damaged("the key '" + entry.key + "' appears twice"), std::nullopt;
        if (!read.Bytes(1, kind) || (kind[0] != '\0' && kind[0] != '\1'))
            return error = Damaged("the value of '" + entry.key + "' is of no known kind"), std::nullopt;
        uint64_t value = 0;
        // This one number is the zigzag value of an Int or the byte length of a Text, so it is
        // read before the kinds part.
        if (!read.Varint(value))
            return error = Damaged("the value of '" + entry.key + "' is cut off"), std::nullopt;
        if (kind[0] == '\0') {
            if (value > 0xffffffffu)
                return error = Damaged("the number of '" + entry.key + "' is too large"), std::nullopt;
            const auto zigzag = static_cast<uint32_t>(value);
            // Undoes the zigzag: 5 gives 2 with all bits flipped, which is -3.
            entry.intValue = static_cast<int>((zigzag >> 1) ^ (0u - (zigzag & 1)));
        } else {
            entry.kind = Kind::Text;
            if (value > maxTextBytes || !read.Bytes(value, entry.textValue))
                return error = Damaged("the text of '" + entry.key + "' is too long or cut off"),
                       std::nullopt;
        }
        entries.push_back(std::move(entry));
    }
    // Bytes left over mean the count and the content disagree, even though the checksum matched.
    if (!read.Done()) return error = Damaged("extra bytes after the last entry"), std::nullopt;
    return entries;
}

bool SaveCode::Import(StoredSettings& store, std::string_view code, std::string& error, size_t* imported) {
    const std::optional<std::vector<StoredSettings::Entry>> entries = Decode(code, error);
    if (!entries) return false;
    store.Atomically([&] {
        for (const StoredSettings::Entry& entry : *entries) {
            if (entry.kind == Kind::Int) {
                store.SetInt(entry.key, entry.intValue);
            } else {
                store.SetText(entry.key, entry.textValue);
            }
        }
    });
    // Set only on success, and counts every entry in the code, including those whose value the
    // store already had.
    if (imported) *imported = entries->size();
    error.clear();
    return true;
}

}  // namespace kora
