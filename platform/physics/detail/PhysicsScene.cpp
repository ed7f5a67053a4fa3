/*
 * Keeps a Bullet world of bodies, box colliders and hinges in step with the scene's Transforms.
 * Enabling a component just queues its record; Resolve then builds bodies, colliders, mass and
 * hinges in that order, as each stage needs the one before. Step copies the game's changes into
 * Bullet, runs the wheels and the solver, stops fast bodies at what they would pass through,
 * writes poses back parents first and then reports contacts. Pose stamps tell a move by game code
 * from the scene's own writes. Bullet places a body at its centre of mass, so poses are converted
 * between object and body.
 */
#include "platform/physics/detail/PhysicsScene.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/detail/ContactTracker.h"
#include "platform/physics/detail/WheelSolver.h"

namespace kora::detail {

namespace {

constexpr float kMaxLinearSpeed = 500;       // m/s; anything faster is a fault, not a car
constexpr float kKinematicTeleport = 100;    // m/s; a kinematic moved faster than this was placed, not driven
constexpr float kMinHalfExtent = 0.001f;     // m; Bullet boxes need some size
// The broadphase keeps each moving object's box in its tree stretched ahead of the object, by this
// fraction of the box's size, so a car re-files its box every few steps instead of on every one
// (each re-filing searches the tree for new pairs). More stretch finds more pairs that touch nothing.
constexpr float kBoxPrediction = 0.5f;

// Pairs Bullet may consider: the layer matrix, and only pairs where something can happen (two
// statics never collide; solids need a dynamic body; a body's own triggers do not see it).
struct PairFilter final : btOverlapFilterCallback {
    const World* world;
    explicit PairFilter(const World& w) : world(&w) {}
    // Bullet asks this when a pair of boxes first overlaps, not on each step. A change to a body's
    // layer, solids or kinematic state therefore takes effect by removing the object from the
    // world and adding it again, as SyncBody and UpdateMass do.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return PhysicsScene::PairAllowed(*world, *o0, *o1);
    }
};

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

Vector3 MaxV(Vector3 v, float m) { return {std::max(v.x, m), std::max(v.y, m), std::max(v.z, m)}; }

// Equal to within 1e-6 in distance, as the squared length is compared with 1e-12. Used to decide
// whether a shape or centre has really changed, so that float noise does not cause a rebuild.
bool Near(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude() < 1e-12f; }

// Bullet re-boxes every awake object at the start of each step. Triggers that follow a body are
// re-boxed by PlaceFollower whenever they are placed, and nothing else moves them, so the step's pass
// would find the box they already have: it is left out for them.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); i++) {
            btCollisionObject* o = m_collisionObjects[i];
            // With the force flag off, sleeping objects are skipped here. Code that moves a static
            // must therefore call updateSingleAabb itself, as AttachCollider and SyncCollider do.
            if (!(m_forceUpdateAllAabbs || o->isActive()) || IsFollower(*o)) continue;
            updateSingleAabb(o);
        }
    }

private:
    static bool IsFollower(const btCollisionObject& o) {
        auto* tag = static_cast<const NativeTag*>(o.getUserPointer());
        // The kind is tested before the cast because a body's tag is a BodyRecord, not a
        // ColliderRecord. A trigger with no body is static and takes the ordinary path.
        return tag && tag->kind == NativeKind::Trigger && static_cast<const ColliderRecord*>(tag)->body;
    }
};

struct WakeCallback final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The upcast gives null for the plain collision objects used by statics and triggers, so
        // just dynamic bodies are woken.
        if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
        return true;
    }
};

}  // namespace

bool IsFinite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

bool IsFinite(const btTransform& t) {
    const btMatrix3x3& b = t.getBasis();
    return IsFinite(t.getOrigin()) && IsFinite(b[0]) && IsFinite(b[1]) && IsFinite(b[2]);
}

// Hashes the version and address of each Transform from this one up to the root, or up to but not
// including stopAt, so a move or a new parent shows as a different number without comparing poses.
// With stopAt at the body, the body's own motion leaves a child collider's stamp alone. A collider
// on the body's own object starts at stopAt, so its stamp is the constant seed.
uint64_t PoseStamp(const Transform& t, const Transform* stopAt) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const Transform* p = &t; p && p != stopAt; p = p->Parent()) {
        h ^= p->Version() + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h ^= reinterpret_cast<uintptr_t>(p) + (h << 6) + (h >> 2);
    }
    return h;
}

// Gives the body itself for a body's object, the followed body for a trigger attached to one, and
// null for a static collider or an object without a tag.
const BodyRecord* OwnerBody(const btCollisionObject& o) {
    auto* tag = static_cast<const NativeTag*>(o.getUserPointer());
    if (!tag) return nullptr;
    if (tag->kind == NativeKind::Body) return static_cast<const BodyRecord*>(tag);
    return static_cast<const ColliderRecord*>(tag)->body;
}

// Symmetric in its two objects, and used by both the broadphase filter and the sweep callback;
// SweepAmongPartners depends on the two giving the same answer. Two triggers may pair as long as
// at least one of them follows a body.
bool PhysicsScene::PairAllowed(const World& world, const btCollisionObject& o0, const btCollisionObject& o1) {
    auto* t0 = static_cast<const NativeTag*>(o0.getUserPointer());
    auto* t1 = static_cast<const NativeTag*>(o1.getUserPointer());
    if (!t0 || !t1) return false;
    const BodyRecord* b0 = OwnerBody(o0);
    const BodyRecord* b1 = OwnerBody(o1);
    if (!b0 && !b1) return false;  // static against static (triggers included)
    if (b0 == b1) return false;    // a body and its own triggers
    bool trigger0 = t0->kind == NativeKind::Trigger, trigger1 = t1->kind == NativeKind::Trigger;
    // A body without solids still has a shape in Bullet, the small placeholder sphere. This keeps
    // the sphere from touching things.
    if (t0->kind == NativeKind::Body && !b0->HasSolids()) return false;
    if (t1->kind == NativeKind::Body && !b1->HasSolids()) return false;
    // Applies to solid pairs alone. A kinematic body against a static is dropped here, while a
    // kinematic body against a trigger goes on to the layer test and can set the trigger off.
    if (!trigger0 && !trigger1) {
        bool dynamic0 = t0->kind == NativeKind::Body && !b0->kinematic;
        bool dynamic1 = t1->kind == NativeKind::Body && !b1->kinematic;
        if (!dynamic0 && !dynamic1) return false;
    }
    // A body's solids share the layer of the body's object, since they are one compound in Bullet.
    // Triggers and statics use the layer of their own object.
    int l0 = t0->kind == NativeKind::Body ? b0->layer : static_cast<const ColliderRecord*>(t0)->layer;
    int l1 = t1->kind == NativeKind::Body ? b1->layer : static_cast<const ColliderRecord*>(t1)->layer;
    return world.settings.LayersCollide(l0, l1);
}

// ---------------------------------------------------------------- set-up

PhysicsScene::PhysicsScene(World& world) : world_(world) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    broadphase_->setVelocityPrediction(kBoxPrediction);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world keeps raw pointers to the dispatcher, broadphase, solver and configuration, so
    // these must exist first and outlive it.
    dynamics_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_ = std::make_unique<PairFilter>(world);
    // Installed before an object can be added, because pairs are filtered at the moment they form.
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    dynamics_->setGravity(ToBt(gravity_));
    // Statics sleep and are re-boxed only when they move (pools move road segments constantly).
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->getDispatchInfo().m_useContinuous = true;
    btContactSolverInfo& info = dynamics_->getSolverInfo();
    info.m_splitImpulse = 1;  // push out of penetration without adding speed (teleports, spawns)
    info.m_numIterations = 10;
    // Bullet needs a shape on each rigid body. This one stands in until a body has solids, and
    // UpdateMass swaps it for the compound and back.
    placeholder_ = std::make_unique<btSphereShape>(0.05f);
    contacts_ = std::make_unique<ContactTracker>(*this);
    wheels_ = std::make_unique<WheelSolver>(*this);
}

PhysicsScene::~PhysicsScene() {
    // Hinges go first because a constraint refers to the bodies it joins, and collision objects
    // leave the world before the records that own them are freed. The components' native pointers
    // are cleared so that a component which outlives the scene does not keep a pointer to a freed
    // record.
    for (auto& j : joints_) {
        if (j->constraint && j->a) dynamics_->removeConstraint(j->constraint.get());
        if (j->joint) j->joint->nativeJoint = nullptr;
    }
    for (auto& c : colliders_) {
        if (c->inWorld) dynamics_->removeCollisionObject(c->object.get());
        if (c->collider) c->collider->nativeShape = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->inWorld) dynamics_->removeRigidBody(b->body.get());
        if (b->rigidBody) b->rigidBody->nativeBody = nullptr;
    }
    joints_.clear();
    colliders_.clear();
    bodies_.clear();
}

