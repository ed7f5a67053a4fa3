#pragma once
// Shows a car light on its lamp: the lamp's MeshRenderer glows with the VehicleLight's emissive
// colour (lit, faded or off as the car's controller or the traffic car sets it), and an optional
// scene Light (the headlight beam on the road) shines only while the lamp is lit, at beamIntensity
// times the lamp's intensity. Sits beside the VehicleLight and the lamp's renderer.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace kora {

class Light;
class MeshRenderer;
class VehicleLight;

class VehicleLamp : public Component {
public:
    static constexpr int kExecutionOrder = 60;  // after VehicleLight (50) and the traffic car's lights

    Handle<VehicleLight> lamp;       // empty: the VehicleLight on this object
    Handle<MeshRenderer> glass;      // empty: the MeshRenderer on this object
    Handle<Light> beam;              // optional light switched with the lamp
    float beamIntensity = 2;         // the beam's intensity at lamp intensity 1
    Color baseGlow = Color::Black(); // emissive kept while the lamp is dark

    static void Fields(FieldVisitor& f, VehicleLamp& c);

    // Applies the lamp's state now (what every frame does).
    void Refresh();

    void OnCreated() override;
    // Only the picture shows a lamp: when nothing draws (headless) it is left alone.
    void OnFrame() override {
        if (!GetWorld().drawsNothing) Refresh();
    }
};

}  // namespace kora
