/*
 * Strobes groups of lights by working out from the game time, each frame, which group flashes and
 * which fades. No phase is stored: the only state carried between frames is each light's
 * intensity, which Flash and Fade move part of the way. The siren block runs before the flash
 * pattern, so with both on the first group can be moved twice in one frame. With both off nothing
 * is written and the lights keep their last intensity.
 */
#include "gadgets/Kora_LightsSiren.h"

#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/TimeState.h"
#include "platform/render/Light.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_LightsSiren);

void Kora_LightsSiren::Fields(FieldVisitor& f, Kora_LightsSiren& c) {
    f("sirenOn", c.sirenOn);
    f("flashLightsOn", c.flashLightsOn);
    f("lightGroup1", c.lightGroup1);
    f("lightGroup2", c.lightGroup2);
    f("headLights", c.headLights);
}

namespace {
constexpr float kFlashIntensity = 3;
// A frame of 0.02 s gives 50 * 0.02 = 1, the full intensity at once, while a fade covers 0.2 of
// the gap.
constexpr float kFlashRate = 50;  // fraction of the way per second, toward full
constexpr float kFadeRate = 10;   // toward dark
constexpr double kTicksPerSecond = 20;

void MoveToward(std::vector<Handle<Light>>& lights, float intensity, float fraction) {
    for (Handle<Light>& light : lights)
        if (Light* l = light.Get()) l->intensity = Mathf::Lerp(l->intensity, intensity, fraction);
}
}  // namespace

void Kora_LightsSiren::Flash(std::vector<Handle<Light>>& lights) const {
    MoveToward(lights, kFlashIntensity, kFlashRate * Time().deltaTime);
}

void Kora_LightsSiren::Fade(std::vector<Handle<Light>>& lights) const {
    MoveToward(lights, 0, kFadeRate * Time().deltaTime);
}

void Kora_LightsSiren::OnFrame() {
    const double t = Time().time;
    const long long tick = static_cast<long long>(std::floor(t * kTicksPerSecond));
    if (sirenOn) {
        const bool evenSecond = static_cast<long long>(std::floor(t)) % 2 == 0;
        // At 2.12 s the tick is 42, a multiple of 3 in an even second, so the first group flashes
        // and the second is left untouched. At 3.16 s, tick 63, the odd second passes the flash to
        // the second group.
        if (evenSecond && tick % 3 == 0) {
            Flash(lightGroup1);
        } else {
            Fade(lightGroup1);
            if (tick % 3 == 0)
                Flash(lightGroup2);
            else
                Fade(lightGroup2);
        }
        // Counts tenths of a second: 4.05 s gives 40 and flashes, 4.15 s gives 41 and fades.
        if (static_cast<long long>(std::floor(t * 10)) % 40 == 0)
            Flash(headLights);
        else
            Fade(headLights);
    }
    if (flashLightsOn) {
        // Even ticks that are not multiples of 20 do neither, so the intensity holds until the
        // next odd tick.
        if (tick % 2 == 1)
            Fade(lightGroup1);
        else if (tick % 20 == 0)
            Flash(lightGroup1);
    }
}

}  // namespace kora
