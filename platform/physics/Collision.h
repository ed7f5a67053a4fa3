#pragma once
// What a collision callback receives. It lives only for the callback: copy what you need.

#include <vector>

#include "platform/core/Math.h"

namespace kora {

class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
    Vector3 point;
    Vector3 normal;
};

struct Collision {
    Collider* collider = nullptr;    // the other object's collider
    RigidBody* rigidBody = nullptr;  // the other object's body, if any
    SceneObject* object = nullptr;   // the other object
    Vector3 relativeVelocity;        // m/s; its magnitude is the impact speed
    std::vector<ContactPoint> contacts;
};

}  // namespace kora
