#pragma once
// Edits a JSON file's text in place: finds a value by its JSON pointer ("/objects/3/components/1")
// and sets one member of an object, leaving every other byte as written (key order, spacing,
// "comment" members, line breaks). The inspector's "Save to file" writes tuned values this way.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kora::JsonText {

struct Span {
    size_t begin = 0;  // first byte of the value
    size_t end = 0;    // one past its last byte
};

// The span of the value at `pointer` ("" is the whole document), or nothing when the text is not
// valid there or the pointer leads nowhere.
std::optional<Span> Find(const std::string& text, std::string_view pointer);

// Sets member `key` of the object at `objectPointer` to `valueText` (already JSON): replaces the
// value when the member is there, appends the member after the last one otherwise, following the
// object's own layout (one line, or one member per line with the same indent). False, with the
// reason in *error, when the pointer does not name an object.
bool SetMember(std::string& text, std::string_view objectPointer, const std::string& key,
               const std::string& valueText, std::string* error = nullptr);

// A value in the house style of the content files: [1, 2.5, -3], {"a": 1, "b": "x"}, numbers that
// came from 32-bit floats in their shortest form (0.1, not 0.10000000149011612).
std::string Format(const nlohmann::json& value);

}  // namespace kora::JsonText