void PhysicsScene::SetGravity(Vector3 g) {
    // A non-finite gravity is ignored and the previous one stays in force.
    if (!g.IsFinite()) return;
    gravity_ = g;
    dynamics_->setGravity(ToBt(g));
    // The bodies carry BT_DISABLE_WORLD_GRAVITY, so setting the world's gravity does not reach
    // them. Each one that uses gravity has to be given the new value here.
    for (auto& b : bodies_)
        if (b->body && b->useGravity && !b->kinematic) b->body->setGravity(ToBt(g));
}

size_t PhysicsScene::BodyCount() const {
    return static_cast<size_t>(std::count_if(bodies_.begin(), bodies_.end(), [](auto& b) { return b->inWorld; }));
}
size_t PhysicsScene::ColliderCount() const {
    size_t n = 0;
    // A solid has no object of its own in the world, it is a child of its body's compound, so it
    // is counted through its body pointer instead of inWorld.
    for (auto& c : colliders_)
        if (c->live && (c->inWorld || c->body)) ++n;
    return n;
}

// The mask keeps the index within 0 to 31. Bullet takes the result when an object is added, so a
// later change to the matrix does not alter the mask an added object already has.
int PhysicsScene::MaskOf(int layer) const { return static_cast<int>(world_.settings.collisionMask[layer & 31]); }

// ---------------------------------------------------------------- component lifecycle

void PhysicsScene::Enable(RigidBody& rb) {
    // The record is made on the first enable and kept through later disables, so a pooled body
    // reuses its Bullet object. Nothing is built yet: Resolve reads the component's fields when it
    // takes the record from the queue, so values set after enabling still count.
    auto* b = static_cast<BodyRecord*>(rb.nativeBody);
    if (!b) {
        auto rec = std::make_unique<BodyRecord>();
        b = rec.get();
        b->rigidBody = &rb;
        b->scene = this;
        // The record's own position in bodies_, which lets Destroy remove it without a search. It
        // has to be updated whenever a record changes place.
        b->index = bodies_.size();
        bodies_.push_back(std::move(rec));
        rb.nativeBody = b;
    }
    b->live = true;
    Queue(*b);
    writeOrderDirty_ = true;
}

void PhysicsScene::Disable(RigidBody& rb) {
    auto* b = static_cast<BodyRecord*>(rb.nativeBody);
    if (!b || !b->live) return;
    // Cleared first, so that a collider attached later does not choose this body: AttachCollider
    // treats a body that is not live as none. A record still waiting in bodyQueue_ is skipped for
    // the same reason.
    b->live = false;
    // A pooled body comes back at rest.
    rb.shadowVelocity = {};
    rb.shadowAngularVelocity = {};
    // Hinges and the rigid body leave the world before the compound is emptied. DetachColliders
    // must follow, since it also clears the massQueue_ entries that emptying the compound creates.
    RemoveFromWorld(*b);
    DetachColliders(*b);
    writeOrderDirty_ = true;
}

void PhysicsScene::Destroy(RigidBody& rb) {
    auto* b = static_cast<BodyRecord*>(rb.nativeBody);
    if (!b) return;
    Disable(rb);
    // The queues hold raw pointers, so the record has to be out of them before it is freed.
    std::erase(bodyQueue_, b);
    rb.nativeBody = nullptr;
    // The last record fills the gap, so removal does not shift the others. Destroying index 2 of 5
    // moves the record at 4 into place 2 and sets its index to 2; if the record is itself the
    // last, the swap changes nothing.
    size_t i = b->index;
    std::swap(bodies_[i], bodies_.back());
    bodies_[i]->index = i;
    bodies_.pop_back();  // frees b
    // writeOrder_ may still hold the freed pointer. The flag makes RebuildWriteOrder replace the
    // list before it is walked again.
    writeOrderDirty_ = true;
}

void PhysicsScene::Enable(Collider& c) {
    auto* r = static_cast<ColliderRecord*>(c.nativeShape);
    if (!r) {
        auto rec = std::make_unique<ColliderRecord>();
        r = rec.get();
        r->collider = &c;
        r->index = colliders_.size();
        colliders_.push_back(std::move(rec));
        c.nativeShape = r;
    }
    r->live = true;
    Queue(*r);
}

void PhysicsScene::Disable(Collider& c) {
    auto* r = static_cast<ColliderRecord*>(c.nativeShape);
    if (!r || !r->live) return;
    r->live = false;
    // The object's touches and its place in a body go first; the second call then ends the trigger
    // pairs, which are remembered by collider.
    RemoveFromWorld(*r);
    contacts_->Forget(c);
}

void PhysicsScene::Destroy(Collider& c) {
    auto* r = static_cast<ColliderRecord*>(c.nativeShape);
    if (!r) return;
    Disable(c);
    // Must come after Disable, which turns the collider's trigger pairs into pending exits, and
    // before the record is freed.
    contacts_->FlushExits(c);
    std::erase(colliderQueue_, r);
    c.nativeShape = nullptr;
    size_t i = r->index;
    std::swap(colliders_[i], colliders_.back());
    colliders_[i]->index = i;
    colliders_.pop_back();
}

void PhysicsScene::Enable(HingeJoint& j) {
    auto* r = static_cast<JointRecord*>(j.nativeJoint);
    if (!r) {
        auto rec = std::make_unique<JointRecord>();
        r = rec.get();
        r->joint = &j;
        r->index = joints_.size();
        joints_.push_back(std::move(rec));
        j.nativeJoint = r;
    }
    // The hinge is built in the last stage of Resolve, when its bodies have mass and a place in
    // the world, so the order in which bodies and hinges are enabled does not matter.
    r->live = true;
    if (!r->queued) {
        r->queued = true;
        jointQueue_.push_back(r);
    }
}

void PhysicsScene::Disable(HingeJoint& j) {
    auto* r = static_cast<JointRecord*>(j.nativeJoint);
    if (!r) return;
    // A record still in jointQueue_ may stay there, as Resolve skips joints that are not live.
    r->live = false;
    RemoveJoint(*r);
}

void PhysicsScene::Destroy(HingeJoint& j) {
    auto* r = static_cast<JointRecord*>(j.nativeJoint);
    if (!r) return;
    Disable(j);
    std::erase(jointQueue_, r);
    j.nativeJoint = nullptr;
    size_t i = r->index;
    std::swap(joints_[i], joints_.back());
    joints_[i]->index = i;
    joints_.pop_back();
}

void PhysicsScene::AddWheel(WheelCollider& w) {
    // Adding a wheel twice has no effect. The list holds plain pointers and does not own the
    // wheels, so a wheel must be removed before it is freed.
    if (std::find(wheelList_.begin(), wheelList_.end(), &w) == wheelList_.end()) wheelList_.push_back(&w);
}
void PhysicsScene::RemoveWheel(WheelCollider& w) { std::erase(wheelList_, &w); }

void PhysicsScene::Queue(ColliderRecord& c) {
    // The flag keeps a record in the queue at most once. Resolve clears it before building, so a
    // record can be queued again while it is being handled.
    if (c.queued) return;
    c.queued = true;
    colliderQueue_.push_back(&c);
}

void PhysicsScene::Queue(BodyRecord& b) {
    if (b.queued) return;
    b.queued = true;
    bodyQueue_.push_back(&b);
}

// Undoes whichever form AttachCollider gave the collider: an object of its own for statics and
// triggers, a compound child for solids. On return it belongs to no body, and a second call does
// nothing.
void PhysicsScene::RemoveFromWorld(ColliderRecord& c) {
    if (c.inWorld) {
        dynamics_->removeCollisionObject(c.object.get());
        c.inWorld = false;
        contacts_->Forget(*c.object);
    }
    if (BodyRecord* b = c.body) {
        if (c.trigger) {
            std::erase(b->triggers, &c);
        } else {
            auto it = std::find(b->solids.begin(), b->solids.end(), &c);
            if (it != b->solids.end()) {
                // Bullet fills the hole with the last child; mirror that so indices keep matching.
                size_t i = static_cast<size_t>(it - b->solids.begin());
                // The position in solids must equal the child index in the compound, as ColliderOf
                // and the sweep look colliders up by it. Removing B from A, B, C, D leaves A, D, C
                // in both.
                b->compound->removeChildShapeByIndex(static_cast<int>(i));
                b->solids[i] = b->solids.back();
                b->solids.pop_back();
                b->massDirty = true;
                // The body may end up in the queue several times when several solids go. That
                // costs nothing, because UpdateMass clears massDirty and Resolve skips the
                // repeats.
                massQueue_.push_back(b);
            }
        }
        c.body = nullptr;
    }
}

