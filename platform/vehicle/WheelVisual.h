#pragma once
// Puts a wheel's model where its WheelCollider says the wheel is: up and down with the suspension,
// turned with the steering and spinning with the wheel. Sits on the model, a child of the wheel
// collider's object; the model's own scale is kept.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class WheelCollider;

class WheelVisual : public Component {
public:
    Handle<WheelCollider> wheel;  // empty: the WheelCollider on the parent

    static void Fields(FieldVisitor& f, WheelVisual& c);

    void OnCreated() override;
    void OnAfterFrame() override;
};

}  // namespace kora
