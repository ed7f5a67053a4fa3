#pragma once
// Queries against the current world's physics: ray casts and overlaps.
// They see colliders as of the last physics step, plus colliders enabled since and those moved by
// their transforms before the first query of the current frame phase (between two steps, or inside
// a step's hooks). Rays that start inside a box do not hit it.

#include <vector>

#include "platform/core/Math.h"

namespace kora {

class Collider;
class RigidBody;
class SceneObject;

struct RaycastHit {
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;
    SceneObject* object = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

enum class TriggerInteraction { Ignore, Collide };

namespace Physics {
constexpr unsigned kAllLayers = ~0u;
// The nearest hit along `direction` (normalised here) within maxDistance metres, on the layers of
// layerMask; triggers count only with TriggerInteraction::Collide.
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
             unsigned layerMask = kAllLayers, TriggerInteraction triggers = TriggerInteraction::Ignore);
// The nearest hit as above that is not on `ignore` (a ray cast from inside one's own car); cheaper
// than sifting RaycastAll, as the body's own boxes are never tested.
bool RaycastPast(const RigidBody* ignore, Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                 unsigned layerMask = kAllLayers, TriggerInteraction triggers = TriggerInteraction::Ignore);
std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                   unsigned layerMask = kAllLayers,
                                   TriggerInteraction triggers = TriggerInteraction::Ignore);
// Colliders overlapping a box (world centre, half extents, rotation).
std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation = {},
                                  unsigned layerMask = kAllLayers,
                                  TriggerInteraction triggers = TriggerInteraction::Ignore);
Vector3 Gravity();
}  // namespace Physics

}  // namespace kora
