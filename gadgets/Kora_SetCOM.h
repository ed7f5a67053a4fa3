#pragma once
// Moves the rigid body's centre of mass to a marker object, so a designer can lower a car's
// balance point by dragging a child instead of typing numbers.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Transform;

class Kora_SetCOM : public Component {
public:
    Handle<Transform> COM;  // the marker; its world position becomes the centre of mass

    static void Fields(FieldVisitor& f, Kora_SetCOM& c) { f("COM", c.COM); }

    void OnStart() override;
};

}  // namespace kora
