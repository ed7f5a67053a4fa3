/*
 * Turns script text into a list of checked commands without running any of them. Load reads the
 * file and passes its text to Parse, which goes line by line: the first word picks a branch, and
 * the helpers then take arguments off the front of a shrinking view, or a hold time off its end.
 * Names and numbers are checked here, so a typo stops the script before it starts. The first bad
 * line ends parsing, and the commands before it stay in the output.
 */
#include "platform/ui/UiScript.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/core/FileRead.h"
#include "platform/core/FromChars.h"

namespace kora {
namespace {

// 4 << 20 is 4,194,304 bytes (4 MiB), the limit Load hands to ReadWholeFile.
constexpr size_t kMaxScriptBytes = 4u << 20;

// The result points into the caller's text, which must stay alive. A carriage return is dropped
// only at the end, so files with Windows line ends parse like the others.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Takes the first argument (a word, or a "quoted string") off `rest`.
bool TakeWord(std::string_view& rest, std::string& word) {
    rest = Trim(rest);
    if (rest.empty()) return false;
    if (rest.front() == '"') {
        // There are no escapes: the text runs to the next quote. `"Main Menu" 10` gives Main Menu
        // and leaves ` 10`. A missing closing quote or an empty pair counts as no argument.
        size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return false;
        word = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        return !word.empty();
    }
    size_t end = rest.find_first_of(" \t");
    word = std::string(rest.substr(0, end));
    // Without a blank, end is npos: substr accepts that as "to the end", but remove_prefix must
    // not go past the size.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return true;
}

// The whole text has to be one finite number: "1.5x" stops before the end and is refused, as are
// infinity and NaN. The value in out counts only when this returns true.
bool Number(std::string_view s, float& out) {
    s = Trim(s);
    auto [end, ec] = FromChars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// How long a click holds the button when the line does not say: about as long as a person's.
constexpr float kDefaultHoldSeconds = 0.08f;
constexpr float kMaxHoldSeconds = 60;

// A hold time at the end of a click line ("120ms", "0.5s"), taken off `rest`. False when the last
// word is not one (it then belongs to the path); `bad` is set when it looks like one but is out of
// range.
bool TakeHold(std::string_view& rest, float& seconds, bool& bad) {
    // A hold needs a blank before it, so in `click 5s` the word 5s is the path.
    size_t space = rest.find_last_of(" \t");
    if (space == std::string_view::npos) return false;
    std::string_view word = rest.substr(space + 1);
    float scale = 1;
    // "ms" is tested before "s" because it also ends in s; the other way round, "120ms" would
    // leave "120m", which is no number. Here it becomes 120 * 0.001 = 0.12 s.
    if (word.size() > 2 && word.substr(word.size() - 2) == "ms") {
        word.remove_suffix(2);
        scale = 0.001f;
    } else if (word.size() > 1 && word.back() == 's') {
        word.remove_suffix(1);
    } else {
        return false;
    }
    float value = 0;
    auto [end, ec] = FromChars(word.data(), word.data() + word.size(), value);
    // A path word that merely ends in s, such as "Settings", stops here with rest and seconds
    // untouched, so the caller's default hold survives.
    if (ec != std::errc() || end != word.data() + word.size() || word.front() == '-' || word.front() == '+') return false;
    seconds = value * scale;
    bad = !std::isfinite(seconds) || seconds < 0 || seconds > kMaxHoldSeconds;
    rest = Trim(rest.substr(0, space));
    return true;
}

bool KnownKey(const std::string& k) {
    static const char* const named[] = {"Up", "Down", "Left", "Right", "Space", "LeftShift", "Return", "Escape",
                                        "Backspace", "Tab"};
    for (const char* n : named)
        if (k == n) return true;
    static const char* const pad[] = {"PadA", "PadB", "PadX", "PadY", "PadBack", "PadStart", "PadLeftShoulder",
                                      "PadRightShoulder", "PadUp", "PadDown", "PadLeft", "PadRight"};
    for (const char* n : pad)
        if (k == n) return true;
    if (k.size() == 1 && ((k[0] >= 'A' && k[0] <= 'Z') || (k[0] >= '0' && k[0] <= '9'))) return true;
    // F alone has already passed as a letter. The length lets through two digits at most, and the
    // range then refuses F0 and F13.
    if (k.size() >= 2 && k.size() <= 3 && k[0] == 'F') {
        int n = 0;
        auto [end, ec] = std::from_chars(k.data() + 1, k.data() + k.size(), n);
        return ec == std::errc() && end == k.data() + k.size() && n >= 1 && n <= 12;
    }
    return false;
}

}  // namespace

bool UiScript::Parse(const std::string& text, const std::string& name, UiScript& out, std::string& error) {
    out = UiScript{};
    out.fileName = name;
    using Kind = Command::Kind;
    int lineNumber = 0;
    size_t pos = 0;
    // The last line may lack a newline: pos is then set to size + 1, which ends the loop. Text
    // that ends in a newline gives one more empty line, which is skipped.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view raw(text.data() + pos, (nl == std::string::npos ? text.size() : nl) - pos);
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        ++lineNumber;
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        // The braces matter: kind and line have no default of their own and would otherwise start
        // undefined.
        Command c{};
        c.line = lineNumber;
        c.source = std::string(line);
        auto fail = [&](const std::string& why) {
            error = name + ":" + std::to_string(lineNumber) + ": `" + c.source + "`: " + why;
            return false;
        };
        std::string_view rest = line;
        std::string word;
        // The result can be ignored: when the line starts with an unclosed quote, word stays empty
        // and ends up as an unknown command.
        TakeWord(rest, word);
        rest = Trim(rest);
        if (word == "wait") {
            c.kind = Kind::Wait;
            if (!Number(rest, c.seconds) || c.seconds < 0 || c.seconds > 86400)
                return fail("expected seconds (0 to 86400), found \"" + std::string(rest) + "\"");
        } else if (word == "click") {
            c.kind = Kind::Click;
            bool badHold = false;
            c.seconds = kDefaultHoldSeconds;
            // The hold comes off first because an unquoted path may contain spaces: `click Main
            // Menu 120ms` leaves the path Main Menu.
            if (TakeHold(rest, c.seconds, badHold) && badHold)
                return fail("hold time out of range (0 to 60 s)");
            c.target = std::string(rest);
            // The size test keeps a single quote character from counting as both the opening and
            // the closing one.
            if (c.target.size() >= 2 && c.target.front() == '"' && c.target.back() == '"')
                c.target = c.target.substr(1, c.target.size() - 2);
            if (c.target.empty()) return fail("expected the path of a button");
        } else if (word == "click-at" || word == "touch") {
            // A press at a point on the screen: the mouse's, or a finger's.
            c.kind = word == "touch" ? Kind::Touch : Kind::ClickAt;
            std::string x, y;
            bool badHold = false;
            c.seconds = kDefaultHoldSeconds;
            if (TakeHold(rest, c.seconds, badHold) && badHold)
                return fail("hold time out of range (0 to 60 s)");
            // The order counts: both words are taken before they are read as numbers, and anything
            // left over, as in `10 20 30`, is an error.
            if (!TakeWord(rest, x) || !TakeWord(rest, y) || !Trim(rest).empty() || !Number(x, c.at.x) ||
                !Number(y, c.at.y))
                return fail("expected two pixel coordinates X Y (and a hold time, e.g. 100ms)");
        } else if (word == "key") {
            c.kind = Kind::Key;
            c.target = std::string(rest);
            if (!KnownKey(c.target))
                return fail("unknown key \"" + c.target + "\" (Up, Down, Left, Right, A-Z, 0-9, Space, LeftShift, "
                            "Return, Escape, Backspace, Tab, F1-F12, PadA, PadB, ...)");
        } else if (word == "axis") {
            c.kind = Kind::Axis;
            std::string v;
            static const char* const axes[] = {"LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"};
            bool known = false;
            if (TakeWord(rest, c.target))
                for (const char* a : axes) known |= c.target == a;
            // The range is tested after Number has succeeded, so it never judges a value that was
            // not parsed.
            if (!known || !TakeWord(rest, v) || !Trim(rest).empty() || !Number(v, c.amount) || c.amount < -1 || c.amount > 1)
                return fail("expected a gamepad axis (LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight) and a value -1..1");
        } else if (word == "tilt") {
            c.kind = Kind::Tilt;
            if (!Number(rest, c.amount) || c.amount < -2 || c.amount > 2)
                return fail("expected the sideways acceleration in g (-2 to 2)");
        } else if (word == "expect-alpha") {
            c.kind = Kind::ExpectAlpha;
            std::string v;
            if (!TakeWord(rest, c.target) || !TakeWord(rest, v) || !Trim(rest).empty() || !Number(v, c.amount) ||
                c.amount < 0 || c.amount > 1)
                return fail("expected an object path and an alpha 0..1");
        } else if (word == "expect-active" || word == "expect-inactive") {
            c.kind = word == "expect-active" ? Kind::ExpectActive : Kind::ExpectInactive;
            if (!TakeWord(rest, c.target) || !Trim(rest).empty()) return fail("expected one object path");
        } else if (word == "expect-text") {
            c.kind = Kind::ExpectText;
            if (!TakeWord(rest, c.target)) return fail("expected an object path and the text");
            // Nothing after the path is valid and means an empty text. Quotes around the expected
            // text are kept as part of it.
            c.value = std::string(Trim(rest));
        } else if (word == "expect-pref") {
            c.kind = Kind::ExpectPref;
            if (!TakeWord(rest, c.target)) return fail("expected a setting key and its value");
            c.value = std::string(Trim(rest));
        } else if (word == "place") {
            c.kind = Kind::Place;
            std::string x, y, z;
            if (!TakeWord(rest, c.target) || !TakeWord(rest, x) || !TakeWord(rest, y) || !TakeWord(rest, z) ||
                !Trim(rest).empty() || !Number(x, c.position.x) || !Number(y, c.position.y) || !Number(z, c.position.z))
                return fail("expected an object path and a world position X Y Z");
        } else if (word == "screenshot") {
            c.kind = Kind::Screenshot;
            // The name is the rest of the line, so it may contain spaces, and quotes would become
            // part of it.
            c.target = std::string(rest);
            if (c.target.empty()) return fail("expected a file name");
        } else if (word == "quit") {
            c.kind = Kind::Quit;
            if (!rest.empty()) return fail("quit takes nothing after it");
        } else {
            return fail("unknown command \"" + word +
                        "\" (wait, click, click-at, key, axis, touch, tilt, expect-active, expect-inactive, "
                        "expect-text, expect-alpha, expect-pref, place, screenshot, quit)");
        }
        out.commands.push_back(std::move(c));
    }
    return true;
}

bool UiScript::Load(const std::string& path, UiScript& out, std::string& error) {
    std::string text;
    if (!ReadWholeFile(path, kMaxScriptBytes, text, error)) return false;
    // A zero byte marks binary data, and also UTF-16 text, where plain letters carry one each.
    if (text.find('\0') != std::string::npos) {
        error = path + ": not a text file";
        return false;
    }
    return Parse(text, path, out, error);
}

}  // namespace kora
