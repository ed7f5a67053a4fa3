#pragma once
// A collision shape on an object. Without a RigidBody on it or a parent it is static; moving a static
// collider's transform (or a parent's) moves it at the next step. A trigger reports enter/stay/exit
// instead of colliding: Enter once when an overlap begins, Stay every later step while it lasts, Exit
// once when it ends, also when either side is disabled (at the next step) or destroyed (at once). They
// reach every live component of both objects (and of their bodies' objects); one side must have a
// body. The layer matrix applies to triggers too. Size, center and isTrigger may change at any time.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace kora {

class RigidBody;

struct Bounds {
    Vector3 center;
    Vector3 extents;  // half sizes
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.0f; }
    bool Contains(Vector3 p) const;
    bool Intersects(const Bounds& o) const;
    void Encapsulate(const Bounds& o);
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vector3 center;  // local offset of the shape

    Bounds WorldBounds() const;
    RigidBody* AttachedRigidBody() const;  // the nearest enabled one on this object or a parent

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    // Engine side (PhysicsWorld).
    void* nativeShape = nullptr;
    virtual Vector3 LocalHalfExtents() const = 0;
};

}  // namespace kora