void PhysicsScene::RemoveFromWorld(BodyRecord& b) {
    // Walks a copy, because RemoveJoint takes entries out of b.joints. Live hinges are queued
    // again and get built anew: one whose connected body has gone is then hinged to the world.
    // UpdateMass and SyncBody remove the rigid body directly instead, so a brief removal does not
    // disturb hinges or touches.
    for (JointRecord* j : std::vector<JointRecord*>(b.joints)) {
        RemoveJoint(*j);
        if (j->live && !j->queued) {
            j->queued = true;
            jointQueue_.push_back(j);
        }
    }
    if (b.inWorld) {
        dynamics_->removeRigidBody(b.body.get());
        b.inWorld = false;
        contacts_->Forget(*b.body);
    }
}

void PhysicsScene::DetachColliders(BodyRecord& b) {
    // The colliders stay; they become static or join another body at the next Resolve.
    std::vector<ColliderRecord*> all(b.solids);
    // Both lists are copied together, since RemoveFromWorld edits the originals during the loop.
    all.insert(all.end(), b.triggers.begin(), b.triggers.end());
    for (ColliderRecord* c : all) {
        RemoveFromWorld(*c);
        if (c->live) Queue(*c);
    }
    // Removing each solid queued this body for a new mass. It is leaving, and Destroy may be about
    // to free it, so those entries must go.
    std::erase(massQueue_, &b);
}

void PhysicsScene::RemoveJoint(JointRecord& j) {
    // j.a is set just while the constraint is in the world, so this can be called on a hinge that
    // was never built or has already been removed.
    if (j.constraint && j.a) dynamics_->removeConstraint(j.constraint.get());
    if (j.a) std::erase(j.a->joints, &j);
    if (j.b) std::erase(j.b->joints, &j);
    j.constraint.reset();
    j.a = j.b = nullptr;
}

// ---------------------------------------------------------------- resolve

BodyRecord* PhysicsScene::BodyOf(const RigidBody& rb) {
    // Gives the caller a body that is ready to use, by resolving pending work on the spot if there
    // is some. Null means no record, disabled, or not in the world. BuildJoint calls this from
    // inside Resolve, which has emptied the queues tested here by that time.
    auto* b = static_cast<BodyRecord*>(rb.nativeBody);
    if (!b || !b->live) return nullptr;
    if (b->queued || !colliderQueue_.empty() || !massQueue_.empty()) Resolve();
    return b->inWorld ? b : nullptr;
}

void PhysicsScene::Resolve() {
    // Repeats until both queues stay empty, because building a body queues the colliders beneath
    // it.
    while (!bodyQueue_.empty() || !colliderQueue_.empty()) {
        // The queue is moved to a local first, so that records queued during the loop go to a
        // fresh queue and do not disturb the iteration.
        auto bodies = std::move(bodyQueue_);
        bodyQueue_.clear();
        for (BodyRecord* b : bodies) {
            b->queued = false;
            if (b->live) BuildBody(*b);
        }
        auto colliders = std::move(colliderQueue_);
        colliderQueue_.clear();
        for (ColliderRecord* c : colliders) {
            c->queued = false;
            if (c->live) AttachCollider(*c);
        }
    }
    // Mass waits until the colliders are attached, so a body with ten boxes computes its inertia
    // once. It is also where a new body enters the world, with its compound already complete.
    auto dirty = std::move(massQueue_);
    massQueue_.clear();
    for (BodyRecord* b : dirty)
        if (b->live && b->massDirty) {
            UpdateMass(*b);
            if (!b->inWorld) AddBodyToWorld(*b);
        }
    if (!jointQueue_.empty()) {
        auto joints = std::move(jointQueue_);
        jointQueue_.clear();
        for (JointRecord* j : joints) {
            j->queued = false;
            if (j->live) BuildJoint(*j);
        }
    }
}

void PhysicsScene::BuildBody(BodyRecord& b) {
    RigidBody& rb = *b.rigidBody;
    Transform& t = rb.GetTransform();
    // Runs once per record; a later enable reuses the body and resets its state below. The mass
    // and inertia given here are temporary, as UpdateMass sets the real ones.
    if (!b.body) {
        b.compound = std::make_unique<btCompoundShape>(true, 4);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, placeholder_.get(), btVector3(1, 1, 1));
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(static_cast<NativeTag*>(&b));
    }
    // Counts the object's ancestors. RebuildWriteOrder sorts by it so that a parent's pose is
    // written before its child's.
    b.depth = 0;
    for (SceneObject* p = rb.Owner().Parent(); p; p = p->Parent()) ++b.depth;
    b.layer = rb.Owner().layer & 31;
    b.mass = -1;  // forces ApplySettings
    b.centerOfMass = rb.centerOfMass.IsFinite() ? rb.centerOfMass : Vector3{};
    b.kinematic = rb.isKinematic;
    Vector3 p = t.Position();
    Quaternion q = t.Rotation().Normalized();
    if (!p.IsFinite() || !q.IsFinite()) {
        Logf("RigidBody on \"%s\" has a non-finite pose; placed at the origin", rb.Owner().Path().c_str());
        p = {};
        q = {};
    }
    // The object's origin is where the Transform is, the body's origin is the centre of mass. For
    // an unturned object at (10, 1, 0) with centre of mass (0, -0.5, 0), the Bullet body sits at
    // (10, 0.5, 0), and ObjectPosition applies the negative offset to get back to y = 1.
    btTransform objectPose = ToBt(p, q);
    btTransform bodyPose = objectPose * btTransform(btQuaternion::getIdentity(), ToBt(b.centerOfMass));
    b.body->setWorldTransform(bodyPose);
    b.body->setInterpolationWorldTransform(bodyPose);
    // The starting velocity comes from the component's shadow fields. Disable zeroes them, so a
    // body enabled again is at rest unless they were written in between.
    b.body->setLinearVelocity(rb.shadowVelocity.IsFinite() ? ToBt(rb.shadowVelocity) : btVector3(0, 0, 0));
    b.body->setAngularVelocity(rb.shadowAngularVelocity.IsFinite() ? ToBt(rb.shadowAngularVelocity)
                                                                   : btVector3(0, 0, 0));
    b.body->clearForces();
    // Recorded now so that the next SyncBody does not take this placement for a move. Previous and
    // current pose are made equal just below, so Interpolate does not slide the body in from an
    // earlier place.
    b.stamp = PoseStamp(t);
    b.prevPosition = b.currPosition = p;
    b.prevRotation = b.currRotation = q;
    b.hasMovePosition = b.hasMoveRotation = false;
    b.massDirty = true;
    massQueue_.push_back(&b);
    AdoptSubtree(b, rb.Owner(), true);
}

// Walks down from the body's object and queues live colliders that are static or on another body,
// so that AttachCollider can choose their owner afresh. It stops at inactive objects and at a
// child with its own active body. The top flag skips those tests for the starting object, whose
// own RigidBody would otherwise end the walk at once.
void PhysicsScene::AdoptSubtree(BodyRecord& b, SceneObject& o, bool top) {
    if (!top) {
        if (!o.ActiveInHierarchy()) return;
        for (const auto& comp : o.Components())
            if (auto* other = dynamic_cast<RigidBody*>(comp.get()); other && other->IsActiveAndEnabled())
                return;  // that body owns this branch
    }
    for (const auto& comp : o.Components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->nativeShape) continue;
        auto* r = static_cast<ColliderRecord*>(c->nativeShape);
        if (!r->live || r->body == &b) continue;
        RemoveFromWorld(*r);
        Queue(*r);
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) AdoptSubtree(b, *o.Child(i), false);
}

