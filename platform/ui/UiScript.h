#pragma once
// A scripted UI run, one command per line (blank lines and lines starting with '#' are skipped):
//   wait SECONDS              real seconds of the run's clock (unaffected by the game's time scale)
//   click PATH [HOLD]         presses the pointer on the centre of the Button (or any Selectable) at
//                             PATH, or else of the immediate-mode button labelled PATH, holds it for
//                             HOLD ("100ms", "0.5s"; 80 ms when not given, as a person clicks; at
//                             least one frame) and releases it there
//   click-at X Y [HOLD]       the same at a window pixel
//   key NAME                  presses and releases a key (names as in platform/core/Input.h, and the
//                             gamepad's buttons "PadA", "PadB", "PadX", "PadY", "PadStart", ...)
//   axis NAME VALUE           holds a gamepad axis (LeftX, LeftY, RightX, RightY, TriggerLeft,
//                             TriggerRight) at VALUE (-1..1) until the script sets it again
//   touch X Y [HOLD]          a finger on window pixel X Y, held HOLD (80 ms unless given), lifted
//   tilt X                    the device's sideways acceleration, in g (-2..2): a phone being tilted
//   expect-active PATH        the object exists and is active in the hierarchy
//   expect-inactive PATH      the object exists and is not
//   expect-text PATH TEXT     the object's Text shows TEXT: both compared as the player reads
//                             them (rich-text tags removed when the Text uses rich text, spaces at
//                             the ends of the label ignored), exactly;
//                             TEXT is the rest of the line, trimmed
//   expect-alpha PATH VALUE   the object's Image (else Text) is drawn at alpha VALUE (0..1, within 0.02)
//   expect-pref KEY VALUE     the stored setting KEY holds VALUE, as a whole number if KEY holds
//                             one, else as text (VALUE is the rest of the line)
//   place PATH X Y Z          moves the object to world position X Y Z at once (a physics body
//                             goes with it): a test's hand, e.g. to drop a car into a dead zone
//   screenshot FILE           asks the app for a picture of the window (skipped headless)
//   quit                      ends the run successfully
// PATH is an object path from a root ("Menu/Main/Play") or a name; a PATH or KEY containing spaces
// is written in double quotes.

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace kora {

class UiScript {
public:
    struct Command {
        enum class Kind { Wait, Click, ClickAt, Key, ExpectActive, ExpectInactive, ExpectText, ExpectPref, Screenshot, Quit, Place,
                          Axis, Touch, Tilt, ExpectAlpha };
        Kind kind;
        int line;             // 1-based
        std::string source;   // the line as written, trimmed
        std::string target;   // path, key name, setting key or file
        std::string value;    // expected text or value
        float seconds = 0;    // wait: how long; click, touch: how long the button is held
        float amount = 0;     // axis, tilt, expect-alpha: the value
        Vector2 at;
        Vector3 position;     // place: where to
    };

    // False with `error` ("FILE:LINE: `line`: what is wrong") on the first bad line.
    static bool Parse(const std::string& text, const std::string& fileName, UiScript& out, std::string& error);
    static bool Load(const std::string& path, UiScript& out, std::string& error);

    std::string fileName;
    std::vector<Command> commands;
};

}  // namespace kora
