/*
 * Passes presses and releases through Hold, which keeps the local state and the driving controls
 * in step.
 */
#include "frontend/Kora_TouchButton.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/vehicle/DrivingControls.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_TouchButton);

void Kora_TouchButton::Fields(FieldVisitor& f, Kora_TouchButton& c) {
    SelectableFields(f, c);
    f("button", c.button);
    f("controls", c.controls);
}

void Kora_TouchButton::Hold(bool down) {
    held_ = down;
    if (!controls) controls = GetWorld().FindComponent<DrivingControls>();
    if (DrivingControls* target = controls.Get()) target->SetTouchButton(button, down);
}

void Kora_TouchButton::OnDisabled() {
    Selectable::OnDisabled();
    // Without this the control would stay down when the button is hidden mid-press and no release
    // reaches it.
    if (held_) Hold(false);
}

}  // namespace kora
