/*
 * One fraction drives three cues together: the number, the fill colour and the warning mark.
 * OnStart sends the stored charge through the same method as a slider event.
 */
#include "frontend/Kora_BatteryGauge.h"

#include <cmath>
#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_BatteryGauge);
KORA_UI_ACTION(Kora_BatteryGauge, SetCharge);

void Kora_BatteryGauge::Fields(FieldVisitor& f, Kora_BatteryGauge& c) {
    f("label", c.label);
    f("fill", c.fill);
    f("warning", c.warning);
    f("lowLevel", c.lowLevel);
    f("midLevel", c.midLevel);
    f("fullColor", c.fullColor);
    f("midColor", c.midColor);
    f("lowColor", c.lowColor);
    f("charge", c.charge);
}

void Kora_BatteryGauge::SetCharge(float fraction) {
    // A NaN or infinite input counts as empty, and the clamp keeps the percentage within 0 to 100.
    charge = std::isfinite(fraction) ? Mathf::Clamp01(fraction) : 0.0f;
    // Rounded up, so a battery that still drives never reads 0%.
    const int percent = static_cast<int>(std::ceil(charge * 100 - 1e-3f));
    if (label) label->text = std::to_string(percent) + "%";
    // The comparison is strict: at exactly lowLevel the fill takes midColor and no warning shows.
    const bool low = charge < lowLevel;
    if (fill) fill->color = low ? lowColor : (charge < midLevel ? midColor : fullColor);
    if (warning && warning->ActiveSelf() != low) warning->SetActive(low);
}

}  // namespace kora