void PhysicsScene::BuildShape(ColliderRecord& c, Vector3 halfExtents) {
    // The same size keeps the same shape object, so pointers held by Bullet stay valid.
    if (c.shape && Near(halfExtents, c.halfExtents)) return;
    c.halfExtents = halfExtents;
    // A box owned by a compound must not be rebuilt while the compound holds it; callers detach first.
    c.shape = std::make_unique<btBoxShape>(ToBt(halfExtents));
    // Bullet takes the margin out of the box's half extents, so it must stay well below the
    // smallest of them. A smallest half extent of 0.05 gives 0.01; from 0.2 upward it is the usual
    // 0.04.
    c.shape->setMargin(std::min(0.04f, 0.2f * std::min({halfExtents.x, halfExtents.y, halfExtents.z})));
    c.shape->setUserPointer(c.collider);
    // The old shape has just been freed, so a collision object that was using it must be pointed
    // at the new one.
    if (c.object) c.object->setCollisionShape(c.shape.get());
}

static Vector3 ScaledHalfExtents(const Collider& c) {
    // Abs handles mirrored objects, whose scale is negative. Local half extents (0.5, 0.5, 0) at
    // scale (-2, 1, 1) become (1, 0.5, 0) and then (1, 0.5, 0.001) after the minimum. A non-finite
    // size falls back to a one metre cube.
    Vector3 h = Vector3::Scale(c.LocalHalfExtents(), Abs(c.GetTransform().LossyScale()));
    if (!h.IsFinite()) h = Vector3::One() * 0.5f;
    return MaxV(h, kMinHalfExtent);
}

static btTransform ColliderWorldPose(const Collider& c) {
    const Transform& t = c.GetTransform();
    Vector3 center = c.center.IsFinite() ? c.center : Vector3{};
    Vector3 p = t.TransformPoint(center);
    Quaternion q = t.Rotation().Normalized();
    if (!p.IsFinite() || !q.IsFinite()) return btTransform::getIdentity();
    return ToBt(p, q);
}

// Gives a collider its form in Bullet from the component's present values: child of a body's
// compound, trigger that follows a body, or static object. Also used to rebuild, so it starts by
// undoing the previous form.
void PhysicsScene::AttachCollider(ColliderRecord& c) {
    Collider& col = *c.collider;
    RigidBody* rb = col.AttachedRigidBody();
    BodyRecord* b = rb ? static_cast<BodyRecord*>(rb->nativeBody) : nullptr;
    // A body that is disabled or not yet built counts as none, and the collider becomes static.
    // When that body is built, AdoptSubtree queues the collider again.
    if (b && (!b->live || !b->body)) b = nullptr;
    // Must come before the fields below change: it uses the old trigger flag to pick the body's
    // list, and it frees the old box from the compound before BuildShape may replace it.
    RemoveFromWorld(c);
    c.trigger = col.isTrigger;
    c.layer = col.Owner().layer & 31;
    c.center = col.center;
    c.builtLocalHalfExtents = col.LocalHalfExtents();
    c.kind = c.trigger ? NativeKind::Trigger : NativeKind::Static;
    BuildShape(c, ScaledHalfExtents(col));
    btTransform world = ColliderWorldPose(col);
    if (b) {
        c.body = b;
        const Transform& bt = b->rigidBody->GetTransform();
        btTransform objectPose = ToBt(bt.Position(), bt.Rotation());
        // The collider's pose in the frame of the body's object, not of its centre of mass, so it
        // stays valid when the centre of mass changes. ChildPose adds that offset where it is
        // needed.
        c.local = objectPose.inverse() * world;
        c.stamp = PoseStamp(col.GetTransform(), &bt);
        if (c.trigger) {
            b->triggers.push_back(&c);
            // Added first, because PlaceFollower refreshes the broadphase box just for objects
            // already in the world.
            AddColliderObject(c, true);
            PlaceFollower(*b, c);
        } else {
            // The list and the compound grow together, which keeps their indices equal.
            b->solids.push_back(&c);
            b->compound->addChildShape(ChildPose(*b, c), c.shape.get());
            b->massDirty = true;
            if (std::find(massQueue_.begin(), massQueue_.end(), b) == massQueue_.end()) massQueue_.push_back(b);
        }
    } else {
        c.body = nullptr;
        c.local = btTransform(btQuaternion::getIdentity(), ToBt(Vector3::Scale(c.center, col.GetTransform().LossyScale())));
        c.stamp = PoseStamp(col.GetTransform());
        AddColliderObject(c, false);
        // A static is put to sleep when added, and the step's box pass skips sleeping objects, so
        // its box is refreshed here. Bodies nearby are then woken to react to it.
        c.object->setWorldTransform(world);
        dynamics_->updateSingleAabb(c.object.get());
        WakeAround(*c.object);
    }
}

btTransform PhysicsScene::ChildPose(const BodyRecord& b, const ColliderRecord& c) const {
    // The compound is centred on the centre of mass. With that at (0, -0.5, 0), a box at (0, 0.5,
    // 0) in the object becomes a child at (0, 1, 0).
    return btTransform(btQuaternion::getIdentity(), -ToBt(b.centerOfMass)) * c.local;
}

void PhysicsScene::AddColliderObject(ColliderRecord& c, bool follower) {
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserPointer(static_cast<NativeTag*>(&c));
    }
    // The caller must have taken the object out of the world already, as AttachCollider does. The
    // object is reused between roles, so the old role's flags are cleared before the new ones are
    // set.
    c.object->setCollisionShape(c.shape.get());
    int flags = c.object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= follower ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Bullet still finds the contacts of such an object but applies no push, which is what a
    // trigger needs.
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    dynamics_->addCollisionObject(c.object.get(), GroupOf(c.layer), MaskOf(c.layer));
    // Followers move every step; statics sleep until moved.
    c.object->forceActivationState(follower ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c.inWorld = true;
}

void PhysicsScene::UpdateMass(BodyRecord& b) {
    b.massDirty = false;
    RigidBody& rb = *b.rigidBody;
    btRigidBody& body = *b.body;
    bool wasInWorld = b.inWorld;
    // Bullet sorts a body into static or dynamic, and filters its pairs, when it is added. So the
    // body is taken out for the change and added again at the end. A body not yet in the world is
    // left out, and Resolve adds it.
    if (wasInWorld) {
        dynamics_->removeRigidBody(&body);
        b.inWorld = false;
    }
    // Centre of mass moves: re-place the children around it.
    Vector3 com = rb.centerOfMass.IsFinite() ? rb.centerOfMass : Vector3{};
    // Moves the body's origin to the new centre of mass while the object stays where it is. For an
    // unturned object at y = 1 whose centre goes from 0 to -0.5, the body moves from 1 to 0.5 and
    // each child goes up by 0.5 within the compound.
    if (!Near(com, b.centerOfMass)) {
        btTransform bodyPose = body.getWorldTransform();
        btTransform objectPose = bodyPose * btTransform(btQuaternion::getIdentity(), -ToBt(b.centerOfMass));
        b.centerOfMass = com;
        bodyPose = objectPose * btTransform(btQuaternion::getIdentity(), ToBt(com));
        body.setWorldTransform(bodyPose);
        body.setInterpolationWorldTransform(bodyPose);
        for (size_t i = 0; i < b.solids.size(); ++i)
            b.compound->updateChildTransform(static_cast<int>(i), ChildPose(b, *b.solids[i]), false);
    }
    // The child updates above pass false to put off this work, so the compound's bounds are
    // computed once for all of them.
    b.compound->recalculateLocalAabb();
    body.setCollisionShape(b.HasSolids() ? static_cast<btCollisionShape*>(b.compound.get()) : placeholder_.get());

    // A non-finite mass counts as 1; others are held between 1e-4 and 1e7, so a dynamic body never
    // gets mass 0, which Bullet reads as immovable.
    float mass = std::isfinite(rb.mass) ? std::clamp(rb.mass, 1e-4f, 1e7f) : 1.0f;
    b.kinematic = rb.isKinematic;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) {
        // Boxes' own inertia plus the parallel-axis term, shared out by volume.
        float volume = 0;
        for (ColliderRecord* c : b.solids) volume += 8 * c->halfExtents.x * c->halfExtents.y * c->halfExtents.z;
        if (b.solids.empty() || volume <= 0) {
            inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a 0.5 m sphere
        } else {
            for (ColliderRecord* c : b.solids) {
                Vector3 h = c->halfExtents;
                // Each box gets mass by its share of the volume: with 8 kg over boxes of 1 and 3
                // cubic metres, 2 kg and 6 kg. Overlapping volume counts twice.
                float m = mass * (8 * h.x * h.y * h.z) / volume;
                btMatrix3x3 r = c->local.getBasis();
                btVector3 e = ToBt(h);
                // Extents of the child box along the body axes.
                btVector3 ext(r[0].absolute().dot(e), r[1].absolute().dot(e), r[2].absolute().dot(e));
                btVector3 d = ChildPose(b, *c).getOrigin();
                // For a single box of 12 kg with half extents (1, 0.5, 2) centred on the centre of
                // mass, m / 3 is 4 and the result is (17, 20, 5). A box further out adds its mass
                // times its squared distance from each axis. Only the diagonal is kept, as
                // Bullet's body stores just that.
                inertia += btVector3(m / 3 * (ext.y() * ext.y() + ext.z() * ext.z()) + m * (d.y() * d.y() + d.z() * d.z()),
                                     m / 3 * (ext.x() * ext.x() + ext.z() * ext.z()) + m * (d.x() * d.x() + d.z() * d.z()),
                                     m / 3 * (ext.x() * ext.x() + ext.y() * ext.y()) + m * (d.x() * d.x() + d.y() * d.y()));
            }
        }
        // A floor relative to the mass, so that very small boxes do not give a body that spins
        // wildly at a slight touch.
        inertia.setMax(btVector3(1e-4f, 1e-4f, 1e-4f) * mass);
    }
    body.setMassProps(b.kinematic ? 0 : mass, inertia);
    body.updateInertiaTensor();
    b.mass = mass;

    // Continuous collision (SweepFastBodies; Bullet's own skips compound shapes): a body moving more
    // than 0.1 m, or half its thinnest size, in one step has its boxes swept.
    float thinnest = 0.05f;
    if (b.HasSolids()) {
        btVector3 mn, mx;
        b.compound->getAabb(btTransform::getIdentity(), mn, mx);
        thinnest = std::min({mx.x() - mn.x(), mx.y() - mn.y(), mx.z() - mn.z()}) * 0.5f;
    }
    // A plate 0.06 m thick is swept once it moves more than 0.03 m in a step, a 1.5 m tall body at
    // the upper limit of 0.1 m. Zero turns the sweep off for kinematic bodies.
    b.sweepDistance = b.kinematic ? 0 : std::clamp(thinnest, 0.01f, 0.1f);
    body.setCcdMotionThreshold(0);
    // ApplySettings can call UpdateMass in turn. This ends there because the mass, kinematic flag
    // and centre of mass it compares have just been stored.
    ApplySettings(b);
    if (wasInWorld) AddBodyToWorld(b);
}

