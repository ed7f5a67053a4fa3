#pragma once
// std::from_chars for floats, where the C++ library lacks it (the browser build's libc++): the same
// contract (no locale, no leading spaces or '+', `ptr` just past the number) through strtof on a
// copy. Everywhere else it is std::from_chars itself.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace kora {

namespace detail {
// The stand-in itself, compiled everywhere so its contract can be checked against the real one.
inline std::from_chars_result StrtofFromChars(const char* first, const char* last, float& value) {
    const std::string text(first, last);
    if (text.empty() || text[0] == '+' || text[0] == ' ' || (text[0] >= '\t' && text[0] <= '\r'))
        return {first, std::errc::invalid_argument};
    // from_chars reads no hexadecimal prefix: "0x1p3" is the number 0 followed by "x1p3".
    const size_t sign = text[0] == '-' ? 1 : 0;
    if (text.size() > sign + 1 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X')) {
        value = sign ? -0.0f : 0.0f;
        return {first + sign + 1, std::errc()};
    }
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    value = parsed;
    return {ptr, std::errc()};
}
}  // namespace detail

inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::from_chars(first, last, value);
#else
    return detail::StrtofFromChars(first, last, value);
#endif
}

// Integers: std::from_chars has them everywhere.
template <typename Int>
std::from_chars_result FromChars(const char* first, const char* last, Int& value) {
    return std::from_chars(first, last, value);
}

// The other way: the shortest text that reads back as the same number (what std::to_chars gives,
// which the browser build's library lacks for floating point). `asFloat` reads it back as a 32-bit
// float, so 0.1f is "0.1", not "0.10000000149011612". Whole numbers print whole: 12000, not 1.2e+04.
inline std::string ShortestDecimal(double value, bool asFloat) {
    char buf[64];
    if (value == static_cast<double>(static_cast<long long>(value)) && value > -1e15 && value < 1e15) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
        return buf;
    }
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, value);
        const double back = std::strtod(buf, nullptr);
        if (asFloat ? static_cast<float>(back) == static_cast<float>(value) : back == value) break;
    }
    return buf;
}
inline std::string ShortestDecimal(float value) { return ShortestDecimal(value, true); }

}  // namespace kora
