#pragma once
// Flames at the exhaust while the car's nitro boosts. Sits on the car beside its VehicleController;
// `flames` is a particle system at the exhaust (local space, so the jet stays on the car), played
// while the controller reports a boost and stopped (its last puffs fading) when it ends.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class ParticleSystem;

class NitroEffect final : public Component {
public:
    Handle<ParticleSystem> flames;
    bool burning = false;  // state: the flames are playing

    static void Fields(FieldVisitor& f, NitroEffect& c);

    void OnFrame() override;
};

}  // namespace kora
