#pragma once
// Switches the object's collider on half a game second after start. A car placed on a turntable or
// a ramp with its collider off settles there first instead of being shoved out on the first step.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Collider;

class Kora_Orla5ColliderBug : public Component {
public:
    Handle<Collider> col;  // taken from the object when the wait is over

    static void Fields(FieldVisitor& f, Kora_Orla5ColliderBug& c) { f("col", c.col); }

    void OnStart() override;

private:
    Routine EnableCollider();
};

}  // namespace kora
