#pragma once
// The on-screen driving controls object: turns the player's keys, gamepad, touch buttons and device
// tilt into the inputs of a car's VehicleController every physics step. Mode 0 steers with the
// on-screen Left/Right buttons, mode 1 by tilting the device (on desktop the mouse's horizontal
// position from the screen centre stands in for the tilt). Keys and gamepad work in both modes.
//
// The key map is data: the project settings' input bindings, actions "Throttle", "Brake",
// "SteerLeft", "SteerRight", "Handbrake", "Nitro", each a list of key names or "axis:NAME" /
// "axis:-NAME" (a gamepad axis, or its negative side). An action missing there uses the defaults of
// DefaultBinding; an action bound to an empty list is unbound. While the car's own Autopilot runs,
// the controls leave the car alone.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace kora {

class Input;
class VehicleController;

class DrivingControls final : public Component {
public:
    enum class TouchButton { Left, Right, Gas, Brake, Nitro, Handbrake, Count };

    int mode = 0;                         // 0: steering buttons, 1: tilt
    Handle<VehicleController> vehicle;    // empty: the car of the object tagged "Player"
    float screenWidthPx = 1280;           // the window's width, for the mouse stand-in for tilt
    float tiltFullLockG = 0.45f;          // sideways acceleration (g) that gives full steering
    float mouseFullLockFraction = 0.6f;   // of the half screen width, for full steering
    float tiltDeadZone = 0.04f;           // of full steering, around the neutral attitude
    float tiltNeutral = 0;                // raw tilt (-1..1) that steers straight: the calibrated attitude
    float tiltSensitivity = 1;            // steering per unit of tilt past the dead zone (0.25..3)
    float axisDeadZone = 0.12f;           // gamepad axes
    float steerRisePerSecond = 5;         // keys and buttons steer in over about 0.2 s
    float steerReturnPerSecond = 8;       // and centre faster

    static void Fields(FieldVisitor& f, DrivingControls& c);

    void SetMode(int newMode) { mode = newMode == 1 ? 1 : 0; }
    // The UI's on-screen buttons: "Left", "Right", "Gas", "Brake", "Nitro", "Handbrake". An unknown
    // name is logged and ignored.
    void SetTouchButton(std::string_view name, bool down);
    bool IsTouchButtonDown(TouchButton b) const { return touch_[static_cast<int>(b)]; }
    void ReleaseTouchButtons();

    // The action's strength now, 0..1, over its bound keys (0 or 1) and axes.
    float ActionValue(std::string_view action) const;
    // The bindings in force for an action: the project's, or the defaults when it names none.
    const std::vector<std::string>& Binding(std::string_view action) const;
    static const std::vector<std::string>& DefaultBinding(std::string_view action);
    // The tilt steering now, -1..1 (device tilt, or the mouse on desktop), shaped by ShapeTilt.
    float TiltSteer() const;
    // The attitude before calibration, -1..1 at full lock: the device's sideways g over
    // tiltFullLockG, or on desktop the mouse's offset from the screen centre. Calibrating stores it
    // as tiltNeutral.
    float RawTilt() const;
    static float RawTilt(const Input& input, float screenWidthPx, float tiltFullLockG = 0.45f,
                         float mouseFullLockFraction = 0.6f);
    // Steering for a raw tilt: measured from `neutral`, each side stretched so that the far end of
    // the raw range still reaches full lock; then the dead zone (a fraction of that side, the range
    // after it starting again from 0) and the sensitivity, clamped to -1..1. Non-finite input: 0.
    static float ShapeTilt(float raw, float neutral, float deadZone, float sensitivity);
    VehicleController* Target();

    void OnPhysicsStep() override;
    void OnDisabled() override;

private:
    float KeyValue(std::string_view action) const;   // bound keys only
    float AxisValue(std::string_view action) const;  // bound axes only

    bool touch_[static_cast<int>(TouchButton::Count)] = {};
    float steer_ = 0;
    float findTimer_ = 0;
    bool wroteInputs_ = false;
};

}  // namespace kora
