#pragma once
// A simulated body. Its object's transform follows the body after every physics step; moving the
// transform from code (a teleport: pools and resets do this constantly) moves the body with it and
// keeps its velocity unless the caller clears it. A kinematic body moved by its transform gets the
// speed of that move (so it pushes what it drives into) unless it jumped more than 100 m/s would
// carry it: that is a placement. A body with its colliders (on its object and on children without a
// body of their own) is one compound; the body collides on its own object's layer, while ray casts
// see each collider's layer. The centre of mass is the object's origin plus centerOfMass (it is not
// derived from the colliders). Fields may be set directly; they apply at the next step. Disabling
// the body (or its object: pools) leaves it at rest when it comes back.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/ForceMode.h"

namespace kora {

class RigidBody : public Component {
public:
    enum Constraints : int {
        None = 0,
        FreezePositionX = 1 << 1, FreezePositionY = 1 << 2, FreezePositionZ = 1 << 3,
        FreezeRotationX = 1 << 4, FreezeRotationY = 1 << 5, FreezeRotationZ = 1 << 6,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    };

    // Designer-set.
    float mass = 1;                  // kg
    float drag = 0;                  // linear damping, 1/s
    float angularDrag = 0.05f;       // angular damping, 1/s
    float maxAngularVelocity = 7;    // rad/s; faster spin is clipped after each step
    bool isKinematic = false;        // moved only by code (MovePosition / the transform)
    bool useGravity = true;
    int constraints = None;          // Constraints bits
    Vector3 centerOfMass;            // local to the object
    bool interpolate = false;        // smooth the transform between physics steps when rendering

    static void Fields(FieldVisitor& f, RigidBody& b);

    Vector3 Velocity() const;  // m/s, world
    void SetVelocity(Vector3 v);
    Vector3 AngularVelocity() const;  // rad/s, world
    void SetAngularVelocity(Vector3 w);
    Vector3 WorldCenterOfMass() const;
    Vector3 Position() const;
    Quaternion Rotation() const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);
    // Physics-step moves for kinematic bodies (and teleports of dynamic ones).
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion r);
    void SetMass(float kg);
    void SetKinematic(bool kinematic);
    void SetCenterOfMass(Vector3 local);
    void WakeUp();
    bool IsSleeping() const;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    // Engine side (PhysicsWorld); opaque to game code.
    void* nativeBody = nullptr;
    Vector3 shadowVelocity;         // m/s; held while the body is not simulated
    Vector3 shadowAngularVelocity;  // rad/s
};

}  // namespace kora