void PhysicsScene::ApplySettings(BodyRecord& b) {
    RigidBody& rb = *b.rigidBody;
    btRigidBody& body = *b.body;
    // Compares the clamped mass, so a component mass of 0, held as 1e-4, does not rebuild the body
    // on each step. When a rebuild is needed, UpdateMass calls back here and that inner call
    // applies the rest, hence the return.
    if (rb.isKinematic != b.kinematic || (!b.kinematic && std::isfinite(rb.mass) &&
                                          std::fabs(std::clamp(rb.mass, 1e-4f, 1e7f) - b.mass) > 1e-6f * b.mass)) {
        b.massDirty = true;
        UpdateMass(b);  // calls back here
        return;
    }
    // Bullet multiplies velocity by (1 - damping) to the power dt, so this form gives a decay of
    // exp(-drag * dt) whatever the step length. Drag 0.5 becomes 0.393, and about 0.607 of the
    // speed is left after a second. Negative or non-finite drag gives no damping.
    auto damping = [](float perSecond) {
        return std::isfinite(perSecond) ? 1.0f - std::exp(-std::max(0.0f, perSecond)) : 0.0f;
    };
    // The raw component value is stored, not the damping computed from it, because SettingsChanged
    // compares against it.
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    body.setDamping(damping(rb.drag), damping(rb.angularDrag));
    b.useGravity = rb.useGravity;
    // Without this flag Bullet would give the body the world's gravity when it is added or when
    // gravity changes, even with useGravity off.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    b.constraints = rb.constraints;
    int k = rb.constraints;
    body.setLinearFactor(btVector3(k & RigidBody::FreezePositionX ? 0 : 1, k & RigidBody::FreezePositionY ? 0 : 1,
                                   k & RigidBody::FreezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(k & RigidBody::FreezeRotationX ? 0 : 1, k & RigidBody::FreezeRotationY ? 0 : 1,
                                    k & RigidBody::FreezeRotationZ ? 0 : 1));
    if (rb.centerOfMass.IsFinite() && !Near(rb.centerOfMass, b.centerOfMass)) {
        b.massDirty = true;
        UpdateMass(b);
    }
}

static bool SettingsChanged(const BodyRecord& b, const RigidBody& rb) {
    return rb.mass != b.mass || rb.drag != b.drag || rb.angularDrag != b.angularDrag ||
           rb.isKinematic != b.kinematic || rb.useGravity != b.useGravity || rb.constraints != b.constraints ||
           !(rb.centerOfMass == b.centerOfMass);
}

void PhysicsScene::AddBodyToWorld(BodyRecord& b) {
    dynamics_->addRigidBody(b.body.get(), GroupOf(b.layer), MaskOf(b.layer));
    // addRigidBody resets gravity for bodies that want the world's; ours carry their own.
    b.body->setGravity(b.useGravity && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    // The force variant is needed because the ordinary call cannot leave DISABLE_DEACTIVATION. A
    // body that was kinematic and is now dynamic would otherwise never fall asleep.
    if (b.kinematic)
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    else
        b.body->forceActivationState(ACTIVE_TAG);
    b.body->activate(true);
    b.inWorld = true;
    writeOrderDirty_ = true;
}

void PhysicsScene::BuildJoint(JointRecord& j) {
    HingeJoint& hj = *j.joint;
    // Drops an earlier constraint first. If the checks below fail, the hinge stays without one,
    // and JointAngle then reports 0.
    RemoveJoint(j);
    RigidBody* own = hj.GetComponent<RigidBody>();
    BodyRecord* a = own ? BodyOf(*own) : nullptr;
    if (!a) {
        Logf("HingeJoint on \"%s\" needs an enabled RigidBody on the same object", hj.Owner().Path().c_str());
        return;
    }
    BodyRecord* b = nullptr;
    if (RigidBody* other = hj.connectedBody.Get()) {
        b = BodyOf(*other);
        if (!b || b == a) {
            Logf("HingeJoint on \"%s\": the connected body is not active; hinged to the world instead",
                 hj.Owner().Path().c_str());
            b = nullptr;
        }
    }
    // A usable axis has squared length 1 after normalising, so a result below 0.5 means the axis
    // had no direction and the right axis is used.
    Vector3 axis = hj.axis.Normalized();
    if (axis.SqrMagnitude() < 0.5f) axis = Vector3::Right();
    Vector3 anchor = hj.anchor.IsFinite() ? hj.anchor : Vector3{};
    // The hinge frame in the body frame: Bullet turns about its Z axis.
    Quaternion toAxis = Quaternion::FromToRotation(Vector3::Forward(), axis);
    // The anchor is given from the object's origin, and Bullet measures from the centre of mass,
    // hence the subtraction.
    btTransform frameA(ToBt(toAxis), ToBt(anchor - a->centerOfMass));
    btTransform worldFrame = a->body->getWorldTransform() * frameA;
    if (b) {
        // The same world frame seen from the other body, so the two frames coincide now. The pose
        // at the time of building is therefore angle 0, and limits count from it; a hinge that is
        // rebuilt takes its new pose as 0.
        btTransform frameB = b->body->getWorldTransform().inverse() * worldFrame;
        j.constraint = std::make_unique<btHingeConstraint>(*a->body, *b->body, frameA, frameB);
    } else {
        j.constraint = std::make_unique<btHingeConstraint>(*a->body, frameA);
    }
    // Set before ApplyLimits, which wakes the body through j.a.
    j.a = a;
    j.b = b;
    a->joints.push_back(&j);
    if (b) b->joints.push_back(&j);
    ApplyLimits(j);
    // The second argument stops the two hinged bodies from colliding with each other, as a door
    // would with its frame.
    dynamics_->addConstraint(j.constraint.get(), true);
}

void PhysicsScene::ApplyLimits(JointRecord& j) {
    HingeJoint& hj = *j.joint;
    // Stored as given, before clamping and ordering, because SyncTransforms compares them with the
    // component to notice a change.
    j.useLimits = hj.useLimits;
    j.minAngle = hj.minAngle;
    j.maxAngle = hj.maxAngle;
    if (!j.constraint) return;
    if (hj.useLimits && std::isfinite(hj.minAngle) && std::isfinite(hj.maxAngle)) {
        // The two angles may come in either order: 90 and -30 give a range of -30 to 90 degrees,
        // about -0.524 to 1.571 radians.
        float lo = std::clamp(std::min(hj.minAngle, hj.maxAngle), -180.0f, 180.0f) * kDegToRad;
        float hi = std::clamp(std::max(hj.minAngle, hj.maxAngle), -180.0f, 180.0f) * kDegToRad;
        j.constraint->setLimit(lo, hi);
    } else {
        j.constraint->setLimit(1, -1);  // lower above upper: free
    }
    j.a->body->activate(true);
}

float PhysicsScene::JointAngle(JointRecord& j) {
    if (!j.constraint) return 0;
    return j.constraint->getHingeAngle() * kRadToDeg;
}

// ---------------------------------------------------------------- per step

void PhysicsScene::WakeAround(const btCollisionObject& o) {
    // Wakes dynamic bodies whose boxes meet this object's box at its present pose. Sleeping bodies
    // do not notice that a static has moved, so a move needs one call before it, for what rested
    // there, and one after.
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    WakeCallback cb;
    broadphase_->aabbTest(mn, mx, cb);
}

Vector3 PhysicsScene::ObjectPosition(const BodyRecord& b) const {
    btTransform t = b.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -ToBt(b.centerOfMass));
    return FromBt(t.getOrigin());
}

Quaternion PhysicsScene::ObjectRotation(const BodyRecord& b) const {
    return FromBt(b.body->getWorldTransform().getRotation()).Normalized();
}

void PhysicsScene::PlaceFollower(BodyRecord& b, ColliderRecord& c) {
    // Works from Bullet's pose, not the Transform, so a trigger can be placed before the body's
    // Transform has been written.
    btTransform objectPose = b.body->getWorldTransform() *
                             btTransform(btQuaternion::getIdentity(), -ToBt(b.centerOfMass));
    c.object->setWorldTransform(objectPose * c.local);
    if (c.inWorld) dynamics_->updateSingleAabb(c.object.get());
}

void PhysicsScene::Teleport(BodyRecord& b, Vector3 p, Quaternion q, bool driven, float dt) {
    if (!p.IsFinite() || !q.IsFinite()) {
        if (!warnedNonFinite_) {
            Logf("RigidBody on \"%s\" was moved to a non-finite pose; ignored",
                 b.rigidBody->Owner().Path().c_str());
            warnedNonFinite_ = true;
        }
        return;
    }
    btTransform pose = ToBt(p, q.Normalized()) * btTransform(btQuaternion::getIdentity(), ToBt(b.centerOfMass));
    btRigidBody& body = *b.body;
    if (b.kinematic) {
        // A driven move leaves the interpolation pose at the old place, and Bullet turns the
        // difference into speed that pushes other bodies. At dt = 0.02 the limit is 2 m: moving
        // 0.5 m means 25 m/s, while moving 3 m is a placement without speed.
        btVector3 delta = pose.getOrigin() - body.getWorldTransform().getOrigin();
        bool placed = !driven || dt <= 0 || delta.length() > kKinematicTeleport * dt;
        body.setWorldTransform(pose);
        // Bullet derives a kinematic body's speed from its last pose; a placement has none.
        if (placed) body.setInterpolationWorldTransform(pose);
        b.preLinear = placed || dt <= 0 ? btVector3(0, 0, 0) : delta / dt;
    } else {
        // A dynamic body keeps its velocity but jumps in pose. Both stored poses are set to the
        // new place, so Interpolate does not draw it sliding across the gap.
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.activate(true);
        b.currPosition = b.prevPosition = p;
        b.currRotation = b.prevRotation = q.Normalized();
    }
    for (ColliderRecord* c : b.triggers) PlaceFollower(b, *c);
    // Refreshed at once, because a query may look at the broadphase before the next step.
    dynamics_->updateSingleAabb(&body);
}

void PhysicsScene::SyncBody(BodyRecord& b, float dt) {
    RigidBody& rb = *b.rigidBody;
    if (SettingsChanged(b, rb)) ApplySettings(b);
    if ((rb.Owner().layer & 31) != b.layer) {
        // Layer group, mask and pairs are fixed when a body is added, so a new layer means adding
        // it again.
        dynamics_->removeRigidBody(b.body.get());
        b.layer = rb.Owner().layer & 31;
        b.inWorld = false;
        AddBodyToWorld(b);
    }
    Transform& t = rb.GetTransform();
    uint64_t stamp = PoseStamp(t);
    // A different stamp means the Transform was moved since the scene last wrote or read it. It
    // already has the wanted pose, so there is nothing to write back.
    if (stamp != b.stamp) {
        b.stamp = stamp;
        b.writeBack = false;
        Teleport(b, t.Position(), t.Rotation(), true, dt);
    }
    // Runs after the Transform check, so a requested move wins over a direct write. If just
    // position or rotation was requested, the other comes from the body as it stands. The
    // Transform does not know this pose yet, so writeBack has Step copy it there.
    if (b.hasMovePosition || b.hasMoveRotation) {
        Vector3 p = b.hasMovePosition ? b.movePosition : ObjectPosition(b);
        Quaternion q = b.hasMoveRotation ? b.moveRotation : ObjectRotation(b);
        b.hasMovePosition = b.hasMoveRotation = false;
        Teleport(b, p, q, true, dt);
        b.writeBack = true;
    }
    // Colliders on child objects that moved within the body, or changed shape.
    for (size_t i = 0; i < b.solids.size(); ++i) {
        ColliderRecord& c = *b.solids[i];
        Collider& col = *c.collider;
        if (col.isTrigger != c.trigger || (col.Owner().layer & 31) != c.layer) {
            Queue(c);
            continue;
        }
        // Measured relative to the body, so driving around does not rebuild boxes. A change in the
        // body's own scale does not show in this stamp and is caught by comparing the scaled half
        // extents.
        uint64_t s = PoseStamp(col.GetTransform(), &t);
        if (s != c.stamp || !Near(col.center, c.center) || !Near(ScaledHalfExtents(col), c.halfExtents)) {
            Queue(c);  // rebuilt at the next Resolve, this step
        }
    }
}

void PhysicsScene::SyncCollider(ColliderRecord& c) {
    Collider& col = *c.collider;
    if (col.isTrigger != c.trigger || (col.Owner().layer & 31) != c.layer || !Near(col.center, c.center) ||
        !Near(col.LocalHalfExtents(), c.builtLocalHalfExtents)) {
        c.builtLocalHalfExtents = col.LocalHalfExtents();
        AttachCollider(c);
        return;
    }
    uint64_t stamp = PoseStamp(col.GetTransform());
    // The usual exit for a static that has not moved, before sizes and poses are computed.
    if (stamp == c.stamp) return;
    c.stamp = stamp;
    if (!Near(ScaledHalfExtents(col), c.halfExtents)) {
        AttachCollider(c);
        return;
    }
    WakeAround(*c.object);  // whatever rested on it at the old place
    c.object->setWorldTransform(ColliderWorldPose(col));
    dynamics_->updateSingleAabb(c.object.get());
    WakeAround(*c.object);
}

void PhysicsScene::SyncTransforms(float dt) {
    // Bodies go first, as SyncBody may queue solids; Resolve rebuilds those before the wheels and
    // the solver run. Hinges come last, when the constraints Resolve may have built exist.
    for (auto& b : bodies_)
        if (b->live && b->inWorld) SyncBody(*b, dt);
    for (auto& c : colliders_)
        if (c->live && c->inWorld && !c->body) SyncCollider(*c);
    // Solids queued by SyncBody rebuild now; the mass pass follows.
    Resolve();
    for (auto& j : joints_)
        if (j->live && j->constraint &&
            (j->joint->useLimits != j->useLimits || j->joint->minAngle != j->minAngle ||
             j->joint->maxAngle != j->maxAngle))
            ApplyLimits(*j);
}

void PhysicsScene::SyncForQuery() {
    Resolve();
    // A key for the current moment, so the first query scans the scene and later ones return
    // early. In frame 10 after 3 steps it is 40966 outside a physics step and 40967 inside one.
    long long phase = world_.time.frameCount * 4096 + steps_ * 2 + (world_.time.inPhysicsStep ? 1 : 0);
    if (phase == lastQuerySync_) return;
    lastQuerySync_ = phase;
    for (auto& b : bodies_)
        if (b->live && b->inWorld) {
            uint64_t stamp = PoseStamp(b->rigidBody->GetTransform());
            if (stamp != b->stamp) {
                b->stamp = stamp;
                // Passed as not driven and with dt 0, so a kinematic body is placed without
                // gaining speed. As the stamp is stored, the next SyncBody does not apply the same
                // move again.
                Teleport(*b, b->rigidBody->GetTransform().Position(), b->rigidBody->GetTransform().Rotation(),
                         false, 0);
            }
        }
    for (auto& c : colliders_)
        if (c->live && c->inWorld && !c->body) SyncCollider(*c);
    Resolve();
}

// Step calls this before the solver, for velocities set by game code or wheels, and after it, for
// what the solver produced. The pose restored is the one stored by the last WriteBack, Teleport or
// build.
void PhysicsScene::Sanitize(BodyRecord& b) {
    btRigidBody& body = *b.body;
    if (!IsFinite(body.getWorldTransform()) || !IsFinite(body.getLinearVelocity()) ||
        !IsFinite(body.getAngularVelocity())) {
        if (!warnedNonFinite_) {
            Logf("RigidBody on \"%s\" went non-finite; put back at its last pose, at rest",
                 b.rigidBody->Owner().Path().c_str());
            warnedNonFinite_ = true;
        }
        btTransform pose = ToBt(b.currPosition, b.currRotation) *
                           btTransform(btQuaternion::getIdentity(), ToBt(b.centerOfMass));
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.clearForces();
        return;
    }
    btScalar speed = body.getLinearVelocity().length();
    // Scales the whole vector, so the direction is kept: 800 m/s is multiplied by 0.625 to give
    // 500. The spin limit works the same way, and a negative or non-finite limit means none.
    if (speed > kMaxLinearSpeed) body.setLinearVelocity(body.getLinearVelocity() * (kMaxLinearSpeed / speed));
    float maxSpin = b.rigidBody->maxAngularVelocity;
    if (std::isfinite(maxSpin) && maxSpin >= 0) {
        btScalar spin = body.getAngularVelocity().length();
        if (spin > maxSpin) body.setAngularVelocity(body.getAngularVelocity() * (maxSpin / spin));
    }
}

void PhysicsScene::WriteBack(BodyRecord& b) {
    Transform& t = b.rigidBody->GetTransform();
    Vector3 p = ObjectPosition(b);
    Quaternion q = ObjectRotation(b);
    // Keeps the last two poses for Interpolate to blend between.
    b.prevPosition = b.currPosition;
    b.prevRotation = b.currRotation;
    b.currPosition = p;
    b.currRotation = q;
    t.SetPositionAndRotation(p, q);
    // Taken after the write, so the scene does not mistake its own change for a move by the game.
    b.stamp = PoseStamp(t);
}

void PhysicsScene::Step(float dt) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative steps.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    Resolve();
    // A kinematic body's speed this step comes from this step's move (SyncBody), or none.
    for (auto& b : bodies_)
        if (b->kinematic) b->preLinear = btVector3(0, 0, 0);
    SyncTransforms(dt);
    wheels_->Step(wheelList_, dt);
    for (auto& b : bodies_)
        if (b->live && b->inWorld && !b->kinematic) {
            // Cleaned before the solver sees the body. The velocities and origin are then saved as
            // they were before the impact, as the solver changes them; SweepFastBodies measures
            // the step's motion from preOrigin.
            Sanitize(*b);
            b->preLinear = b->body->getLinearVelocity();
            b->preAngular = b->body->getAngularVelocity();
            b->preOrigin = b->body->getWorldTransform().getOrigin();
        } else if (b->live && b->inWorld) {
            b->preAngular = btVector3(0, 0, 0);
        }
    // With 0 substeps Bullet advances by exactly dt in one go, without its own time accumulator,
    // so the caller decides the step length.
    dynamics_->stepSimulation(dt, 0, dt);
    ++steps_;
    // Has to run before the poses are written, so that a Transform receives the corrected place
    // and not one beyond a wall.
    SweepFastBodies();

    RebuildWriteOrder();
    // Parents come before children, because a write to a parent carries its children along. A
    // child written afterwards ends at its own simulated pose, with a stamp that includes the
    // parent's new version.
    for (BodyRecord* b : writeOrder_) {
        if (!b->live || !b->inWorld) continue;
        if (b->kinematic) {
            if (b->writeBack) WriteBack(*b);
            b->writeBack = false;
        } else {
            Sanitize(*b);
            // A sleeping body has not moved, so its Transform is left alone.
            if (b->body->isActive()) WriteBack(*b);
        }
        for (ColliderRecord* c : b->triggers) PlaceFollower(*b, *c);
    }
    // Last, so that the callbacks find bodies, triggers and Transforms at their final poses for
    // this step.
    contacts_->Update();
}

