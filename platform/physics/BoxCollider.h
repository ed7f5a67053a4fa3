/*
 * Gives Collider a box shape: a size of (2, 1, 4) yields half extents (1, 0.5, 2), before the
 * object's scale.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace kora {

class BoxCollider final : public Collider {
public:
    Vector3 size{1, 1, 1};  // metres, local

    static void Fields(FieldVisitor& f, BoxCollider& c);
    Vector3 LocalHalfExtents() const override { return size * 0.5f; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
};

}  // namespace kora
