#pragma once
// One light of a car: a headlight, brake light, reverse light or indicator. It holds whether it is lit
// and the emissive colour it shows; a VehicleLamp beside it shows them on the lamp's renderer and
// beam light. On a car
// with a VehicleController (on this object or a parent) the light follows the car every frame:
// headlights the low beams, brake lights the brakes, reverse lights the reverse gear, indicators the
// indicator mode and its blink. Without one (or with followVehicle off) code sets it with SetOn.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class VehicleController;

class VehicleLight final : public Component {
public:
    enum class LightType { Headlight, BrakeLight, ReverseLight, IndicatorLeft, IndicatorRight };

    LightType lightType = LightType::Headlight;  // ("type" names the component in scene files)
    Color color = Color::White();  // lit colour; brake lights red, indicators amber in the prefabs
    float intensity = 1;           // multiplier on the lit colour (and the renderer's light strength)
    float range = 12;              // metres the light reaches, for the renderer
    float spotAngle = 60;          // degrees, for headlights
    float offGlow = 0;             // 0..1 of the lit colour still shown when off (tail lamps at night)
    bool flareEnabled = true;      // lens flare; the game turns it off from the stored setting
    bool followVehicle = true;     // take its state from the car's controller every frame

    static void Fields(FieldVisitor& f, VehicleLight& c);

    bool IsOn() const { return isOn_; }
    // Sets the state directly; a light that follows its vehicle is overwritten in the next frame.
    void SetOn(bool on) { isOn_ = on; }
    // The colour to emit now: the lit colour times intensity when on, offGlow of it when off.
    Color EmissiveColor() const;
    // What this light shows for a car in the given state (the rule followVehicle applies).
    bool WantedState(const VehicleController& car) const;

    void OnCreated() override;
    void OnFrame() override;

private:
    Handle<VehicleController> car_;
    bool isOn_ = false;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::VehicleLight::LightType, "Headlight", "BrakeLight", "ReverseLight", "IndicatorLeft",
                "IndicatorRight");
