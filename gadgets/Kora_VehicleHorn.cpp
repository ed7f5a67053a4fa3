/*
 * Brings a message and a key press together in Sound(), which either plays a one-shot or flips the
 * siren flag on the linked lights. That flag lives in the lights component, so SirenOn() reads it
 * from there and no copy is kept here. The wail has its own looping source, separate from the
 * horn's.
 */
#include "gadgets/Kora_VehicleHorn.h"

#include <algorithm>

#include "gadgets/Kora_LightsSiren.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Light.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_VehicleHorn);

void Kora_VehicleHorn::Fields(FieldVisitor& f, Kora_VehicleHorn& c) {
    f("clip", c.clip);
    f("siren", c.siren);
    f("sirenClip", c.sirenClip);
}

void Kora_VehicleHorn::OnCreated() {
    // This path has no "Player" tag check, unlike the key in OnFrame().
    ListenMessage("Horn", [this] { Sound(); });
}

void Kora_VehicleHorn::OnFrame() {
    // Only the player's own car answers the key; opponents built from the same prefab stay quiet.
    if (!Owner().CompareTag("Player")) return;
    const World& world = GetWorld();
    auto bound = world.settings.inputBindings.find("Horn");
    if (bound == world.settings.inputBindings.end()) return;
    if (std::any_of(bound->second.begin(), bound->second.end(),
                    [&](const std::string& key) { return world.input.GetKeyDown(key); }))
        Sound();
}

bool Kora_VehicleHorn::SirenOn() const {
    const Kora_LightsSiren* lights = siren.Get();
    return lights && lights->sirenOn;
}

void Kora_VehicleHorn::Sound() {
    Kora_LightsSiren* lights = siren.Get();
    if (!lights) {
        if (auto* source = GetComponent<AudioSource>()) source->PlayOneShot(clip);
        return;
    }
    lights->sirenOn = !lights->sirenOn;
    // Built on the first siren press and reused through the handle afterwards.
    if (!wail_.Get()) {
        SceneObject* holder = GetWorld().CreateObject("SirenSound", &Owner());
        auto* source = holder->AddComponent<AudioSource>();
        source->clip = sirenClip;
        source->loop = true;
        source->playOnAwake = false;
        source->spatialBlend = 0.5f;
        source->minDistance = 8;
        source->maxDistance = 90;
        source->volume = 0.5f;
        wail_ = source;
    }
    // The flag has already been flipped, so it holds the new state: a press that turns false into
    // true starts the wail.
    if (lights->sirenOn)
        wail_.Get()->Play();
    else
        wail_.Get()->Stop();
}

}  // namespace kora