void PhysicsScene::RebuildWriteOrder() {
    if (!writeOrderDirty_) return;
    writeOrder_.clear();
    for (auto& b : bodies_)
        if (b->live && b->inWorld) writeOrder_.push_back(b.get());
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [](BodyRecord* x, BodyRecord* y) { return x->depth < y->depth; });
    writeOrderDirty_ = false;
}

void PhysicsScene::Interpolate(float alpha) {
    alpha = Mathf::Clamp01(alpha);
    RebuildWriteOrder();
    for (BodyRecord* b : writeOrder_) {
        if (!b->live || !b->inWorld || b->kinematic || !b->rigidBody->interpolate || !b->body->isActive()) continue;
        Transform& t = b->rigidBody->GetTransform();
        // Alpha 0 shows the previous step's pose and 1 the current one: from x = 1 to x = 2, an
        // alpha of 0.25 shows 1.25. Bullet's own pose is not touched.
        if (PoseStamp(t) != b->stamp) continue;  // moved by game code: that wins
        t.SetPositionAndRotation(Vector3::Lerp(b->prevPosition, b->currPosition, alpha),
                                 Quaternion::Slerp(b->prevRotation, b->currRotation, alpha));
        // Restamped so that the next SyncBody does not teleport the body to this in-between pose.
        b->stamp = PoseStamp(t);
    }
}

