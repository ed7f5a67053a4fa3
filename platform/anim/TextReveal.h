#pragma once
// The in-between texts of a text tween. Two styles:
//   scrambleDigits: the whole target shows at once, but its digits not yet revealed are random
//                   digits; digits are revealed left to right as progress grows (a counting score).
//   otherwise:      the target types itself out left to right, one character at a time.
// With richText, tags ("<b>", "<color=#ff0>", "</size>") are copied whole and never scrambled or cut,
// so every in-between text stays well-formed. Characters are UTF-8 code points, never split.
// At progress 1 the result is exactly the target.

#include <string>

namespace kora {

class Random;

class TextReveal {
public:
    static std::string Frame(const std::string& target, float progress, bool scrambleDigits, bool richText,
                             Random& random);
};

}  // namespace kora
