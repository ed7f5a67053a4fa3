#pragma once
// Chase camera settings a car template may carry. Informational: the chase camera takes the vehicle
// package's VehicleCameraConfig instead.

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class Kora_VehicleCameraConfig : public Component {
public:
    float distance = 10;    // m behind the car
    float height = 5;       // m above the car's origin
    bool reverseCam = true;

    static void Fields(FieldVisitor& f, Kora_VehicleCameraConfig& c) {
        f("distance", c.distance);
        f("height", c.height);
        f("reverseCam", c.reverseCam);
    }
};

}  // namespace kora
