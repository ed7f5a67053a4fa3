/*
 * Keeps an object's pose as local values and derives the world pose on demand: the world getters
 * and TransformPoint climb the parent chain one level per call, and nothing is cached. World
 * setters turn their argument into the parent's space and then go through the local setters, which
 * store the value and bump version_. Moving a parent therefore moves its children without touching
 * their own version_.
 */
#include "platform/core/Transform.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace kora {

KORA_REGISTER_COMPONENT(Transform);

void Transform::Fields(FieldVisitor& f, Transform& t) {
    f("localPosition", t.localPosition_);
    f("localRotation", t.localRotation_);
    f("localScale", t.localScale_);
}

Transform* Transform::Parent() const {
    SceneObject* p = Owner().Parent();
    return p ? &p->GetTransform() : nullptr;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    ++version_;
}
void Transform::SetLocalRotation(Quaternion r) {
    localRotation_ = r.Normalized();
    ++version_;
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    ++version_;
}

Vector3 Transform::Position() const {
    Transform* p = Parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::Rotation() const {
    Transform* p = Parent();
    return p ? p->Rotation() * localRotation_ : localRotation_;
}

// The per-axis product of the scales up to the root. Rotations are left out, so under a rotated,
// unevenly scaled parent it is an approximation.
Vector3 Transform::LossyScale() const {
    Transform* p = Parent();
    return p ? Vector3::Scale(p->LossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 p) {
    Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion r) {
    Transform* parent = Parent();
    // World rotation is parent times local, so the parent's inverse goes on the left.
    SetLocalRotation(parent ? Quaternion::Inverse(parent->Rotation()) * r : r);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
    SetPosition(p);
    SetRotation(r);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 scaled = Vector3::Scale(local, localScale_);
    Vector3 inParent = localRotation_ * scaled + localPosition_;
    Transform* p = Parent();
    return p ? p->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Transform* p = Parent();
    Vector3 inParent = p ? p->InverseTransformPoint(world) : world;
    Vector3 unrotated = Quaternion::Inverse(localRotation_) * (inParent - localPosition_);
    // An axis scaled to nearly zero cannot be undone; it yields 0 instead of infinity. Unrotated
    // (4, 3, 5) with scale (2, 0, 1) gives (2, 0, 5).
    auto safe = [](float s) { return std::abs(s) < 1e-12f ? 0.0f : 1.0f / s; };
    return {unrotated.x * safe(localScale_.x), unrotated.y * safe(localScale_.y), unrotated.z * safe(localScale_.z)};
}

Vector3 Transform::InverseTransformDirection(Vector3 world) const {
    return Quaternion::Inverse(Rotation()) * world;
}

Matrix4 Transform::LocalToWorld() const {
    Matrix4 local = Matrix4::TRS(localPosition_, localRotation_, localScale_);
    Transform* p = Parent();
    return p ? p->LocalToWorld() * local : local;
}

void Transform::Translate(Vector3 delta, bool relativeToSelf) {
    SetPosition(Position() + (relativeToSelf ? Rotation() * delta : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, bool relativeToSelf) {
    Quaternion q = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeToSelf)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 dir = target - Position();
    // Closer than 1e-6 there is no usable direction, so the rotation stays as it is.
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

}  // namespace kora
