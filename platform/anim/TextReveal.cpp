/*
 * Builds one in-between text of a text tween from the full target and a progress value. The target
 * is cut into units (a whole tag, a digit or another character) and the output is put together
 * from those units, so a tag or a multi-byte character is not cut in half.
 */
#include "platform/anim/TextReveal.h"

#include <cmath>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace kora {
namespace {

struct Unit {
    enum class Kind { Tag, Digit, Other };
    size_t begin, length;
    Kind kind;
};

size_t CodePointLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 shifted right by 5 is 0x6, so 2 bytes. A stray
    // continuation byte such as 0xA9 counts as 1.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A truncated or malformed sequence counts byte by byte rather than running off the end.
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

std::vector<Unit> Split(const std::string& s, bool richText) {
    std::vector<Unit> units;
    for (size_t i = 0; i < s.size();) {
        if (richText && s[i] == '<') {
            size_t close = s.find('>', i + 1);
            // A '<' with no '>' after it, or another '<' first, is ordinary text.
            size_t nextOpen = s.find('<', i + 1);
            // If the next '<' is at 3 and the '>' at 5, the '<' at 1 stays text and the one at 3
            // starts a tag.
            if (close != std::string::npos && (nextOpen == std::string::npos || close < nextOpen)) {
                units.push_back({i, close - i + 1, Unit::Kind::Tag});
                i = close + 1;
                continue;
            }
        }
        size_t n = CodePointLength(s, i);
        bool digit = s[i] >= '0' && s[i] <= '9';
        units.push_back({i, n, digit ? Unit::Kind::Digit : Unit::Kind::Other});
        i += n;
    }
    return units;
}

}  // namespace

std::string TextReveal::Frame(const std::string& target, float progress, bool scrambleDigits, bool richText,
                              Random& random) {
    if (!(progress < 1)) return target;  // also catches NaN
    // Only a negative progress is changed here; casting a negative product to size_t below would
    // be undefined.
    progress = Mathf::Clamp01(progress);
    std::vector<Unit> units = Split(target, richText);
    std::string out;
    out.reserve(target.size());
    if (scrambleDigits) {
        size_t digits = 0;
        for (const Unit& u : units) digits += u.kind == Unit::Kind::Digit;
        // For "1250" at progress 0.6, floor(2.4) keeps the 1 and the 2 and randomises the last two
        // digits.
        auto revealed = static_cast<size_t>(std::floor(progress * static_cast<float>(digits)));
        size_t seen = 0;
        for (const Unit& u : units) {
            if (u.kind == Unit::Kind::Digit && seen++ >= revealed)
                out += static_cast<char>('0' + random.Range(0, 10));
            else
                out.append(target, u.begin, u.length);
        }
        return out;
    }
    size_t visible = 0;
    for (const Unit& u : units) visible += u.kind != Unit::Kind::Tag;
    auto shown = static_cast<size_t>(std::floor(progress * static_cast<float>(visible)));
    size_t seen = 0;
    // The || leaves tags uncounted: a bold "Hi!" at 0.5 shows floor(1.5) = 1 character, so both
    // tags and the H come out.
    for (const Unit& u : units)
        if (u.kind == Unit::Kind::Tag || seen++ < shown) out.append(target, u.begin, u.length);
    return out;
}

}  // namespace kora
