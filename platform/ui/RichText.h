#pragma once
// Rich-text markup in Text strings: <b>..</b>, <i>..</i> (accepted, drawn upright: the game uses
// one upright family), <color=#RRGGBB>, <color=#RRGGBBAA> or <color=red>..</color>, and
// <size=40>..</size> (canvas units, like Text::fontSize). Tags nest. Anything that is not a
// well-formed known tag, and a closing tag with nothing open, stays as literal text, so a stray '<'
// in a translated string shows instead of swallowing the rest.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace kora {

struct StyledChar {
    uint32_t codepoint;
    Color color;
    float size;  // canvas units
    bool bold;
};

namespace RichText {

// Decodes `text` into styled characters. With `markup` false every character is literal.
std::vector<StyledChar> Parse(std::string_view text, Color baseColor, float baseSize, bool baseBold,
                              bool markup = true);

// The characters a player sees: the text with its recognised tags removed.
std::string Strip(std::string_view text);

}  // namespace RichText
}  // namespace kora
