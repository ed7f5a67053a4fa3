#include "frontend/InputHandOff.h"

#include <cmath>

namespace kora {
namespace {

// The keys a driver uses; any of them going down hands the car to the keyboard.
constexpr const char* kKeyboardKeys[] = {"Up",    "Down",      "Left",   "Right",  "W", "A", "S", "D",
                                         "Space", "LeftShift", "Escape", "Return", "P", "H", "F"};
constexpr const char* kPadButtons[] = {"PadA",
                                       "PadB",
                                       "PadX",
                                       "PadY",
                                       "PadBack",
                                       "PadStart",
                                       "PadLeftShoulder",
                                       "PadRightShoulder",
                                       "PadUp",
                                       "PadDown",
                                       "PadLeft",
                                       "PadRight",
                                       "PadLeftStick",
                                       "PadRightStick"};
constexpr const char* kPadAxes[] = {"LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"};

}  // namespace

InputHandOff::Device InputHandOff::Update(const Input& input) {
    const Device before = current_;
    bool touched = input.GetMouseButtonDown(0);
    for (const Input::Touch& t : input.Touches()) touched |= t.phase == Input::Touch::Phase::Began;
    bool keyboard = false;
    for (const char* k : kKeyboardKeys) keyboard |= input.GetKeyDown(k);
    bool pad = false;
    for (const char* b : kPadButtons) pad |= input.GetKeyDown(b);
    bool deflected = false;
    for (const char* a : kPadAxes) {
        const float v = input.Axis(a);
        deflected |= std::isfinite(v) && std::fabs(v) >= kStickTakeOver;
    }
    // A stick takes over when it is pushed, not for as long as it stays pushed, so a key pressed
    // while the stick is held still hands over to the keyboard.
    pad |= deflected && !axisWasDeflected_;
    axisWasDeflected_ = deflected;

    // Several at once in one frame: touch first (the buttons must show under the finger), then pad.
    if (touched)
        current_ = Device::Touch;
    else if (pad)
        current_ = Device::Gamepad;
    else if (keyboard)
        current_ = Device::Keyboard;
    changed_ = current_ != before;
    return current_;
}

const char* InputHandOff::Name(Device d) {
    switch (d) {
        case Device::Touch:
            return "touch";
        case Device::Keyboard:
            return "keyboard";
        case Device::Gamepad:
            return "gamepad";
    }
    return "";
}

}  // namespace kora
