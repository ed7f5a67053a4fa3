#pragma once
// A hinge between this object's RigidBody and another (or the world).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class RigidBody;

class HingeJoint final : public Component {
public:
    Handle<RigidBody> connectedBody;  // empty: hinged to the world
    Vector3 anchor;                   // local to this object
    Vector3 axis{1, 0, 0};            // local
    bool useLimits = false;
    float minAngle = -45;             // degrees
    float maxAngle = 45;

    static void Fields(FieldVisitor& f, HingeJoint& j);

    float Angle() const;  // degrees from the pose when the joint was made, positive turning about axis
    // The limits are read again every step, so minAngle/maxAngle/useLimits may be set directly.
    void SetUseLimits(bool on);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    void* nativeJoint = nullptr;
};

}  // namespace kora
