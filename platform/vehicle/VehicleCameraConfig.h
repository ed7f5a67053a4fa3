#pragma once
// Per-car settings for the chase camera: how far behind and how high above the car it sits. The chase
// camera reads distance and height when it is given the car. With `automatic` on they are worked out
// when the car is created from the size of its colliders: distance = 1.5 and height = 0.75 times the
// largest extent (half size) of the bounds that hold every (non-trigger) collider of the car.

#include "platform/core/Component.h"

namespace kora {

class VehicleCameraConfig final : public Component {
public:
    float distance = 6;     // m behind the car
    float height = 2.5f;    // m above the car's origin
    bool automatic = false; // derive both from the car's bounds at creation

    static constexpr float kDistancePerExtent = 1.5f;
    static constexpr float kHeightPerExtent = 0.75f;

    static void Fields(FieldVisitor& f, VehicleCameraConfig& c);

    // Recomputes distance and height from the colliders now (what `automatic` does at creation).
    // Returns false, leaving both unchanged, when the car has no collider.
    bool Recalculate();

    void OnCreated() override;
    void OnStart() override;
};

}  // namespace kora
