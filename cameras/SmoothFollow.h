#pragma once
// A plain follow camera for scenes that hold several ready-made cars: at start it takes car number
// "Vehicle" (stored, one-based) from `vehicles` and then stays `distance` behind it and `height`
// above it, with damped yaw and damped height, looking at the car. No field of view, tilt or
// reverse view: the chase camera (Kora_VehicleCamera) has those.
//
// A stored number outside 1..vehicles leaves `target` as the scene set it (empty by default: the
// camera then stays where it stands).

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Transform;

class SmoothFollow : public Component {
public:
    Handle<Transform> target;                // the followed car; chosen at start
    float distance = 6;                      // metres behind the car
    float height = 1.5f;                     // metres above the car's origin
    float heightDamping = 2;                 // per second
    float rotationDamping = 3;               // per second
    std::vector<Handle<Transform>> vehicles; // the scene's cars, car 1 first

    static constexpr const char* kVehicleKey = "Vehicle";

    static void Fields(FieldVisitor& f, SmoothFollow& c);

    void OnStart() override;
    void OnAfterFrame() override;  // after the cars have moved this frame
};

}  // namespace kora
