#pragma once
// An on-screen driving button (steer left/right, gas, brake, nitro, handbrake). It holds its
// DrivingControls button down from the moment a finger (or the mouse) presses it until that finger
// lets go, wherever the finger has slid meanwhile, so several buttons can be held at once with
// different fingers. Hiding the button (pause, game over) lets go of it.

#include <string>

#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/ui/Selectable.h"

namespace kora {

class DrivingControls;

class Kora_TouchButton final : public Selectable {
public:
    std::string button = "Gas";        // DrivingControls touch button: Left, Right, Gas, Brake, Nitro, Handbrake
    Handle<DrivingControls> controls;  // empty: the scene's first DrivingControls

    static void Fields(FieldVisitor& f, Kora_TouchButton& c);

    bool IsHeld() const { return held_; }

    void OnPointerDown(const PointerEvent&) override { Hold(true); }
    void OnPointerUp(const PointerEvent&) override { Hold(false); }
    void OnDisabled() override;

private:
    void Hold(bool down);
    bool held_ = false;
};

}  // namespace kora
