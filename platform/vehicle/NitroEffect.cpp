/*
 * Polls the controller's nitroActive every frame and starts or stops the flame particles to match,
 * recording the result in burning.
 */
#include "platform/vehicle/NitroEffect.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

KORA_REGISTER_COMPONENT(NitroEffect);

void NitroEffect::Fields(FieldVisitor& f, NitroEffect& c) {
    f("flames", c.flames);
    f("burning", c.burning);
}

void NitroEffect::OnFrame() {
    const auto* car = Owner().GetComponent<VehicleController>();
    // No controller counts as no boost, so flames already playing are stopped.
    const bool boost = car && car->nitroActive;
    ParticleSystem* system = flames.Get();
    if (!system) return;
    if (boost && !system->IsPlaying()) system->Play();
    if (!boost && system->IsPlaying()) system->Stop();
    burning = boost;
}

}  // namespace kora
