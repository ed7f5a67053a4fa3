/*
 * Turns marked-up UTF-8 text into characters that carry their own colour, size and weight. Walk
 * goes through the text once and hands each visible character to a callback; Parse collects the
 * styled characters, while Strip keeps just the codepoints, so both agree on what counts as a tag.
 * A tag has to pass twice: ReadTag checks its shape, then Walk checks its value, or for a closing
 * tag that something is open. If either check fails, the '<' goes out as an ordinary character and
 * reading resumes right after it.
 */
#include "platform/ui/RichText.h"

#include <charconv>
#include <cmath>

#include "platform/core/FromChars.h"
#include "platform/ui/Utf8.h"

namespace kora::RichText {
namespace {

struct NamedColor {
    const char* name;
    Color color;
};
constexpr NamedColor kNamed[] = {
    {"white", {1, 1, 1, 1}},       {"black", {0, 0, 0, 1}},       {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},    {"lime", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}},     {"magenta", {1, 0, 1, 1}},
};

// Gives 0 to 15, or -1 for a non-hex character, which makes ParseColor reject the whole colour.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes `out` only on success. Names must match exactly, in lower case.
bool ParseColor(std::string_view v, Color& out) {
    if (!v.empty() && v.front() == '#') {
        // '#' plus six or eight digits. The odd length also guarantees that v[i + 1] exists for
        // each pair read below.
        if (v.size() != 7 && v.size() != 9) return false;
        // Alpha starts at 1, so a six-digit colour is opaque. "#FF8000" gives 1, 128/255 (about
        // 0.5), 0 and 1.
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 1, k = 0; i < v.size(); i += 2, ++k) {
            int hi = Hex(v[i]), lo = Hex(v[i + 1]);
            if (hi < 0 || lo < 0) return false;
            ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    for (const auto& n : kNamed)
        if (v == n.name) {
            out = n.color;
            return true;
        }
    return false;
}

bool ParseSize(std::string_view v, float& out) {
    float f = 0;
    auto [end, ec] = FromChars(v.data(), v.data() + v.size(), f);
    // The number must use up the whole value, so "40px" is refused, as are zero, negatives and
    // anything above 1000.
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(f) || f <= 0 || f > 1000) return false;
    out = f;
    return true;
}

enum class Kind { Bold, Italic, Color, Size };
struct Tag {
    Kind kind;
    bool closing;
    std::string_view value;
};

// Reads a tag starting at text[i] == '<'; on success `length` covers it up to '>'.
bool ReadTag(std::string_view text, size_t i, Tag& tag, size_t& length) {
    // Takes the nearest '>', even one that belongs to a later tag. In "1 < 2 <b>" the first body
    // is " 2 <b", which is no known name, so that '<' stays literal and the real tag is read when
    // Walk reaches it.
    size_t close = text.find('>', i);
    if (close == std::string_view::npos) return false;
    std::string_view body = text.substr(i + 1, close - i - 1);
    length = close - i + 1;
    tag.closing = !body.empty() && body.front() == '/';
    if (tag.closing) body.remove_prefix(1);
    std::string_view name = body, value;
    if (size_t eq = body.find('='); eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = body.substr(eq + 1);
        // The length check keeps a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    }
    tag.value = value;
    if (name == "b") tag.kind = Kind::Bold;
    else if (name == "i") tag.kind = Kind::Italic;
    else if (name == "color") tag.kind = Kind::Color;
    else if (name == "size") tag.kind = Kind::Size;
    else return false;
    bool wantsValue = tag.kind == Kind::Color || tag.kind == Kind::Size;
    // Comparing the lengths also catches a bare '=': "</b=>" has an empty value but is still
    // refused.
    if (tag.closing) return value.empty() && name.size() == body.size();
    return wantsValue ? !value.empty() : body.size() == name.size();
}

// Walks the markup, calling emit(codepoint, style) for visible characters.
template <class Emit>
void Walk(std::string_view text, Color baseColor, float baseSize, bool baseBold, bool markup, Emit&& emit) {
    // The base entries are never popped, so back() always has something to return. Each kind of
    // tag has its own stack or counter, so tags of different kinds may close in any order.
    std::vector<Color> colors{baseColor};
    std::vector<float> sizes{baseSize};
    int bold = 0, italic = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (markup && text[i] == '<') {
            Tag tag{};
            size_t length = 0;
            if (ReadTag(text, i, tag, length)) {
                bool used = true;
                switch (tag.kind) {
                    case Kind::Bold:
                    case Kind::Italic: {
                        // A depth rather than a flag: after "<b><b>x</b>" the text is still bold.
                        // Italic is counted just to pair its tags, as StyledChar has no field for
                        // it.
                        int& depth = tag.kind == Kind::Bold ? bold : italic;
                        if (!tag.closing) ++depth;
                        else if (depth > 0) --depth;
                        else used = false;
                        break;
                    }
                    case Kind::Color:
                        if (tag.closing) {
                            used = colors.size() > 1;
                            if (used) colors.pop_back();
                        } else {
                            Color c;
                            used = ParseColor(tag.value, c);
                            if (used) colors.push_back(c);
                        }
                        break;
                    case Kind::Size:
                        if (tag.closing) {
                            used = sizes.size() > 1;
                            if (used) sizes.pop_back();
                        } else {
                            float s = 0;
                            used = ParseSize(tag.value, s);
                            if (used) sizes.push_back(s);
                        }
                        break;
                }
                if (used) {
                    i += length;
                    continue;
                }
            }
        }
        uint32_t cp = Utf8::Next(text, i);
        emit(cp, StyledChar{cp, colors.back(), sizes.back(), baseBold || bold > 0});
    }
}

}  // namespace

std::vector<StyledChar> Parse(std::string_view text, Color baseColor, float baseSize, bool baseBold, bool markup) {
    std::vector<StyledChar> out;
    // Each character takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    Walk(text, baseColor, baseSize, baseBold, markup, [&](uint32_t, const StyledChar& c) { out.push_back(c); });
    return out;
}

std::string Strip(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Walk(text, Color::White(), 1, false, true, [&](uint32_t cp, const StyledChar&) { Utf8::Append(out, cp); });
    return out;
}

}  // namespace kora::RichText