namespace {
// The nearest surface a body's swept sphere meets: pairs the filter allows, solids only, and only
// surfaces it moves into.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    const World& world;
    const btCollisionObject& me;
    btVector3 motion;
    SweepCallback(const World& w, const btCollisionObject& m, btVector3 mv) : world(w), me(m), motion(mv) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Objects without contact response are triggers, which must not stop a body.
        if (other == &me || !other->hasContactResponse()) return false;
        return PhysicsScene::PairAllowed(world, me, *other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Already touching at the start (fraction 0) is the contact solver's business.
        if (r.m_hitFraction <= 0 || normal.dot(motion) >= 0) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            hit = r.m_hitCollisionObject;
            // For a compound, Bullet reports the child's index in the triangle field, which
            // ColliderOf can then turn into a collider. Without shape info there is a single
            // shape, index 0.
            hitChild = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            ownChild = child;
            point = r.m_hitPointLocal;
            this->normal = normal;
            this->normal.safeNormalize();
        }
        return m_closestHitFraction;
    }
    int child = 0;  // the body's box being swept
    const btCollisionObject* hit = nullptr;
    int hitChild = 0, ownChild = 0;
    btVector3 point{0, 0, 0}, normal{0, 1, 0};  // world; normal points from what was hit toward the body
};
}  // namespace

