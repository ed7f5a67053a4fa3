#pragma once
// Which device the player drives with: the last one that was used. A key of the keyboard, a
// gamepad's button or stick, or a touch (the mouse's press counts as one, as on a desktop it is the
// pointer) takes over from the others in the frame it is used. Resting sticks and held-but-still
// keys do not take over, so a gamepad lying on the desk never steals the controls.

#include "platform/core/Input.h"

namespace kora {

class InputHandOff {
public:
    enum class Device { Touch, Keyboard, Gamepad };
    static constexpr float kStickTakeOver = 0.35f;  // axis deflection that counts as using the pad

    // Looks at this frame's input; returns the device in charge afterwards.
    Device Update(const Input& input);
    Device Current() const { return current_; }
    // True in the frame Update changed the device.
    bool Changed() const { return changed_; }
    static const char* Name(Device d);

private:
    Device current_ = Device::Touch;
    bool changed_ = false;
    bool axisWasDeflected_ = false;
};

}  // namespace kora
