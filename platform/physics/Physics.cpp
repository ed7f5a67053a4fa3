/*
 * Answers ray casts, box overlaps and gravity reads for whichever world is current. Each query
 * looks up that world's scene afresh, has it sync, and forwards the call with the trigger choice
 * reduced to a bool. With no current world, or no physics on it, queries report nothing found
 * instead of failing.
 */
#include "platform/physics/Physics.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsScene.h"

namespace kora::Physics {

namespace {
// Scene queries go through here because SyncForQuery has to run before the scene is read. The
// result may be null, so callers test it first.
detail::PhysicsScene* CurrentScene() {
    World* w = World::CurrentOrNull();
    PhysicsWorld* p = w ? PhysicsWorld::Of(*w) : nullptr;
    if (!p) return nullptr;
    p->Scene().SyncForQuery();
    return &p->Scene();
}
}  // namespace

bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, unsigned layerMask,
             TriggerInteraction triggers) {
    detail::PhysicsScene* s = CurrentScene();
    // Without a scene the call stops at `s` and `hit` keeps its old contents, so read it only
    // after a true result.
    return s && s->Raycast(origin, direction, maxDistance, layerMask, triggers == TriggerInteraction::Collide, &hit,
                           nullptr);
}

bool RaycastPast(const RigidBody* ignore, Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                 unsigned layerMask, TriggerInteraction triggers) {
    detail::PhysicsScene* s = CurrentScene();
    // A null `ignore` passes null for both the body record and the component.
    return s && s->Raycast(origin, direction, maxDistance, layerMask, triggers == TriggerInteraction::Collide, &hit,
                           nullptr, ignore ? s->BodyOf(*ignore) : nullptr, ignore);
}

std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, unsigned layerMask,
                                   TriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    if (detail::PhysicsScene* s = CurrentScene())
        s->Raycast(origin, direction, maxDistance, layerMask, triggers == TriggerInteraction::Collide, nullptr, &out);
    return out;
}

std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, unsigned layerMask,
                                  TriggerInteraction triggers) {
    detail::PhysicsScene* s = CurrentScene();
    if (!s) return {};
    return s->OverlapBox(center, halfExtents, rotation, layerMask, triggers == TriggerInteraction::Collide);
}

Vector3 Gravity() {
    World* w = World::CurrentOrNull();
    PhysicsWorld* p = w ? PhysicsWorld::Of(*w) : nullptr;
    return p ? p->Gravity() : Vector3{0, -9.81f, 0};
}

}  // namespace kora::Physics