void PhysicsScene::SweepFastBodies() {
    // Continuous collision: a body that moved further than its sweep distance this step has each of
    // its boxes, shrunk a little so resting and sliding contacts do not count, swept from its old
    // place; where one met something on the way, the body stops just short of it and keeps its speed,
    // so the next step's contact takes the whole impact (and reports it).
    constexpr float kBackOff = 0.01f;  // m short of the surface
    for (auto& bp : bodies_) {
        BodyRecord& b = *bp;
        if (!b.live || !b.inWorld || b.kinematic || !b.HasSolids() || b.sweepDistance <= 0) continue;
        btTransform now = b.body->getWorldTransform();
        btVector3 motion = now.getOrigin() - b.preOrigin;
        btScalar distance = motion.length();
        // At 40 m/s and dt = 0.02 a body covers 0.8 m, well over the largest sweep distance of 0.1
        // m, so it is swept. Slow bodies leave here at little cost.
        if (distance <= b.sweepDistance || !IsFinite(motion)) continue;
        btTransform from(now.getBasis(), b.preOrigin);  // the sweep moves the boxes without turning them
        // One callback serves all the body's boxes. Its closest fraction carries over from box to
        // box, so the earliest hit of the whole body remains.
        SweepCallback cb(world_, *b.body, motion);
        sweepPartners_.clear();
        btBroadphasePairArray& pairs = broadphase_->getOverlappingPairCache()->getOverlappingPairArray();
        for (int p = 0; p < pairs.size(); ++p) {
            const btBroadphasePair& pair = pairs[p];
            if (pair.m_pProxy0->m_clientObject == b.body.get())
                sweepPartners_.push_back(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
            else if (pair.m_pProxy1->m_clientObject == b.body.get())
                sweepPartners_.push_back(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
        }
        for (size_t i = 0; i < b.solids.size(); ++i) {
            btVector3 half = ToBt(b.solids[i]->halfExtents);
            // At most half the thinnest half extent, so the box cannot vanish: (1, 0.5, 0.04)
            // shrinks by 0.02 to (0.98, 0.48, 0.02).
            btScalar shrink = std::min<btScalar>(0.05f, 0.5f * half[half.minAxis()]);
            btBoxShape inner(half - btVector3(shrink, shrink, shrink));
            inner.setMargin(0);
            btTransform child = b.compound->getChildTransform(static_cast<int>(i));
            cb.child = static_cast<int>(i);
            if (!SweepAmongPartners(inner, from * child, now * child, cb, *b.body))
                dynamics_->convexSweepTest(&inner, from * child, now * child, cb, 0);
        }
        if (cb.m_closestHitFraction >= 1 || !cb.hit) continue;
        // The back-off is turned into a fraction of the path. A hit at 0.5 of 0.8 m gives 0.5 -
        // 0.0125 = 0.4875, or 0.39 m, which is 1 cm short of the surface. It does not go below the
        // starting place.
        float keep = std::max(0.0f, static_cast<float>(cb.m_closestHitFraction) - kBackOff / static_cast<float>(distance));
        now.setOrigin(b.preOrigin + motion * keep);
        b.body->setWorldTransform(now);
        b.body->setInterpolationWorldTransform(now);
        dynamics_->updateSingleAabb(b.body.get());
        // The impact happens here, within the step: the closing speed along the normal goes (no
        // bounce), shared by mass with a dynamic body, and the pair counts as touching.
        btRigidBody& me = *b.body;
        auto* other = const_cast<btRigidBody*>(btRigidBody::upcast(cb.hit));
        bool otherDynamic = other && !other->isStaticOrKinematicObject();
        btVector3 otherVelocity(0, 0, 0);
        if (other) otherVelocity = other->getVelocityInLocalPoint(cb.point - other->getWorldTransform().getOrigin());
        // The normal points toward this body, so approaching gives a negative value, and a pair
        // already parting is left as it is.
        btScalar closing = (me.getLinearVelocity() - otherVelocity).dot(cb.normal);
        if (closing < 0) {
            btScalar invMe = me.getInvMass(), invOther = otherDynamic ? other->getInvMass() : 0;
            // The impulse that brings the closing speed to zero. For 1000 kg at 20 m/s into an
            // equal body at rest it is 20 / 0.002 = 10000, and both end at 10 m/s. A static or
            // kinematic partner has inverse mass 0, so this body loses the whole 20. The linear
            // factor keeps frozen axes still.
            btVector3 j = cb.normal * (-closing / (invMe + invOther));
            me.setLinearVelocity(me.getLinearVelocity() + j * invMe * me.getLinearFactor());
            if (otherDynamic) {
                other->setLinearVelocity(other->getLinearVelocity() - j * invOther * other->getLinearFactor());
                other->activate(true);
            }
        }
        contacts_->Swept(*b.body, cb.ownChild, *cb.hit, cb.hitChild, cb.point, cb.normal);
    }
}

// The world's convex sweep walks both broadphase trees for the boxes whose volume the swept shape's
// path crosses. When the whole sweep lies inside the body's own broadphase volume, every such box
// overlaps that volume too, so it is among the body's pairs (the pair filter and the sweep's filter
// are the same test): the same boxes are found from the few pairs, with the world's own box test,
// and each is swept as the world would. Returns false when the sweep leaves the body's volume, for
// the caller to do the full sweep.
bool PhysicsScene::SweepAmongPartners(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                      btCollisionWorld::ConvexResultCallback& cb, const btCollisionObject& me) {
    // The shape's box about its origin over the turn, as the world's sweep computes it. A sweep that
    // does not turn (the usual one) has no turn to add, and its box is the shape's own.
    btTransform turn = btTransform::getIdentity();
    btVector3 castMin, castMax;
    if (from.getBasis() == to.getBasis()) {
        turn.setBasis(from.getBasis());
        shape.getAabb(turn, castMin, castMax);
    } else {
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(from, to, 1.0f, linear, angular);
        turn.setRotation(from.getRotation());
        shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.0f, castMin, castMax);
    }

    // Slack for rounding in the box tests far from the origin (a float step is ~1 mm at 10 km).
    const btVector3 slack(0.02f, 0.02f, 0.02f);
    // The box around the whole path of the swept shape, compared below with the body's own
    // broadphase volume.
    btVector3 lo = from.getOrigin(), hi = from.getOrigin();
    lo.setMin(to.getOrigin());
    hi.setMax(to.getOrigin());
    lo += castMin - slack;
    hi += castMax + slack;
    // The cast relies on the broadphase being the btDbvtBroadphase made in the constructor.
    // Without a leaf there is no volume to test, and the caller does the full sweep.
    auto* own = static_cast<const btDbvtProxy*>(me.getBroadphaseHandle());
    if (!own || !own->leaf) return false;
    const btDbvtVolume& volume = own->leaf->volume;
    const btVector3& vMin = volume.Mins();
    const btVector3& vMax = volume.Maxs();
    for (int a = 0; a < 3; ++a)
        if (lo[a] < vMin[a] || hi[a] > vMax[a]) return false;

    // The ray the world's sweep casts through the broadphase.
    btVector3 path = to.getOrigin() - from.getOrigin();
    btVector3 direction = path.fuzzyZero() ? btVector3(0, 0, 0) : path.normalized();
    btVector3 inverse;
    unsigned signs[3];
    for (int a = 0; a < 3; ++a) {
        // An axis without motion gets a huge value in place of a division by zero. For a path of
        // (3, 0, 4) the direction is (0.6, 0, 0.8), and lambdaMax below is 5, the path's length.
        inverse[a] = direction[a] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[a];
        signs[a] = inverse[a] < 0;
    }
    const btScalar lambdaMax = direction.dot(path);
    // sweepPartners_ must hold the pairs of the body passed as me; SweepFastBodies refills it for
    // each body before sweeping its boxes.
    for (btCollisionObject* other : sweepPartners_) {
        if (cb.m_closestHitFraction == 0) break;
        auto* proxy = static_cast<btDbvtProxy*>(other->getBroadphaseHandle());
        if (!proxy || !proxy->leaf) continue;
        // Growing the partner's box by the swept shape's box lets a ray from the shape's origin
        // stand for the whole shape. Along one axis, a partner at 5 to 6 and a shape of -0.5 to
        // 0.5 give 4.5 to 6.5.
        btVector3 bounds[2] = {proxy->leaf->volume.Mins() - castMax, proxy->leaf->volume.Maxs() - castMin};
        btScalar tmin = 1, lambdaMin = 0;
        if (!btRayAabb2(from.getOrigin(), inverse, signs, bounds, tmin, lambdaMin, lambdaMax)) continue;
        if (!cb.needsCollision(other->getBroadphaseHandle())) continue;
        btCollisionWorld::objectQuerySingle(&shape, from, to, other, other->getCollisionShape(),
                                            other->getWorldTransform(), cb, 0);
    }
    return true;
}

Collider* PhysicsScene::ColliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    auto* tag = static_cast<const NativeTag*>(o->getUserPointer());
    if (!tag) return nullptr;
    if (tag->kind != NativeKind::Body) return static_cast<const ColliderRecord*>(tag)->collider;
    auto* b = static_cast<const BodyRecord*>(tag);
    if (b->solids.empty()) return nullptr;
    // An index outside the list falls back to the first solid, so a contact without a usable child
    // still names a collider. A valid index is right because solids mirrors the compound's order.
    if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) childIndex = 0;
    return b->solids[static_cast<size_t>(childIndex)]->collider;
}

}  // namespace kora::detail
