#pragma once
// Position, rotation and scale of a scene object, local to its parent. Every object has exactly one,
// as its first component.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace kora {

class Transform final : public Component {
public:
    // Local to the parent (the world for a root object).
    Vector3 LocalPosition() const { return localPosition_; }
    Quaternion LocalRotation() const { return localRotation_; }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion r);
    void SetLocalScale(Vector3 s);
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    // World space.
    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion r);
    void SetPositionAndRotation(Vector3 p, Quaternion r);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }  // each in [0, 360)
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const;
    Matrix4 LocalToWorld() const;

    void Translate(Vector3 delta, bool relativeToSelf = true);
    void Rotate(Vector3 eulerDegrees, bool relativeToSelf = true);
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());

    Transform* Parent() const;

    // Grows whenever this transform is written; physics uses it to notice teleports.
    unsigned Version() const { return version_; }

    static void Fields(FieldVisitor& f, Transform& t);

private:
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    unsigned version_ = 0;
};

}  // namespace kora
