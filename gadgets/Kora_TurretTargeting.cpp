/*
 * Runs a timer that repeats the target search every `lookEvery` seconds, then decides each frame
 * whether to press the trigger. The search writes its result into the gun's own `target`, and the
 * trigger check reads it back from there. A search that finds nothing writes null, which also
 * holds the autopilot's fire.
 */
#include "gadgets/Kora_TurretTargeting.h"

#include "gadgets/TankGunController.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Autopilot.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_TurretTargeting);

void Kora_TurretTargeting::OnFrame() {
    sinceLook_ += Time().deltaTime;
    if (sinceLook_ >= lookEvery) {
        sinceLook_ = 0;
        Pick();
    }
    // A car on autopilot shoots for itself whenever the gun is loaded and has something to aim at.
    TankGunController* g = gun.Get();
    if (!g || !g->IsLoaded() || !g->target.Get()) return;
    Transform* root = &GetTransform();
    while (Transform* up = root->Parent()) root = up;
    if (auto* pilot = root->Owner().GetComponent<Autopilot>(); pilot && pilot->IsActiveAndEnabled()) g->PressFire();
}

void Kora_TurretTargeting::Pick() {
    TankGunController* g = gun.Get();
    if (!g) return;
    Transform* own = &GetTransform();
    while (Transform* up = own->Parent()) own = up;
    const Vector3 from = own->Position();
    const Vector3 ahead = own->Forward();
    Transform* best = nullptr;
    // Starting at `range` lets one comparison serve as both range cut and nearest so far: with 70,
    // bodies at 90, 55 and 40 leave 40.
    float bestDistance = range;
    for (RigidBody* body : GetWorld().FindComponents<RigidBody>()) {
        Transform& t = body->GetTransform();
        if (t.Parent() || &t == own || body->mass < minimumMass) continue;
        const Vector3 to = t.Position() - from;
        const float distance = to.Magnitude();
        if (distance >= bestDistance || Vector3::Dot(to, ahead) <= 0) continue;
        best = &t;
        bestDistance = distance;
    }
    g->target = best;
}

}  // namespace kora
