#pragma once
// Picks what the tank's gun aims at: the nearest car ahead of the tank (an opponent or a traffic
// car: any free body heavy enough to be a car) within `range`, looked up a few times a second.
// With none the gun's target is cleared and it looks straight ahead. While the car's autopilot
// drives, it also presses the trigger whenever the gun is loaded and has a target.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class TankGunController;

class Kora_TurretTargeting : public Component {
public:
    Handle<TankGunController> gun;
    float range = 70;          // metres
    float minimumMass = 50;    // kg: lighter bodies (shells, crates) are no targets
    float lookEvery = 0.25f;   // seconds

    static void Fields(FieldVisitor& f, Kora_TurretTargeting& c) {
        f("gun", c.gun);
        f("range", c.range);
        f("minimumMass", c.minimumMass);
        f("lookEvery", c.lookEvery);
    }

    void OnFrame() override;
    void Pick();

private:
    float sinceLook_ = 1e9f;
};

}  // namespace kora
