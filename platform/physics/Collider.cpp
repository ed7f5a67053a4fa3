/*
 * Computes world-axis boxes for shapes, finds the body a shape belongs to and passes lifecycle
 * changes to the physics scene. Bounds stores a center and half sizes, so its tests go through Min
 * and Max. The hooks do nothing when PhysicsWorld has no scene for the component.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/detail/PhysicsScene.h"

namespace kora {

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    // Boxes that only touch count as intersecting, since the comparisons include equality.
    Vector3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

void Bounds::Encapsulate(const Bounds& o) {
    Vector3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
    Vector3 lo{std::min(a0.x, b0.x), std::min(a0.y, b0.y), std::min(a0.z, b0.z)};
    Vector3 hi{std::max(a1.x, b1.x), std::max(a1.y, b1.y), std::max(a1.z, b1.z)};
    // Spans 0..2 and 1..5 on one axis give lo 0 and hi 5, so center and extent both become 2.5.
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

Bounds Collider::WorldBounds() const {
    const Transform& t = GetTransform();
    Vector3 s = t.LossyScale();
    Vector3 h = LocalHalfExtents();
    // A negative scale would otherwise give negative half sizes and shrink the sums below.
    h = {std::fabs(h.x * s.x), std::fabs(h.y * s.y), std::fabs(h.z * s.z)};
    Quaternion q = t.Rotation();
    // Extents of the rotated box along the world axes.
    Vector3 ax = q * Vector3::Right(), ay = q * Vector3::Up(), az = q * Vector3::Forward();
    Vector3 e{std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z,
              std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y + std::fabs(az.y) * h.z,
              std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z};
    return {t.TransformPoint(center), e};
}

RigidBody* Collider::AttachedRigidBody() const {
    // An enabled body on this object wins over a parent's; a disabled one is passed over and the
    // climb continues.
    for (SceneObject* o = &Owner(); o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* rb = ComponentAs<RigidBody>(c.get()); rb && rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}


void Collider::OnEnabled() {
    if (auto* s = PhysicsWorld::SceneOf(*this)) s->Enable(*this);
}
void Collider::OnDisabled() {
    if (auto* s = PhysicsWorld::SceneOf(*this)) s->Disable(*this);
}
void Collider::OnDestroyed() {
    if (auto* s = PhysicsWorld::SceneOf(*this)) s->Destroy(*this);
}

}  // namespace kora
