#pragma once
// The Bullet side of one world's physics. Only platform/physics includes this header (it pulls in
// Bullet); game code sees RigidBody, Collider, WheelCollider, HingeJoint, Physics and PhysicsWorld.
//
// Records: every live RigidBody, Collider and HingeJoint has one record, kept while its component
// exists so that pools that deactivate and reactivate objects reuse the Bullet objects instead of
// reallocating them. Enabling a component only queues its record; the queue is resolved before the
// next step or query (Resolve), so an object that wakes up component by component is attached in one
// go, whatever the order of its components.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"

namespace kora {
class World;
class Transform;
class SceneObject;
class Component;
class RigidBody;
class Collider;
class WheelCollider;
class HingeJoint;
}  // namespace kora

namespace kora::detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}
inline btTransform ToBt(Vector3 p, Quaternion r) { return btTransform(ToBt(r.Normalized()), ToBt(p)); }
bool IsFinite(const btTransform& t);
bool IsFinite(const btVector3& v);

// Changes whenever the transform or any of its ancestors is written (or the chain changes).
uint64_t PoseStamp(const Transform& t, const Transform* stopAt = nullptr);

// What a Bullet collision object's user pointer leads to.
enum class NativeKind { Body, Static, Trigger };
struct NativeTag {
    NativeKind kind;
};

class PhysicsScene;
struct BodyRecord;
struct JointRecord;

struct ColliderRecord : NativeTag {
    Collider* collider = nullptr;
    BodyRecord* body = nullptr;                  // attached body, or none (static)
    std::unique_ptr<btBoxShape> shape;           // in the body's compound, or in `object`
    std::unique_ptr<btCollisionObject> object;   // statics and triggers only
    btTransform local = btTransform::getIdentity();  // attached: pose in the body object's frame
    uint64_t stamp = 0;                          // statics: PoseStamp; attached: stamp up to the body
    Vector3 halfExtents;                         // world-scaled, as built
    Vector3 builtLocalHalfExtents;               // the component's, as built
    Vector3 center;                              // as built
    bool trigger = false;                        // as built
    int layer = 0;                               // as built
    bool inWorld = false;                        // `object` added to the Bullet world
    bool queued = false;                         // waiting in the resolve queue
    bool live = false;                           // its component is enabled
    size_t index = 0;                            // in PhysicsScene::colliders_
    ColliderRecord() : NativeTag{NativeKind::Static} {}
};

struct BodyRecord : NativeTag {
    RigidBody* rigidBody = nullptr;
    PhysicsScene* scene = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;      // its origin is the centre of mass
    std::vector<ColliderRecord*> solids;    // compound children, by child index
    std::vector<ColliderRecord*> triggers;  // trigger colliders that follow the body
    std::vector<JointRecord*> joints;
    uint64_t stamp = 0;                     // PoseStamp of the body's transform after our last write
    int depth = 0;                          // of its object; parents are written back first
    int layer = 0;
    bool inWorld = false;
    bool queued = false;
    bool live = false;
    bool massDirty = true;                  // compound or mass changed: recompute inertia, CCD
    // Applied settings, compared with the component's fields every step.
    float mass = -1, drag = -1, angularDrag = -1;
    bool kinematic = false, useGravity = true;
    int constraints = -1;
    Vector3 centerOfMass;                   // local to the object
    // Requested moves for the coming step.
    bool hasMovePosition = false, hasMoveRotation = false;
    Vector3 movePosition;
    Quaternion moveRotation;
    bool writeBack = false;                 // a kinematic moved by MovePosition: write its transform
    // Velocities at the start of the step, for impact speeds.
    btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};
    btVector3 preOrigin{0, 0, 0};           // centre of mass at the start of the step
    float sweepDistance = 0;                // m; moving further in a step sweeps its boxes
    // Object poses at the last two steps, for interpolation and recovery.
    Vector3 prevPosition, currPosition;
    Quaternion prevRotation, currRotation;
    size_t index = 0;
    BodyRecord() : NativeTag{NativeKind::Body} {}
    bool HasSolids() const { return !solids.empty(); }
};

struct JointRecord {
    HingeJoint* joint = nullptr;
    std::unique_ptr<btHingeConstraint> constraint;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    bool useLimits = false;
    float minAngle = 0, maxAngle = 0;
    bool queued = false;
    bool live = false;
    size_t index = 0;
};

// The body a Bullet object belongs to (itself, or the body a trigger follows), or nullptr.
const BodyRecord* OwnerBody(const btCollisionObject& o);

class ContactTracker;
class WheelSolver;

class PhysicsScene {
public:
    explicit PhysicsScene(World& world);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    World& GetWorld() const { return world_; }
    btDiscreteDynamicsWorld& Bullet() { return *dynamics_; }
    Vector3 Gravity() const { return gravity_; }
    void SetGravity(Vector3 g);

