/*
 * Copies a light's state onto a renderer and an optional beam. OnCreated fills empty references
 * from its own object, then Refresh reads the light and writes both outputs, each skipped when its
 * handle is empty.
 */
#include "platform/vehicle/VehicleLamp.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/VehicleLight.h"

namespace kora {

KORA_REGISTER_COMPONENT_ORDER(VehicleLamp, VehicleLamp::kExecutionOrder);

void VehicleLamp::Fields(FieldVisitor& f, VehicleLamp& c) {
    f("lamp", c.lamp);
    f("glass", c.glass);
    f("beam", c.beam);
    f("beamIntensity", c.beamIntensity);
    f("baseGlow", c.baseGlow);
}

void VehicleLamp::OnCreated() {
    if (!lamp) lamp = GetComponent<VehicleLight>();
    if (!glass) glass = GetComponent<MeshRenderer>();
    Refresh();
}

void VehicleLamp::Refresh() {
    const VehicleLight* source = lamp.Get();
    if (!source) return;
    const Color glow = source->EmissiveColor();
    if (MeshRenderer* r = glass.Get())
        r->emissiveColor = {baseGlow.r + glow.r, baseGlow.g + glow.g, baseGlow.b + glow.b, 1};
    if (Light* light = beam.Get()) {
        // A lamp at intensity 0.01 or below counts as dark, so fading it out disables the beam
        // even while IsOn is still true.
        const bool lit = source->IsOn() && source->intensity > 0.01f;
        if (light->IsEnabled() != lit) light->SetEnabled(lit);
        light->intensity = beamIntensity * source->intensity;
    }
}

}  // namespace kora
