/*
 * Finds the byte range of a value in JSON text and changes one object member by splicing
 * characters there, so the document is never reprinted from a parsed tree. Find splits the pointer
 * with Tokens and moves one Scanner forward, entering one object or array per token. SetMember
 * calls Find for the object and then for the member, and edits the text only after both searches.
 * Format stands apart: it turns a parsed value into one-line text that can serve as SetMember's
 * valueText.
 */
#include "platform/core/JsonText.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/FromChars.h"

namespace kora::JsonText {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A forgiving scanner over text that the loader has already accepted: it only needs to step over
// values and read keys, so it checks no more than it must to stay in bounds.
struct Scanner {
    // Held by reference: the string must outlive the scanner and stay unchanged while i is in use.
    const std::string& t;
    size_t i = 0;

    void SkipSpace() {
        while (i < t.size() && IsSpace(t[i])) ++i;
    }
    // On success i ends one past the closing quote; ReadKey and SkipValue both rely on that.
    bool SkipString() {
        if (i >= t.size() || t[i] != '"') return false;
        for (++i; i < t.size(); ++i) {
            // Steps over the escaped character too, so an escaped quote does not end the string.
            if (t[i] == '\\') {
                ++i;
            } else if (t[i] == '"') {
                ++i;
                return true;
            }
        }
        return false;
    }
    bool ReadKey(std::string& key) {
        const size_t start = i;
        if (!SkipString()) return false;
        try {
            key = nlohmann::json::parse(t.begin() + static_cast<std::ptrdiff_t>(start),
                                        t.begin() + static_cast<std::ptrdiff_t>(i))
                      .get<std::string>();
        } catch (const nlohmann::json::exception&) {
            return false;
        }
        return true;
    }
    bool SkipValue() {
        SkipSpace();
        if (i >= t.size()) return false;
        const char c = t[i];
        if (c == '"') return SkipString();
        if (c == '{' || c == '[') {
            // One counter serves both bracket kinds, without checking that they pair up. Strings
            // are skipped whole, so brackets inside them do not count.
            int depth = 0;
            for (; i < t.size(); ++i) {
                const char d = t[i];
                if (d == '"') {
                    if (!SkipString()) return false;
                    // SkipString has already passed the closing quote; this cancels the loop's own
                    // ++i, which would otherwise jump over a bracket.
                    --i;
                } else if (d == '{' || d == '[') {
                    ++depth;
                } else if (d == '}' || d == ']') {
                    if (--depth == 0) {
                        ++i;
                        return true;
                    }
                }
            }
            return false;
        }
        // A number, true, false or null runs to the next space, comma or closing bracket. An empty
        // run, such as a comma where a value is due, is a failure.
        const size_t start = i;
        while (i < t.size() && !IsSpace(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']') ++i;
        return i > start;
    }
};

// "/a/b" gives "a" and "b", and the leading slash may be left out. "" gives no tokens, while "/"
// gives one empty token, which names the member with the empty key.
std::vector<std::string> Tokens(std::string_view pointer) {
    std::vector<std::string> out;
    if (pointer.empty()) return out;
    size_t at = pointer[0] == '/' ? 1 : 0;
    for (;;) {
        const size_t slash = pointer.find('/', at);
        std::string token(pointer.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
        // "~1" is "/" and "~0" is "~" inside a token (override keys hold child paths).
        for (size_t p; (p = token.find("~1")) != std::string::npos;) token.replace(p, 2, "/");
        // Must follow the "~1" pass: "~01" then ends as "~1", while the other order would turn it
        // into "/".
        for (size_t p; (p = token.find("~0")) != std::string::npos;) token.replace(p, 2, "~");
        out.push_back(std::move(token));
        if (slash == std::string_view::npos) break;
        at = slash + 1;
    }
    return out;
}

// Numbers that came from 32-bit floats read back as floats: 0.1, not 0.10000000149011612.
std::string FormatNumber(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.dump();
    const double d = v.get<double>();
    // The flag is true when the value survives a trip through float: 0.10000000149011612 does, the
    // double 0.1 does not and keeps its double digits.
    return ShortestDecimal(d, static_cast<double>(static_cast<float>(d)) == d);
}

}  // namespace

// In {"a": [1, 22]} the pointer "/a/1" gives bytes 10 to 12, the digits of 22. Whitespace around
// the value stays outside the span.
std::optional<Span> Find(const std::string& text, std::string_view pointer) {
    Scanner s{text};
    for (const std::string& token : Tokens(pointer)) {
        s.SkipSpace();
        if (s.i >= text.size()) return std::nullopt;
        if (text[s.i] == '{') {
            ++s.i;
            bool found = false;
            for (;;) {
                s.SkipSpace();
                if (s.i >= text.size() || text[s.i] == '}') return std::nullopt;
                std::string key;
                if (!s.ReadKey(key)) return std::nullopt;
                s.SkipSpace();
                if (s.i >= text.size() || text[s.i] != ':') return std::nullopt;
                ++s.i;
                // The search stops at the first match, so with duplicate keys the earliest member
                // is the one found and edited.
                if (key == token) {
                    found = true;
                    break;
                }
                if (!s.SkipValue()) return std::nullopt;
                s.SkipSpace();
                if (s.i < text.size() && text[s.i] == ',') ++s.i;
            }
            if (!found) return std::nullopt;
        } else if (text[s.i] == '[') {
            size_t index = 0;
            auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
            // The whole token must be digits: "1x", "-" and an empty token all lead nowhere.
            if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
            ++s.i;
            // Passes index values with their commas. In [1, 2] index 2 fails here, because "]"
            // follows the second value; index 0 of an empty array fails at the check after the
            // loop.
            for (size_t k = 0; k < index; ++k) {
                if (!s.SkipValue()) return std::nullopt;
                s.SkipSpace();
                if (s.i >= text.size() || text[s.i] != ',') return std::nullopt;
                ++s.i;
            }
            s.SkipSpace();
            if (s.i >= text.size() || text[s.i] == ']') return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    s.SkipSpace();
    const size_t begin = s.i;
    if (!s.SkipValue()) return std::nullopt;
    return Span{begin, s.i};
}

// valueText goes in unchecked, so the caller must pass valid JSON. On failure text is left as it
// was. Spans found earlier in the same text may be stale after a successful call.
bool SetMember(std::string& text, std::string_view objectPointer, const std::string& key,
               const std::string& valueText, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const auto object = Find(text, objectPointer);
    if (!object || text[object->begin] != '{')
        return fail("no object at " + std::string(objectPointer.empty() ? "/" : objectPointer));
    std::string pointer(objectPointer);
    std::string escaped = key;
    // Tildes go first, or the tilde of each new "~1" would be escaped again. Moving p by 2 passes
    // the inserted pair: "a/b" becomes "a~1b".
    for (size_t p = 0; (p = escaped.find('~', p)) != std::string::npos; p += 2) escaped.replace(p, 1, "~0");
    for (size_t p = 0; (p = escaped.find('/', p)) != std::string::npos; p += 2) escaped.replace(p, 1, "~1");
    if (const auto member = Find(text, pointer + "/" + escaped)) {
        text.replace(member->begin, member->end - member->begin, valueText);
        return true;
    }
    // Append after the last member, in the object's own layout.
    size_t close = object->end - 1;  // the '}'
    // Backs up over the whitespace before the brace, so the new text lands right after the last
    // member, or right after "{" when there is none.
    size_t last = close;
    while (last > object->begin && IsSpace(text[last - 1])) --last;
    const bool empty = last == object->begin + 1;
    const std::string member = nlohmann::json(key).dump() + ": " + valueText;
    const std::string_view inside(text.data() + object->begin, close - object->begin);
    // With no line break between the braces the member joins the same line: {"a": 1} becomes {"a":
    // 1, "b": 2}.
    if (inside.find('\n') == std::string_view::npos) {
        text.insert(last, empty ? member : ", " + member);
        return true;
    }
    // One member per line: copy the indent of the line the last member starts on.
    size_t lineStart = text.rfind('\n', last - 1);
    // When no line break lies between "{" and the insertion point, the scan starts at "{" itself
    // and finds no indent.
    lineStart = lineStart == std::string::npos || lineStart < object->begin ? object->begin : lineStart + 1;
    size_t indentEnd = lineStart;
    while (indentEnd < last && (text[indentEnd] == ' ' || text[indentEnd] == '\t')) ++indentEnd;
    std::string indent = text.substr(lineStart, indentEnd - lineStart);
    if (empty) indent += "  ";
    // The old whitespace before "}" now follows the new member, so the brace keeps its own line.
    text.insert(last, (empty ? "\n" : ",\n") + indent + member);
    return true;
}

std::string Format(const nlohmann::json& value) {
    if (value.is_number()) return FormatNumber(value);
    if (value.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + Format(value[i]);
        return out + "]";
    }
    if (value.is_object()) {
        std::string out = "{";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            out += (first ? "" : ", ") + nlohmann::json(it.key()).dump() + ": " + Format(it.value());
            first = false;
        }
        return out + "}";
    }
    return value.dump();
}

}  // namespace kora::JsonText
