/*
 * Gives game code a body component in front of a Bullet body that lives in the scene's BodyRecord.
 * While a live body exists, calls act on it; otherwise velocities go to the shadow fields, poses
 * to the transform, and forces are dropped. Non-finite input is logged and refused before it can
 * reach the solver. Mass, kinematic state and centre of mass are stored in the fields first and
 * then applied through the scene, while MovePosition and MoveRotation only leave a request in the
 * record.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsScene.h"

namespace kora {

KORA_REGISTER_COMPONENT(RigidBody);

using detail::BodyRecord;
using detail::FromBt;
using detail::ToBt;

// Only designer-set values are visited; the native pointer and the shadow velocities are run-time
// state and stay out.
void RigidBody::Fields(FieldVisitor& f, RigidBody& b) {
    f("mass", b.mass);
    f("drag", b.drag);
    f("angularDrag", b.angularDrag);
    f("maxAngularVelocity", b.maxAngularVelocity);
    f("isKinematic", b.isKinematic);
    f("useGravity", b.useGravity);
    f("constraints", b.constraints);
    f("centerOfMass", b.centerOfMass);
    f("interpolate", b.interpolate);
}

namespace {

// The simulated body, or nullptr while there is none (disabled, no physics installed).
BodyRecord* Live(const RigidBody& rb) {
    // The stored pointer serves only to reach the scene. BodyOf decides whether there is a body to
    // use, so callers must handle null even when nativeBody is set.
    auto* b = static_cast<BodyRecord*>(rb.nativeBody);
    return b ? b->scene->BodyOf(rb) : nullptr;
}

// Callers return at once on false, leaving the body as it was. One NaN in a velocity or force
// would spread through the solver to whatever the body touches.
bool Usable(Vector3 v, const RigidBody& rb, const char* what) {
    if (v.IsFinite()) return true;
    Logf("RigidBody on \"%s\": ignored a non-finite %s", rb.Owner().Path().c_str(), what);
    return false;
}

btVector3 WorldInertiaTimes(const btRigidBody& body, const btVector3& alpha) {
    // I·alpha in world space, from the inverse inertia tensor.
    btMatrix3x3 invI = body.getInvInertiaTensorWorld();
    btScalar det = invI.determinant();
    // Inertias of 1000, 2000 and 2500 kg·m² give a determinant of 1 / 5e9 = 2e-10, well above the
    // limit. A body that cannot be turned has a zero inverse tensor, and inverting that would
    // divide by zero, so the answer is no torque.
    if (std::fabs(det) < 1e-20f) return {0, 0, 0};
    return invI.inverse() * alpha;
}

}  // namespace

Vector3 RigidBody::Velocity() const {
    BodyRecord* b = Live(*this);
    return b ? FromBt(b->body->getLinearVelocity()) : shadowVelocity;
}

void RigidBody::SetVelocity(Vector3 v) {
    if (!Usable(v, *this, "velocity")) return;
    if (BodyRecord* b = Live(*this)) {
        // A kinematic body's velocity comes from its moves, so the call is ignored without a log
        // line.
        if (b->kinematic) return;
        // setLinearVelocity does not apply the linear factor itself. Multiplying here keeps an
        // axis whose factor is 0 from gaining speed.
        b->body->setLinearVelocity(ToBt(v) * b->body->getLinearFactor());
        // Bullet does not wake a sleeping body when its velocity is set. Setting zero deliberately
        // leaves it asleep, so resetting a resting body costs nothing.
        if (v.SqrMagnitude() > 0) b->body->activate(true);
    } else {
        shadowVelocity = v;
    }
}

Vector3 RigidBody::AngularVelocity() const {
    BodyRecord* b = Live(*this);
    return b ? FromBt(b->body->getAngularVelocity()) : shadowAngularVelocity;
}

void RigidBody::SetAngularVelocity(Vector3 w) {
    if (!Usable(w, *this, "angular velocity")) return;
    if (BodyRecord* b = Live(*this)) {
        if (b->kinematic) return;
        // As with linear velocity, Bullet stores the value as given, so axes with a zero angular
        // factor are masked here.
        b->body->setAngularVelocity(ToBt(w) * b->body->getAngularFactor());
        if (w.SqrMagnitude() > 0) b->body->activate(true);
    } else {
        shadowAngularVelocity = w;
    }
}

Vector3 RigidBody::WorldCenterOfMass() const {
    // A Bullet body's origin is its centre of mass, not the object's origin. That is why Position
    // and Rotation ask the scene for the object's pose instead of reading this transform.
    if (BodyRecord* b = Live(*this)) return FromBt(b->body->getWorldTransform().getOrigin());
    return GetTransform().TransformPoint(centerOfMass);
}

Vector3 RigidBody::Position() const {
    if (BodyRecord* b = Live(*this)) return b->scene->ObjectPosition(*b);
    return GetTransform().Position();
}

Quaternion RigidBody::Rotation() const {
    if (BodyRecord* b = Live(*this)) return b->scene->ObjectRotation(*b);
    return GetTransform().Rotation();
}

void RigidBody::AddForce(Vector3 force, ForceMode mode) {
    if (!Usable(force, *this, "force")) return;
    BodyRecord* b = Live(*this);
    if (!b || b->kinematic) return;
    btRigidBody& body = *b->body;
    btVector3 f = ToBt(force);
    // Forces add up and act over the next simulated step, while impulses change the velocity at
    // once. The two mass-independent modes are scaled by mass because Bullet divides by it again:
    // at 1200 kg, an Acceleration of 2 m/s² becomes 2400 N and a VelocityChange of 3 m/s becomes
    // 3600 N·s.
    switch (mode) {
        case ForceMode::Force: body.applyCentralForce(f); break;
        case ForceMode::Acceleration: body.applyCentralForce(f * b->mass); break;
        case ForceMode::Impulse: body.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: body.applyCentralImpulse(f * b->mass); break;
    }
    if (force.SqrMagnitude() > 0) body.activate(true);
}

void RigidBody::AddRelativeForce(Vector3 localForce, ForceMode mode) {
    if (!Usable(localForce, *this, "force")) return;
    AddForce(Rotation() * localForce, mode);
}

void RigidBody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
    if (!Usable(force, *this, "force") || !Usable(worldPoint, *this, "force position")) return;
    BodyRecord* b = Live(*this);
    if (!b || b->kinematic) return;
    btRigidBody& body = *b->body;
    btVector3 f = ToBt(force);
    // Bullet expects the offset from the centre of mass, not a world point, and takes the torque
    // as r × f. An upward force of 1000 N applied 2 m along +Z gives (0, 1000, 0) at r = (0, 0,
    // 2), a torque of (-2000, 0, 0) N·m.
    btVector3 r = ToBt(worldPoint) - body.getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force: body.applyForce(f, r); break;
        case ForceMode::Acceleration: body.applyForce(f * b->mass, r); break;
        case ForceMode::Impulse: body.applyImpulse(f, r); break;
        case ForceMode::VelocityChange: body.applyImpulse(f * b->mass, r); break;
    }
    if (force.SqrMagnitude() > 0) body.activate(true);
}

void RigidBody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!Usable(torque, *this, "torque")) return;
    BodyRecord* b = Live(*this);
    if (!b || b->kinematic) return;
    btRigidBody& body = *b->body;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: body.applyTorque(t); break;
        // Torque for a wanted angular acceleration is inertia times that acceleration, so scaling
        // by mass as in AddForce would be wrong here.
        case ForceMode::Acceleration: body.applyTorque(WorldInertiaTimes(body, t * body.getAngularFactor())); break;
        case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            // The change in spin is added directly, so inertia plays no part. The factor must be
            // applied by hand because setAngularVelocity does not.
            body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor());
            break;
    }
    if (torque.SqrMagnitude() > 0) body.activate(true);
}

void RigidBody::AddRelativeTorque(Vector3 localTorque, ForceMode mode) {
    if (!Usable(localTorque, *this, "torque")) return;
    AddTorque(Rotation() * localTorque, mode);
}

void RigidBody::MovePosition(Vector3 p) {
    if (!Usable(p, *this, "position")) return;
    if (BodyRecord* b = Live(*this)) {
        // The move is only recorded, and a second call before the scene takes it up replaces the
        // first. Without a live body the transform is set at once.
        b->hasMovePosition = true;
        b->movePosition = p;
    } else {
        GetTransform().SetPosition(p);
    }
}

void RigidBody::MoveRotation(Quaternion r) {
    if (!r.IsFinite()) {
        Logf("RigidBody on \"%s\": ignored a non-finite rotation", Owner().Path().c_str());
        return;
    }
    if (BodyRecord* b = Live(*this)) {
        b->hasMoveRotation = true;
        // A quaternion that is not of unit length would scale as well as rotate once turned into a
        // matrix.
        b->moveRotation = r.Normalized();
    } else {
        GetTransform().SetRotation(r);
    }
}

void RigidBody::SetMass(float kg) {
    // Bullet treats zero mass as a static body, so zero is refused along with negative and
    // non-finite values.
    if (!std::isfinite(kg) || kg <= 0) {
        Logf("RigidBody on \"%s\": ignored mass %g (must be above 0)", Owner().Path().c_str(), kg);
        return;
    }
    // The field is written before ApplySettings, which receives only the record, and it also keeps
    // the value when there is no live body.
    mass = kg;
    if (BodyRecord* b = Live(*this)) b->scene->ApplySettings(*b);
}

void RigidBody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (BodyRecord* b = Live(*this)) b->scene->ApplySettings(*b);
}

void RigidBody::SetCenterOfMass(Vector3 local) {
    if (!Usable(local, *this, "centre of mass")) return;
    centerOfMass = local;
    if (BodyRecord* b = Live(*this)) b->scene->ApplySettings(*b);
}

void RigidBody::WakeUp() {
    if (BodyRecord* b = Live(*this)) b->body->activate(true);
}

bool RigidBody::IsSleeping() const {
    BodyRecord* b = Live(*this);
    // Kinematic bodies and bodies that are not simulated count as awake, so false does not prove
    // that the body is moving.
    return b && !b->kinematic && b->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::OnEnabled() {
    // SceneOf is null when the world has no physics yet. A body enabled that early is picked up
    // later by PhysicsWorld::Install.
    if (auto* s = PhysicsWorld::SceneOf(*this)) s->Enable(*this);
}
void RigidBody::OnDisabled() {
    if (auto* s = PhysicsWorld::SceneOf(*this)) s->Disable(*this);
}
void RigidBody::OnDestroyed() {
    if (auto* s = PhysicsWorld::SceneOf(*this)) s->Destroy(*this);
}

}  // namespace kora
