#pragma once
// What a collision callback receives. It lives only for the callback: copy what you need.
// OnCollisionEnter arrives once when two objects start touching, after the physics step, on every
// live component of both colliders' objects (and of their bodies' objects when those differ). A pair
// needs a dynamic body on one side; kinematic and static objects do not report hitting each other.

#include <vector>

#include "platform/core/Math.h"

namespace kora {

class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
    Vector3 point;   // world
    Vector3 normal;  // points from the other object toward the one receiving the callback
};

struct Collision {
    Collider* collider = nullptr;    // the other object's collider
    RigidBody* rigidBody = nullptr;  // the other object's body, if any
    SceneObject* object = nullptr;   // the other collider's object
    // m/s at the first contact: this body's velocity minus the other's (a car driving into a wall
    // at 10 m/s sees +10 along its travel); its magnitude is the impact speed.
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;
};

}  // namespace kora
