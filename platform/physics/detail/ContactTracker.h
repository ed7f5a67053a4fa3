#pragma once
// Turns Bullet's contact manifolds into the game's callbacks after each step: trigger enter, stay and
// exit, and collision enter with the impact speed. Pairs are remembered between steps; a pair whose
// collider leaves the world (disabled, pooled away, destroyed) exits at the next step, or at once
// when the collider is being destroyed.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace kora::detail {

class PhysicsScene;

class ContactTracker {
public:
    explicit ContactTracker(PhysicsScene& scene) : scene_(scene) {}

    void Update();
    // A fast body's sweep met `other` this step: they touch, and a first touch reports its impact.
    void Swept(const btCollisionObject& body, int bodyChild, const btCollisionObject& other, int otherChild,
               const btVector3& point, const btVector3& normalTowardBody);
    void Forget(Collider& c);                     // it left the world: its trigger pairs exit
    void Forget(const btCollisionObject& object);  // it left the world: its touches end
    void FlushExits(Collider& c);                 // deliver its pending exits now (it is being destroyed)

private:
    struct TriggerPair {
        Handle<Collider> a, b;  // a is a trigger
        long long seenStep = 0;
    };
    struct Touch {
        long long seenStep = 0;
    };
    struct Hit {
        Handle<Collider> a, b;
        Collision forA, forB;
    };
    // Trigger pairs by the colliders' ids: stays and exits are delivered in this order, which must
    // not depend on where the colliders sit in memory.
    using ColliderKey = std::pair<uint64_t, uint64_t>;
    using ObjectKey = std::pair<const btCollisionObject*, const btCollisionObject*>;

    void DeliverTrigger(int kind, Collider& a, Collider& b);
    void DeliverCollision(const btPersistentManifold& m, Collider& a, Collider& b);

    struct SweptContact {
        const btCollisionObject* body;
        const btCollisionObject* other;
        int bodyChild, otherChild;
        btVector3 point, normal;
    };
    void AddTouch(const btCollisionObject* o0, const btCollisionObject* o1, int child0, int child1,
                  const btVector3& point, const std::vector<ContactPoint>& contactsFor0);

    PhysicsScene& scene_;
    std::vector<SweptContact> swept_;
    std::vector<Hit> pendingHits_;
    long long step_ = 0;
    std::map<ColliderKey, TriggerPair> triggers_;
    std::map<ObjectKey, Touch> touches_;
    std::vector<TriggerPair> pendingExits_;
};

}  // namespace kora::detail
