/*
 * Lists the box's size, center and trigger flag for a field visitor, and hands the lifecycle hooks
 * on to Collider, which tells the physics scene.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/ComponentRegistry.h"

namespace kora {

KORA_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::Fields(FieldVisitor& f, BoxCollider& c) {
    f("size", c.size);
    f("center", c.center);
    f("isTrigger", c.isTrigger);
}

void BoxCollider::OnEnabled() { Collider::OnEnabled(); }
void BoxCollider::OnDisabled() { Collider::OnDisabled(); }
void BoxCollider::OnDestroyed() { Collider::OnDestroyed(); }

}  // namespace kora
