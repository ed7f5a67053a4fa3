/*
 * Decides whether a car light is lit and what colour it emits. Each frame a following light passes
 * its controller to WantedState and stores the answer in isOn_, which EmissiveColor then turns
 * into a scaled colour for whoever draws it.
 */
#include "platform/vehicle/VehicleLight.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

// After the controllers, so a light shows the state its car reached in the same frame.
KORA_REGISTER_COMPONENT_ORDER(VehicleLight, 50);

void VehicleLight::Fields(FieldVisitor& f, VehicleLight& c) {
    f("lightType", c.lightType);
    f("color", c.color);
    f("intensity", c.intensity);
    f("range", c.range);
    f("spotAngle", c.spotAngle);
    f("offGlow", c.offGlow);
    f("flareEnabled", c.flareEnabled);
    f("followVehicle", c.followVehicle);
}

Color VehicleLight::EmissiveColor() const {
    // The clamp keeps the off glow from exceeding the lit colour: intensity 2 with offGlow 0.25
    // scales by 0.5 when off, by 2 when on.
    float k = isOn_ ? intensity : intensity * Mathf::Clamp01(offGlow);
    return {color.r * k, color.g * k, color.b * k, color.a};
}

bool VehicleLight::WantedState(const VehicleController& car) const {
    using Mode = VehicleController::IndicatorMode;
    switch (lightType) {
        case LightType::Headlight:
            return car.lowBeamHeadlightsOn;
        case LightType::BrakeLight:
            return car.IsBraking();
        case LightType::ReverseLight:
            return car.IsReversing();
        case LightType::IndicatorLeft:
            return car.IndicatorLampOn() && (car.indicatorMode == Mode::Left || car.indicatorMode == Mode::All);
        case LightType::IndicatorRight:
            return car.IndicatorLampOn() && (car.indicatorMode == Mode::Right || car.indicatorMode == Mode::All);
    }
    return false;
}

void VehicleLight::OnCreated() { car_ = Owner().GetComponentInParent<VehicleController>(); }

void VehicleLight::OnFrame() {
    if (!followVehicle) return;
    // Looks again while the handle is empty, so a controller that appears after creation is still
    // picked up.
    if (!car_) car_ = Owner().GetComponentInParent<VehicleController>();
    // With no controller isOn_ is left alone, which lets a value from SetOn persist.
    if (VehicleController* car = car_.Get()) isOn_ = WantedState(*car);
}

}  // namespace kora
