#pragma once
// Emergency lights strobed from the game clock (so a paused game freezes them). Time runs in ticks
// of a twentieth of a second. With the siren on, the two groups take turns by whole seconds, each
// flashing on one tick in three, and the head lights blink for a tenth of a second every 4 seconds;
// the flash pattern blinks the first group once a second. A flash drives a light's intensity
// quickly toward 3, a fade lets it sink toward 0 more slowly.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Light;

class Kora_LightsSiren : public Component {
public:
    bool sirenOn = false;
    bool flashLightsOn = false;
    std::vector<Handle<Light>> lightGroup1;
    std::vector<Handle<Light>> lightGroup2;
    std::vector<Handle<Light>> headLights;

    static void Fields(FieldVisitor& f, Kora_LightsSiren& c);

    void OnFrame() override;

private:
    void Flash(std::vector<Handle<Light>>& lights) const;
    void Fade(std::vector<Handle<Light>>& lights) const;
};

}  // namespace kora