    // Component lifecycle.
    void Enable(RigidBody& rb);
    void Disable(RigidBody& rb);
    void Destroy(RigidBody& rb);
    void Enable(Collider& c);
    void Disable(Collider& c);
    void Destroy(Collider& c);
    void Enable(HingeJoint& j);
    void Disable(HingeJoint& j);
    void Destroy(HingeJoint& j);
    void AddWheel(WheelCollider& w);
    void RemoveWheel(WheelCollider& w);

    // Builds what was queued; called before every step, query and body access.
    void Resolve();
    // Resolve plus transform teleports, at most once per frame phase (queries between steps).
    void SyncForQuery();
    void Step(float dt);
    void Interpolate(float alpha);

    BodyRecord* BodyOf(const RigidBody& rb);  // resolved and in the world, or nullptr
    void ApplySettings(BodyRecord& b);        // after the component's fields changed
    float JointAngle(JointRecord& j);
    void ApplyLimits(JointRecord& j);
    Vector3 ObjectPosition(const BodyRecord& b) const;
    Quaternion ObjectRotation(const BodyRecord& b) const;

    // Queries; `ignore` leaves out one body and the triggers that follow it.
    // `ignoreRigidBody` also leaves out colliders attached to that component wherever they sit.
    bool Raycast(Vector3 origin, Vector3 dir, float maxDistance, unsigned mask, bool triggers, RaycastHit* nearest,
                 std::vector<RaycastHit>* all, const BodyRecord* ignore = nullptr,
                 const RigidBody* ignoreRigidBody = nullptr);
    std::vector<Collider*> OverlapBox(Vector3 center, Vector3 half, Quaternion rot, unsigned mask, bool triggers);
    // The collider of a Bullet object (child `childIndex` of a compound body).
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
    static bool PairAllowed(const World& world, const btCollisionObject& a, const btCollisionObject& b);

    size_t BodyCount() const;
    size_t ColliderCount() const;
    long long Steps() const { return steps_; }

private:
    void RemoveFromWorld(ColliderRecord& c);
    void RemoveFromWorld(BodyRecord& b);
    void DetachColliders(BodyRecord& b);  // back to the queue
    void RemoveJoint(JointRecord& j);
    void Queue(ColliderRecord& c);
    void Queue(BodyRecord& b);
    void BuildBody(BodyRecord& b);
    void AdoptSubtree(BodyRecord& b, SceneObject& o, bool top);
    void AttachCollider(ColliderRecord& c);
    void BuildShape(ColliderRecord& c, Vector3 halfExtents);
    btTransform ChildPose(const BodyRecord& b, const ColliderRecord& c) const;
    void UpdateMass(BodyRecord& b);
    void AddBodyToWorld(BodyRecord& b);
    void AddColliderObject(ColliderRecord& c, bool follower);
    void BuildJoint(JointRecord& j);
    void SyncTransforms(float dt);
    void SyncBody(BodyRecord& b, float dt);
    void SyncCollider(ColliderRecord& c);
    void Teleport(BodyRecord& b, Vector3 p, Quaternion q, bool driven, float dt);
    void PlaceFollower(BodyRecord& b, ColliderRecord& c);
    void WriteBack(BodyRecord& b);
    void RebuildWriteOrder();
    void Sanitize(BodyRecord& b);
    void SweepFastBodies();
    bool SweepAmongPartners(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                            btCollisionWorld::ConvexResultCallback& cb, const btCollisionObject& me);
    void WakeAround(const btCollisionObject& o);
    int GroupOf(int layer) const { return static_cast<int>(1u << (layer & 31)); }
    int MaskOf(int layer) const;

    World& world_;
    Vector3 gravity_{0, -9.81f, 0};
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btSphereShape> placeholder_;  // shape of bodies without colliders
    std::unique_ptr<ContactTracker> contacts_;
    std::unique_ptr<WheelSolver> wheels_;

    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<std::unique_ptr<JointRecord>> joints_;
    std::vector<WheelCollider*> wheelList_;
    std::vector<BodyRecord*> bodyQueue_;
    std::vector<ColliderRecord*> colliderQueue_;
    std::vector<JointRecord*> jointQueue_;
    std::vector<BodyRecord*> massQueue_;
    std::vector<BodyRecord*> writeOrder_;  // live bodies, parents first
    bool writeOrderDirty_ = true;
    long long steps_ = 0;
    long long lastQuerySync_ = -1;
    // What the broadphase finds for a query, kept between queries so a cast allocates nothing.
    std::vector<const btCollisionObject*> queryCandidates_;
    // The objects paired with the body being swept, gathered once per body.
    std::vector<btCollisionObject*> sweepPartners_;
    bool warnedNonFinite_ = false;

    friend class ContactTracker;
};

}  // namespace kora::detail
