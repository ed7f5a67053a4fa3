// PhysicsScene's ray casts and overlap tests.
#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/detail/PhysicsScene.h"

namespace kora::detail {

namespace {

// Masking the layer with 31 keeps the shift inside the 32 bits of the mask: layer 3 tests bit 3,
// and layer 35 would test bit 3 as well.
bool LayerIn(unsigned mask, const Collider& c) { return (mask >> (c.Owner().layer & 31)) & 1u; }
// Whether a query with this mask looks at the collider at all: asked before its pose is worked out.
bool Wanted(const Collider* c, unsigned mask, bool triggers) {
    // The null check has to come first, because LayerIn reads the collider's owner.
    return c && LayerIn(mask, *c) && (triggers || !c->isTrigger);
}

// Collects the Bullet objects whose boxes the ray's path crosses.
struct RayCandidates final : btBroadphaseRayCallback {
    // Refers to the caller's list, so the callback must not outlive it. Raycast and OverlapBox
    // both pass queryCandidates_, and each new callback clears it: a query started while another
    // still walks its candidates would pull the list from under it.
    std::vector<const btCollisionObject*>& found;
    RayCandidates(const btVector3& from, const btVector3& to, std::vector<const btCollisionObject*>& out) : found(out) {
        found.clear();
        btVector3 dir = (to - from).normalized();
        // An axis the ray does not move along gets a huge inverse in place of a division by zero.
        // The signs below tell Bullet which side of a box the ray meets first on each axis.
        for (int i = 0; i < 3; ++i) m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
        m_signs[0] = m_rayDirectionInverse[0] < 0;
        m_signs[1] = m_rayDirectionInverse[1] < 0;
        m_signs[2] = m_rayDirectionInverse[2] < 0;
        // With a unit direction this is the ray's length, which keeps the broadphase from
        // reporting boxes beyond the end point.
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // Objects arrive in the order the broadphase visits them, not by distance, so Raycast has
        // to compare or sort the hits itself.
        found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Exact ray against an oriented box (slabs). Rays that start inside do not hit, like a wall seen
// from within. Returns the entry distance and the face normal.
bool RayBox(const btVector3& origin, const btVector3& dir, float length, const btTransform& box, const btVector3& half,
            float& distance, btVector3& normal) {
    const btMatrix3x3& r = box.getBasis();
    btVector3 o = (origin - box.getOrigin()) * r;  // into the box frame (transpose)
    btVector3 d = dir * r;
    float enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // The ray runs parallel to this pair of faces: it misses if it starts outside them, and
        // otherwise this axis sets no limit. Going on would divide by almost zero.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        // Distances at which the ray crosses the two faces. With half 1, o = -5 and d = 1 they are
        // 4 and 6, entering by the - face; with o = 5 and d = -1 they come out as 6 and 4, so they
        // are swapped and the entry is by the + face.
        float inv = 1 / d[i];
        float t0 = (-half[i] - o[i]) * inv, t1 = (half[i] - o[i]) * inv;
        float s = -1;  // entering through the -half face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        // The ray is inside the box only once it is inside all three slabs, so the latest entry
        // counts and its axis gives the face. On a tie the earlier axis keeps it.
        if (t0 > enter) {
            enter = t0;
            axis = i;
            sign = s;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    // A negative entry means the origin is already inside or the box lies behind it. An entry of
    // exactly 0, a ray starting on the face, still hits.
    if (axis < 0 || enter < 0 || enter > length) return false;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    normal = r * n;
    distance = enter;
    return true;
}

// Separating-axis test of two oriented boxes.
bool BoxesOverlap(const btTransform& a, const btVector3& ha, const btTransform& b, const btVector3& hb) {
    const btMatrix3x3& ra = a.getBasis();
    const btMatrix3x3& rb = b.getBasis();
    btVector3 axesA[3] = {ra.getColumn(0), ra.getColumn(1), ra.getColumn(2)};
    btVector3 axesB[3] = {rb.getColumn(0), rb.getColumn(1), rb.getColumn(2)};
    btVector3 d = b.getOrigin() - a.getOrigin();
    auto separated = [&](const btVector3& axis) {
        // Two nearly parallel edges have a cross product close to zero, which gives no usable
        // direction. The face normals already cover that case.
        if (axis.length2() < 1e-10f) return false;
        btScalar pa = 0, pb = 0;
        for (int i = 0; i < 3; ++i) {
            pa += std::fabs(axesA[i].dot(axis)) * ha[i];
            pb += std::fabs(axesB[i].dot(axis)) * hb[i];
        }
        // The axis need not be of unit length, since both sides grow with it alike. The strict
        // comparison makes touching boxes overlap: with half extents of 1, centres 2 apart give 2
        // > 2, which is false, while 3 apart are separated.
        return std::fabs(d.dot(axis)) > pa + pb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(axesA[i]) || separated(axesB[i])) return false;
    // Boxes can be apart even though no face normal shows it, when edge passes edge, so the nine
    // edge pairs are tried too.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(axesA[i].cross(axesB[j]))) return false;
    return true;
}

// Whether box b lies inside the axis-aligned box a (centre ac, half extents ha) with `slack` to
// spare on every side. Such a box overlaps a for certain, and no separating axis of BoxesOverlap can
// say otherwise: its rounding is far below the slack.
bool InsideAligned(const btVector3& ac, const btVector3& ha, const btTransform& b, const btVector3& hb, btScalar slack) {
    const btMatrix3x3& r = b.getBasis();
    const btVector3 d = b.getOrigin() - ac;
    for (int i = 0; i < 3; ++i) {
        // How far b extends from its own centre along world axis i. A box with half extents of 1
        // turned 45 degrees about Y reaches 0.707 + 0.707 = 1.414 along X.
        const btScalar reach = std::fabs(r[i][0]) * hb[0] + std::fabs(r[i][1]) * hb[1] + std::fabs(r[i][2]) * hb[2];
        // Written as a negated "less than" so that a NaN gives false and leaves the answer to
        // BoxesOverlap.
        if (!(std::fabs(d[i]) + reach < ha[i] - slack)) return false;
    }
    return true;
}

struct CollectCallback final : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>& found;
    explicit CollectCallback(std::vector<const btCollisionObject*>& out) : found(out) { found.clear(); }
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

}  // namespace

// Works in two modes. Without `all` it keeps the closest hit and copies it to `nearest`; with
// `all` it appends every hit, sorts the list by distance and leaves `nearest` alone. The list is
// not cleared here, so entries already in it are sorted along and count for the result.
bool PhysicsScene::Raycast(Vector3 origin, Vector3 dir, float maxDistance, unsigned mask, bool triggers,
                           RaycastHit* nearest, std::vector<RaycastHit>* all, const BodyRecord* ignore,
                           const RigidBody* ignoreRigidBody) {
    // The negated comparison turns away a NaN distance as well as zero and negative ones.
    if (!origin.IsFinite() || !dir.IsFinite() || !(maxDistance > 0)) return false;
    Vector3 n = dir.Normalized();
    // A normalised vector has a squared length of about 1, so a smaller one means `dir` was too
    // short to give a direction.
    if (n.SqrMagnitude() < 0.5f) return false;
    // The broadphase needs an end point; 100 km covers any level.
    float length = std::isfinite(maxDistance) ? std::min(maxDistance, 1e5f) : 1e5f;
    btVector3 from = ToBt(origin), direction = ToBt(n), to = from + direction * length;
    RayCandidates candidates(from, to, queryCandidates_);
    broadphase_->rayTest(from, to, candidates);

    RaycastHit best;
    bool found = false;
    auto test = [&](Collider* c, const btTransform& pose, const btVector3& half) {
        float d;
        btVector3 normal;
        if (!RayBox(from, direction, length, pose, half, d, normal)) return;
        // When only the nearest hit is wanted, a farther or equally far one is dropped before its
        // rigid body is looked up.
        if (!all && found && d >= best.distance) return;
        RigidBody* attached = c->AttachedRigidBody();
        if (ignoreRigidBody && attached == ignoreRigidBody) return;
        RaycastHit hit;
        hit.collider = c;
        hit.rigidBody = attached;
        hit.object = &c->Owner();
        hit.point = origin + n * d;
        hit.normal = FromBt(normal);
        hit.distance = d;
        if (all) all->push_back(hit);
        best = hit;
        found = true;
    };
    for (const btCollisionObject* o : candidates.found) {
        auto* tag = static_cast<const NativeTag*>(o->getUserPointer());
        if (!tag) continue;
        // Skips everything that belongs to the ignored body; the wheel rays use this to pass
        // through their own car.
        if (ignore && OwnerBody(*o) == ignore) continue;
        if (tag->kind == NativeKind::Body) {
            auto* b = static_cast<const BodyRecord*>(tag);
            // solids[i] and child i of the compound describe the same collider, so the two lists
            // must keep the same order. The child's transform is relative to the body, hence the
            // product.
            for (size_t i = 0; i < b->solids.size(); ++i)
                if (Wanted(b->solids[i]->collider, mask, triggers))
                    test(b->solids[i]->collider,
                         o->getWorldTransform() * b->compound->getChildTransform(static_cast<int>(i)),
                         ToBt(b->solids[i]->halfExtents));
        } else {
            auto* c = static_cast<const ColliderRecord*>(tag);
            if (Wanted(c->collider, mask, triggers)) test(c->collider, o->getWorldTransform(), ToBt(c->halfExtents));
        }
    }
    if (all) {
        std::sort(all->begin(), all->end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        return !all->empty();
    }
    // On a miss `nearest` keeps its old value, so callers must go by the return value.
    if (found && nearest) *nearest = best;
    return found;
}

// Gathers candidates by the query's world bounds, then tests each wanted collider's box exactly.
// The result has no particular order, and input that is not finite gives an empty list.
std::vector<Collider*> PhysicsScene::OverlapBox(Vector3 center, Vector3 half, Quaternion rot, unsigned mask,
                                                bool triggers) {
    std::vector<Collider*> out;
    if (!center.IsFinite() || !half.IsFinite() || !rot.IsFinite()) return out;
    btVector3 h(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
    btTransform box = ToBt(center, rot);
    btVector3 mn, mx;
    btBoxShape shape(h);
    // Without the margin the bounds fit the box itself.
    shape.setMargin(0);
    shape.getAabb(box, mn, mx);
    CollectCallback cb(queryCandidates_);
    broadphase_->aabbTest(mn, mx, cb);
    // The usual query is an unturned box with whole cars inside it: those need no separating-axis test.
    const btMatrix3x3& basis = box.getBasis();
    // Compared exactly on purpose: a box turned by the slightest angle just takes the full test,
    // which gives the same answer more slowly.
    const bool aligned = basis[0] == btVector3(1, 0, 0) && basis[1] == btVector3(0, 1, 0) && basis[2] == btVector3(0, 0, 1);
    constexpr btScalar kSlack = 1e-3f;  // m
    auto test = [&](Collider* c, const btTransform& pose, const btVector3& extents) {
        const bool overlaps = (aligned && InsideAligned(box.getOrigin(), h, pose, extents, kSlack)) ||
                              BoxesOverlap(box, h, pose, extents);
        // Keeps each collider in the result once, even if it is met again.
        if (overlaps && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    for (const btCollisionObject* o : cb.found) {
        auto* tag = static_cast<const NativeTag*>(o->getUserPointer());
        if (!tag) continue;
        if (tag->kind == NativeKind::Body) {
            auto* b = static_cast<const BodyRecord*>(tag);
            for (size_t i = 0; i < b->solids.size(); ++i)
                if (Wanted(b->solids[i]->collider, mask, triggers))
                    test(b->solids[i]->collider,
                         o->getWorldTransform() * b->compound->getChildTransform(static_cast<int>(i)),
                         ToBt(b->solids[i]->halfExtents));
        } else {
            auto* c = static_cast<const ColliderRecord*>(tag);
            if (Wanted(c->collider, mask, triggers)) test(c->collider, o->getWorldTransform(), ToBt(c->halfExtents));
        }
    }
    return out;
}

}  // namespace kora::detail
