/*
 * Turns Bullet's contact manifolds into enter, stay and exit calls on components. Update first
 * gathers trigger pairs and solid touches into two maps, stamping each pair with the step number,
 * so a pair with an old stamp has ended. Callbacks run only after that, from local lists, because
 * they may change the maps. Triggers report enter, stay and exit, while solid touches report only
 * their start. The Forget methods drop pairs early, and a trigger pair dropped that way keeps its
 * exit queued for the next Update or FlushExits.
 */
#include "platform/physics/detail/ContactTracker.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/detail/PhysicsScene.h"

namespace kora::detail {

namespace {

// A manifold point counts as touching when the shapes meet, or when the solver had to push (a
// speculative contact that stopped a fast body just short of the surface).
constexpr float kTouchMeters = 0.01f;
// The wider limit stops a jittering contact from starting over. A gap of 0.03 m without an impulse
// does not begin a touch, but it keeps a known one alive.
constexpr float kStayMeters = 0.05f;  // a touching pair ends beyond this gap

bool Touching(const btManifoldPoint& p) { return p.getDistance() < kTouchMeters || p.getAppliedImpulse() > 0; }

enum Kind { kEnter, kStay, kExit };

// Both the collider's own object and its body's object are told. The comparison prevents a second
// call when they are the same object.
template <class F>
void ForReceivers(Collider& self, F&& f) {
    SceneObject& own = self.Owner();
    f(own);
    if (RigidBody* rb = self.AttachedRigidBody(); rb && &rb->Owner() != &own) f(rb->Owner());
}

template <class F>
void ForLiveComponents(SceneObject& o, F&& f) {
    // By index: a callback may add components to the object.
    for (size_t i = 0; i < o.Components().size(); ++i) {
        Component* c = o.Components()[i].get();
        if (c->IsActiveAndEnabled()) f(*c);
    }
}

// Velocity of a point on a turning body: linear velocity plus spin × offset from the centre of
// mass. Spin (0, 2, 0) at offset (3, 0, 0) adds (0, 0, -6). It reads the velocities kept in the
// record, not the body's current ones, and whatever is not tagged Body counts as still.
btVector3 PointVelocity(const btCollisionObject* o, const btVector3& point) {
    const BodyRecord* b = OwnerBody(*o);
    if (!b || static_cast<const NativeTag*>(o->getUserPointer())->kind != NativeKind::Body) return {0, 0, 0};
    btVector3 r = point - b->body->getWorldTransform().getOrigin();
    return b->preLinear + b->preAngular.cross(r);
}

// Puts a pair in one fixed order, so (a, b) and (b, a) find the same map entry whichever way round
// Bullet lists the bodies.
template <class K>
K Ordered(typename K::first_type a, typename K::first_type b) {
    return a < b ? K{a, b} : K{b, a};
}

}  // namespace

void ContactTracker::Update() {
    ++step_;
    std::vector<TriggerPair> enters;
    std::vector<Hit> hits;

    btDispatcher& d = *scene_.Bullet().getDispatcher();
    int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold& m = *d.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m.getBody0();
        const btCollisionObject* o1 = m.getBody1();
        auto* t0 = static_cast<const NativeTag*>(o0->getUserPointer());
        auto* t1 = static_cast<const NativeTag*>(o1->getUserPointer());
        if (!t0 || !t1) continue;
        bool trigger0 = t0->kind == NativeKind::Trigger, trigger1 = t1->kind == NativeKind::Trigger;
        if (trigger0 || trigger1) {
            for (int k = 0; k < m.getNumContacts(); ++k) {
                const btManifoldPoint& p = m.getContactPoint(k);
                if (!Touching(p)) continue;
                Collider* c0 = scene_.ColliderOf(o0, p.m_index0);
                Collider* c1 = scene_.ColliderOf(o1, p.m_index1);
                if (!c0 || !c1) continue;
                // When only the second object is a trigger the two are swapped, so `a` is a
                // trigger in every stored pair and its side is called first.
                if (!trigger0) std::swap(c0, c1);
                // Several contact points can name the same two colliders. Only the first insertion
                // queues an enter; the rest just renew the stamp.
                auto [it, inserted] = triggers_.try_emplace(Ordered<ColliderKey>(c0->InstanceId(), c1->InstanceId()));
                if (inserted) {
                    it->second.a = c0;
                    it->second.b = c1;
                    enters.push_back(it->second);
                }
                it->second.seenStep = step_;
            }
            continue;
        }
        // Touching starts a pair; a pair already touching lasts while the shapes stay this close.
        auto key = Ordered<ObjectKey>(o0, o1);
        // Looked up before AddTouch inserts the pair, so a new pair has to pass the stricter
        // touching test.
        bool known = touches_.count(key) > 0;
        int first = -1;
        for (int k = 0; k < m.getNumContacts() && first < 0; ++k) {
            const btManifoldPoint& p = m.getContactPoint(k);
            if (Touching(p) || (known && p.getDistance() < kStayMeters)) first = k;
        }
        if (first < 0) continue;
        // The first qualifying point decides which child colliders are named and where the
        // relative velocity is measured; all qualifying points go into the contact list.
        const btManifoldPoint& p = m.getContactPoint(first);
        std::vector<ContactPoint> contacts;
        for (int k = 0; k < m.getNumContacts(); ++k) {
            const btManifoldPoint& q = m.getContactPoint(k);
            if (!Touching(q) && !(known && q.getDistance() < kStayMeters)) continue;
            // m_normalWorldOnB points from body 1 toward body 0.
            contacts.push_back({FromBt((q.getPositionWorldOnA() + q.getPositionWorldOnB()) * 0.5f), FromBt(q.m_normalWorldOnB)});
        }
        AddTouch(o0, o1, p.m_index0, p.m_index1, (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f, contacts);
    }
    // Swept contacts are added after the manifolds, so a pair already found above is only stamped
    // again and reports no second enter.
    for (const SweptContact& s : swept_)
        AddTouch(s.body, s.other, s.bodyChild, s.otherChild, s.point, {{FromBt(s.point), FromBt(s.normal)}});
    swept_.clear();
    for (auto& h : pendingHits_) hits.push_back(std::move(h));
    pendingHits_.clear();

    std::vector<TriggerPair> stays, exits;
    for (auto it = triggers_.begin(); it != triggers_.end();) {
        if (it->second.seenStep != step_) {
            exits.push_back(it->second);
            it = triggers_.erase(it);
            continue;
        }
        // A pair that began in this step gets only its enter; its first stay comes with the next
        // Update.
        bool entered = std::any_of(enters.begin(), enters.end(), [&](const TriggerPair& e) {
            return e.a == it->second.a && e.b == it->second.b;
        });
        if (!entered) stays.push_back(it->second);
        ++it;
    }
    // Ended touches vanish without a callback. If the objects meet again later, that counts as a
    // new enter.
    std::erase_if(touches_, [&](const auto& kv) { return kv.second.seenStep != step_; });

    // Callbacks last: they may enable, disable or move anything, which only edits the maps above.
    auto pending = std::move(pendingExits_);
    // A moved-from vector has no guaranteed contents, hence the clear. Exits that the callbacks
    // below queue land here and wait for a later delivery.
    pendingExits_.clear();
    // Exits queued earlier go first, so a pair that was forgotten and has met again sees its exit
    // before its new enter.
    for (auto& e : pending)
        if (e.a && e.b) DeliverTrigger(kExit, *e.a, *e.b);
    for (auto& h : hits) {
        if (!h.a || !h.b) continue;
        ForReceivers(*h.a, [&](SceneObject& o) {
            ForLiveComponents(o, [&](Component& c) { c.OnCollisionEnter(h.forA); });
        });
        // Tested again because the callbacks for the first side may have destroyed either
        // collider.
        if (!h.a || !h.b) continue;
        ForReceivers(*h.b, [&](SceneObject& o) {
            ForLiveComponents(o, [&](Component& c) { c.OnCollisionEnter(h.forB); });
        });
    }
    for (auto& e : enters)
        if (e.a && e.b) DeliverTrigger(kEnter, *e.a, *e.b);
    for (auto& e : stays)
        if (e.a && e.b) DeliverTrigger(kStay, *e.a, *e.b);
    for (auto& e : exits)
        if (e.a && e.b) DeliverTrigger(kExit, *e.a, *e.b);
}

void ContactTracker::Swept(const btCollisionObject& body, int bodyChild, const btCollisionObject& other,
                           int otherChild, const btVector3& point, const btVector3& normalTowardBody) {
    swept_.push_back({&body, &other, bodyChild, otherChild, point, normalTowardBody});
}

void ContactTracker::AddTouch(const btCollisionObject* o0, const btCollisionObject* o1, int child0, int child1,
                              const btVector3& at, const std::vector<ContactPoint>& contactsFor0) {
    auto [it, inserted] = touches_.try_emplace(Ordered<ObjectKey>(o0, o1));
    it->second.seenStep = step_;
    // A lasting touch needs only its new stamp, so the hit data below is built once per touch.
    if (!inserted) return;
    Collider* c0 = scene_.ColliderOf(o0, child0);
    Collider* c1 = scene_.ColliderOf(o1, child1);
    if (!c0 || !c1) return;
    // Velocity of the first object relative to the second. If the first moves at 5 m/s along X
    // into a still wall, its receivers get (5, 0, 0) and the wall's get (-5, 0, 0). Normals are
    // flipped for the second side too, so each side sees them pointing toward itself.
    Vector3 relative = FromBt(PointVelocity(o0, at) - PointVelocity(o1, at));
    Hit h;
    h.a = c0;
    h.b = c1;
    h.forA = {c1, c1->AttachedRigidBody(), &c1->Owner(), relative, contactsFor0};
    h.forB = {c0, c0->AttachedRigidBody(), &c0->Owner(), -relative, {}};
    for (const ContactPoint& p : contactsFor0) h.forB.contacts.push_back({p.point, -p.normal});
    pendingHits_.push_back(std::move(h));
}

void ContactTracker::DeliverTrigger(int kind, Collider& a, Collider& b) {
    // Callbacks on the first side may destroy either collider, so handles are checked before the
    // second side is told.
    Handle<Collider> ha(&a), hb(&b);
    auto send = [&](Collider& self, Collider& other) {
        ForReceivers(self, [&](SceneObject& o) {
            ForLiveComponents(o, [&](Component& c) {
                switch (kind) {
                    case kEnter: c.OnTriggerEnter(other); break;
                    case kStay: c.OnTriggerStay(other); break;
                    default: c.OnTriggerExit(other); break;
                }
            });
        });
    };
    send(a, b);
    if (ha && hb) send(b, a);
}

void ContactTracker::Forget(Collider& c) {
    for (auto it = triggers_.begin(); it != triggers_.end();) {
        if (it->first.first == c.InstanceId() || it->first.second == c.InstanceId()) {
            // The exit is queued, not delivered, so no game code runs while the map is being
            // walked.
            pendingExits_.push_back(it->second);
            it = triggers_.erase(it);
        } else {
            ++it;
        }
    }
}

void ContactTracker::Forget(const btCollisionObject& object) {
    // The keys are raw addresses. An entry left behind could match a new object created at the
    // same address and swallow its enter.
    std::erase_if(touches_, [&](const auto& kv) { return kv.first.first == &object || kv.first.second == &object; });
}

void ContactTracker::FlushExits(Collider& c) {
    std::vector<TriggerPair> now;
    // Matching exits leave the queue before any is delivered, so each goes out once and callbacks
    // may queue more without disturbing this loop.
    std::erase_if(pendingExits_, [&](const TriggerPair& e) {
        if (e.a.Get() != &c && e.b.Get() != &c) return false;
        now.push_back(e);
        return true;
    });
    for (auto& e : now)
        if (e.a && e.b) DeliverTrigger(kExit, *e.a, *e.b);
}

}  // namespace kora::detail
