/*
 * Ties a hinge component to its joint record in the physics scene. The hooks pass enabling,
 * disabling and destruction to that scene, while Angle and SetUseLimits call Resolve before using
 * the record. Without a record or a scene, the angle reads 0 and a limit change only sets the
 * field.
 */
#include "platform/physics/HingeJoint.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/detail/PhysicsScene.h"

namespace kora {

KORA_REGISTER_COMPONENT(HingeJoint);

void HingeJoint::Fields(FieldVisitor& f, HingeJoint& j) {
    f("connectedBody", j.connectedBody);
    f("anchor", j.anchor);
    f("axis", j.axis);
    f("useLimits", j.useLimits);
    f("minAngle", j.minAngle);
    f("maxAngle", j.maxAngle);
}


float HingeJoint::Angle() const {
    auto* j = static_cast<detail::JointRecord*>(nativeJoint);
    detail::PhysicsScene* s = PhysicsWorld::SceneOf(*this);
    if (!j || !s) return 0;
    s->Resolve();
    return s->JointAngle(*j);
}

void HingeJoint::SetUseLimits(bool on) {
    useLimits = on;
    auto* j = static_cast<detail::JointRecord*>(nativeJoint);
    detail::PhysicsScene* s = PhysicsWorld::SceneOf(*this);
    if (!j || !s) return;
    s->Resolve();
    // Tested after Resolve; with no constraint the new flag simply stays in useLimits.
    if (j->constraint) s->ApplyLimits(*j);
}

void HingeJoint::OnEnabled() {
    if (auto* s = PhysicsWorld::SceneOf(*this)) s->Enable(*this);
}
void HingeJoint::OnDisabled() {
    if (auto* s = PhysicsWorld::SceneOf(*this)) s->Disable(*this);
}
void HingeJoint::OnDestroyed() {
    if (auto* s = PhysicsWorld::SceneOf(*this)) s->Destroy(*this);
}

}  // namespace kora
