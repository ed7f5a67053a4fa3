#include "platform/vehicle/Autopilot.h"

#include <cmath>
#include <limits>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

// After the driving controls (it wins on the same car) and before the controllers.
KORA_REGISTER_COMPONENT_ORDER(Autopilot, -40);

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDecideSeconds = 0.02f;     // lane and probe decisions
constexpr float kPickupSearchSeconds = 0.25f;
constexpr float kLaneMarginM = 0.3f;        // room kept to each side of our own width in a lane
constexpr float kTrafficBrakeGapM = 14;     // traffic brakes for a car about this far ahead of its nose
constexpr float kCrawlMs = 1.5f;           // m/s of traffic held back by a car close ahead of it
constexpr float kEdgeLaneMs = 4;            // m/s a lane at the road's edge (one way out) counts less
constexpr float kFirmSteeringBelowMs = 12;  // sideways steering is firmer below this speed
constexpr float kSlowLeadMs = 8;            // a car ahead slower than this is followed further back:
constexpr float kSlowLeadGapPerMs = 2;      //   m more per m/s it is slower
constexpr float kLaneGainMs = 3;            // m/s a lane must promise over ours to be worth a change
constexpr float kPerLaneCrossedMs = 2;      // m/s a lane further across counts less per lane crossed
constexpr float kSwerveSideMs = 2.5f;       // sideways speed of a swerve, steered by where the car is
constexpr float kSideLeadSeconds = 0.4f;    // faster sideways: steered by where it is this much later
Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
}  // namespace

void Autopilot::Fields(FieldVisitor& f, Autopilot& c) {
    f("vehicle", c.vehicle);
    f("targetSpeedKmh", c.targetSpeedKmh);
    f("laneX", c.laneX);
    f("trafficLayer", c.trafficLayer);
    f("trafficLookAheadM", c.trafficLookAheadM);
    f("trafficLookBehindM", c.trafficLookBehindM);
    f("laneChangeSeconds", c.laneChangeSeconds);
    f("brakingMs2", c.brakingMs2);
    f("laneHalfWidthM", c.laneHalfWidthM);
    f("laneChangeCooldownSeconds", c.laneChangeCooldownSeconds);
    f("aimAheadM", c.aimAheadM);
    f("steerFullLockAngle", c.steerFullLockAngle);
    f("seekPickups", c.seekPickups);
    f("pickupRangeM", c.pickupRangeM);
    f("pickupTags", c.pickupTags);
    f("passCloseM", c.passCloseM);
    f("laneSteering", c.laneSteering);
    f("path", c.path);
    f("pathSpeedsKmh", c.pathSpeedsKmh);
    f("pathReachM", c.pathReachM);
    f("obstacleLookAheadM", c.obstacleLookAheadM);
    f("stuckSeconds", c.stuckSeconds);
    f("reverseSeconds", c.reverseSeconds);
}

VehicleController* Autopilot::Target() const {
    if (VehicleController* v = vehicle.Get()) return v;
    return GetComponent<VehicleController>();
}

void Autopilot::OnStart() {
    targetLane_ = -1;
    pathIndex_ = 0;
    watch_.Forget();
    Bounds own{GetTransform().Position(), {0.4f, 0.4f, 1}};
    bool first = true;
    for (Collider* c : Owner().GetComponentsInChildren<Collider>())
        if (!c->isTrigger) {
            if (first) own = c->WorldBounds(), first = false;
            else own.Encapsulate(c->WorldBounds());
        }
    ownHalfWidth_ = std::max(own.extents.x, 0.4f);
    ownHalfLength_ = std::max(own.extents.z, 1.0f);
}

void Autopilot::OnDisabled() {
    if (VehicleController* car = Target()) {
        car->throttleInput = car->brakeInput = car->handbrakeInput = car->steerInput = 0;
        car->useNitro = false;
    }
}

float Autopilot::TrafficAhead(float x, float fromZ, float toZ) const {
    int layer = GetWorld().settings.LayerIndex(trafficLayer);
    if (layer < 0 || toZ <= fromZ) return kInf;
    Vector3 pos = GetTransform().Position();
    Vector3 center{x, pos.y + 0.6f, pos.z + (fromZ + toZ) * 0.5f};
    Vector3 half{std::max(laneHalfWidthM, 0.1f), 1.5f, (toZ - fromZ) * 0.5f};
    RigidBody* own = GetComponent<RigidBody>();
    float nearest = kInf;
    for (Collider* c : Physics::OverlapBox(center, half, Quaternion::Identity(), 1u << layer)) {
        if (own && c->AttachedRigidBody() == own) continue;
        float dz = c->GetTransform().Position().z - pos.z;
        nearest = std::min(nearest, std::max(dz, fromZ));
    }
    return nearest;
}

float Autopilot::LaneView::Worth(float topMs) const {
    if (alongside) return 0;
    float w = topMs;
    if (gapAhead < 1e8f) w = std::min(w, flowAhead + std::max(gapAhead - 5, 0.0f) * 0.2f);
    if (closingBehind > 0.1f && gapBehind < closingBehind * 2 + 3) w -= 5;
    return std::max(w, 0.0f);
}

bool Autopilot::LaneView::Urgent(float speedMs, float brakingMs2) const {
    if (alongside) return true;
    if (closingBehind > 0.1f && gapBehind < closingBehind * 1.5f + 2) return true;
    const float closing = speedMs - speedAhead;
    if (closing <= 0) return false;
    // The deceleration a stop short of the car ahead needs, against half of a firm stop.
    return closing * closing / (2 * std::max(gapAhead - 3, 0.1f)) > 0.5f * std::max(brakingMs2, 1.0f);
}

void Autopilot::PredictedSpan(const TrafficWatch::Car& car, float spacing, float& minX, float& maxX) const {
    const Bounds& b = car.bounds;
    minX = b.Min().x;
    maxX = b.Max().x;
    float dir = 0;
    if (car.signal == TrafficWatch::Signal::Left) dir = -1;
    else if (car.signal == TrafficWatch::Signal::Right) dir = 1;
    else if (std::fabs(car.velocity.x) > 0.4f) dir = Mathf::Sign(car.velocity.x);
    if (dir == 0) return;
    // The lane it is heading for: the next lane centre on that side; none at the road's edge, where
    // a lane change is given up.
    float target = kInf;
    for (float x : laneX)
        if ((x - b.center.x) * dir > 0.5f && std::fabs(x - b.center.x) < std::fabs(target - b.center.x)) target = x;
    if (target == kInf || std::fabs(target - b.center.x) > spacing * 1.2f) return;
    minX = std::min(minX, target - b.extents.x);
    maxX = std::max(maxX, target + b.extents.x);
}

void Autopilot::ViewLanes(float speedMs, float spacing) {
    const int n = static_cast<int>(laneX.size());
    lanes_.assign(static_cast<size_t>(n), LaneView{});
    int layer = GetWorld().settings.LayerIndex(trafficLayer);
    if (layer < 0 || n == 0) return;
    const Vector3 pos = GetTransform().Position();
    const float ahead = std::max(trafficLookAheadM, 5.0f) + speedMs * speedMs / (2 * std::max(brakingMs2, 1.0f));
    const float behind = std::max(trafficLookBehindM, 5.0f);
    const auto [lo, hi] = std::minmax_element(laneX.begin(), laneX.end());
    Bounds area{{(*lo + *hi) / 2, pos.y + 0.6f, pos.z + (ahead - behind) / 2},
                {(*hi - *lo) / 2 + spacing, 2, (ahead + behind) / 2}};
    watch_.Look(area, 1u << layer, GetComponent<RigidBody>(), static_cast<float>(Time().time));
    ahead_.clear();

    for (const TrafficWatch::Car& car : watch_.Cars()) {
        float minX = 0, maxX = 0;
        PredictedSpan(car, spacing, minX, maxX);
        const float dz = car.bounds.center.z - pos.z;
        const float lengths = car.bounds.extents.z + ownHalfLength_;
        // What it will keep: a stopped car stays stopped, and one braking, or close behind another
        // car (it is about to brake), can stop within a second: traffic brakes far harder than we can.
        const float moving = std::max(car.velocity.z, 0.0f);
        const bool stopped = car.signal == TrafficWatch::Signal::Hazard;
        const bool crawls = car.braking || CloseBehindAnother(car, minX, maxX, spacing);
        const float keeps = stopped || crawls ? 0 : moving;
        // A car braking for the car ahead of it slows to a crawl and keeps crawling until that car
        // has drawn away: the lane is as good as blocked for a few seconds.
        const float flow = stopped ? 0 : crawls ? std::min(moving, kCrawlMs) : moving;
        if (dz > lengths) ahead_.push_back({minX, maxX, dz - lengths, keeps, flow});
        for (int i = 0; i < n; ++i) {
            LaneView& lane = lanes_[static_cast<size_t>(i)];
            const float half = ownHalfWidth_ + kLaneMarginM;
            if (maxX < laneX[i] - half || minX > laneX[i] + half) continue;
            if (dz > lengths) {
                if (dz - lengths < lane.gapAhead) {
                    lane.gapAhead = dz - lengths;
                    lane.speedAhead = keeps;
                    lane.flowAhead = flow;
                }
            } else if (dz < -lengths) {
                const float gap = -dz - lengths, closing = car.velocity.z - speedMs;
                if (closing > 0.1f && (lane.closingBehind <= 0.1f || gap / closing < lane.gapBehind / lane.closingBehind)) {
                    lane.gapBehind = gap;
                    lane.closingBehind = closing;
                }
            } else {
                lane.alongside = true;
            }
        }
    }
}

bool Autopilot::CloseBehindAnother(const TrafficWatch::Car& car, float minX, float maxX, float spacing) const {
    const float front = car.bounds.Max().z;
    for (const TrafficWatch::Car& other : watch_.Cars()) {
        if (&other == &car) continue;
        const Bounds& b = other.bounds;
        // A car cutting in ahead of it makes it brake as hard as one already there.
        float otherMin = 0, otherMax = 0;
        PredictedSpan(other, spacing, otherMin, otherMax);
        if (otherMax < minX || otherMin > maxX) continue;
        const float gap = b.Min().z - front;
        if (gap > -0.5f && gap < kTrafficBrakeGapM) return true;
    }
    return false;
}

bool Autopilot::CanEnter(int lane, float speedMs) const {
    if (lane < 0 || lane >= static_cast<int>(lanes_.size())) return false;
    const LaneView& v = lanes_[static_cast<size_t>(lane)];
    if (v.alongside) return false;
    const float change = std::max(laneChangeSeconds, 0.2f);
    const float closing = speedMs - v.flowAhead;
    if (v.gapAhead < std::max(4.0f, closing * change + 3)) return false;
    if (v.closingBehind > 0.1f && v.gapBehind < v.closingBehind * change * 1.5f + 3) return false;
    return v.gapBehind > 1.5f;
}

float Autopilot::PassCloseX(float laneX, float spacing) const {
    if (spacing <= 0) return laneX;
    Vector3 pos = GetTransform().Position();
    const float speedMs = std::max(Vector3::Dot(Flat(GetTransform().Forward()), Vector3::Forward()), 0.0f) *
                          (GetComponent<RigidBody>() ? std::max(GetComponent<RigidBody>()->Velocity().z, 0.0f) : 0.0f);
    float bestDz = kInf, aim = laneX;
    // Every car we draw level with soon bounds the aim: passing one close must never put us into
    // another, above all one halfway between lanes that the lane views do not see in ours.
    float lo = laneX - spacing / 3, hi = laneX + spacing / 3;
    const float slot = ownHalfWidth_ + kLaneMarginM;
    for (const TrafficWatch::Car& car : watch_.Cars()) {
        const Bounds& b = car.bounds;
        const float rel = b.center.z - pos.z;
        const float lengths = b.extents.z + ownHalfLength_;
        if (rel < -lengths - 1 || rel > lengths + 8 + speedMs) continue;
        float minX = 0, maxX = 0;
        PredictedSpan(car, spacing, minX, maxX);
        const bool level = std::fabs(rel) < lengths + 0.5f;
        // A car ahead in our lane's own slot is followed, not passed; one beside us is kept off
        // on the side it is on.
        if (!level && maxX > laneX - slot && minX < laneX + slot) continue;
        const float from = level ? pos.x : laneX;
        if (b.center.x > from) hi = std::min(hi, minX - passCloseM - ownHalfWidth_);
        else lo = std::max(lo, maxX + passCloseM + ownHalfWidth_);
    }
    for (const TrafficWatch::Car& car : watch_.Cars()) {
        const Bounds& b = car.bounds;
        float dx = b.center.x - laneX;
        if (std::fabs(dx) < spacing * 0.5f || std::fabs(dx) > spacing * 1.5f) continue;  // not a neighbour
        // Only while drawing level with it: from just ahead of our nose to its tail passing us.
        float rel = b.center.z - pos.z;
        if (rel < -b.extents.z - 1 || rel > b.extents.z + 8) continue;
        // A car signalling or drifting toward our lane is given room instead.
        const bool signalsToUs = (dx > 0 && car.signal == TrafficWatch::Signal::Left) ||
                                 (dx < 0 && car.signal == TrafficWatch::Signal::Right) ||
                                 car.velocity.x * dx < -0.3f * std::fabs(dx) / spacing;
        if (signalsToUs) {
            aim = laneX - Mathf::Sign(dx) * spacing / 6;
            break;
        }
        // Stopped cars are passed with room: they are often crashed, turned or about to be hit.
        if (car.signal == TrafficWatch::Signal::Hazard || car.velocity.z < 1) continue;
        float dz = std::fabs(rel);
        if (dz >= bestDz) continue;
        bestDz = dz;
        // Just clear of the car's near side.
        aim = dx > 0 ? b.Min().x - passCloseM - ownHalfWidth_ : b.Max().x + passCloseM + ownHalfWidth_;
    }
    // Hemmed in on both sides: the middle of the room there is.
    return lo <= hi ? Mathf::Clamp(aim, lo, hi) : (lo + hi) / 2;
}

float Autopilot::Whisker(float yawDegrees, float length) const {
    Vector3 pos = GetTransform().Position() + Vector3::Up() * 0.5f;
    Vector3 dir = Quaternion::AngleAxis(yawDegrees, Vector3::Up()) * Flat(GetTransform().Forward()).Normalized();
    RigidBody* own = GetComponent<RigidBody>();
    unsigned mask = GetWorld().settings.AllLayersExcept(ProjectSettings::kIgnoreRaycastLayer);
    float nearest = length;
    for (const RaycastHit& hit : Physics::RaycastAll(pos, dir, length, mask)) {
        if (own && hit.rigidBody == own) continue;
        if (hit.normal.y > 0.7f) continue;  // ground and gentle ramps are drivable
        nearest = std::min(nearest, hit.distance);
    }
    return nearest;
}

bool Autopilot::GroundAhead(float yawDegrees, float distance) const {
    Vector3 dir = Quaternion::AngleAxis(yawDegrees, Vector3::Up()) * Flat(GetTransform().Forward()).Normalized();
    Vector3 origin = GetTransform().Position() + dir * distance + Vector3::Up() * 1.5f;
    RigidBody* own = GetComponent<RigidBody>();
    unsigned mask = GetWorld().settings.AllLayersExcept(ProjectSettings::kIgnoreRaycastLayer);
    RaycastHit hit;
    return Physics::RaycastPast(own, origin, Vector3::Down(), hit, 6.0f, mask);
}

// The nearest pickup ahead within range: along +Z on the highway, in front of the car elsewhere.
void Autopilot::FindPickup() {
    pickup_.Reset();
    Vector3 pos = GetTransform().Position();
    Vector3 ahead = laneX.empty() ? Flat(GetTransform().Forward()).Normalized() : Vector3::Forward();
    float best = kInf;
    for (const std::string& tag : pickupTags)
        for (SceneObject* o : GetWorld().FindAllWithTag(tag)) {
            Vector3 to = o->GetTransform().Position() - pos;
            float along = Vector3::Dot(Flat(to), ahead);
            float dist = Flat(to).Magnitude();
            if (along < 2 || dist > pickupRangeM || !to.IsFinite()) continue;
            if (!laneX.empty() && std::fabs(to.x) > 8) continue;  // not worth a swerve across the road
            if (laneX.empty() && along < dist * 0.7f) continue;   // keep to roughly straight ahead
            if (dist < best) {
                best = dist;
                pickup_ = o;
            }
        }
}

float Autopilot::PathSpeedMs(size_t index) const {
    return (index < pathSpeedsKmh.size() ? pathSpeedsKmh[index] : targetSpeedKmh) / 3.6f;
}

void Autopilot::DrivePath(VehicleController& car, float& throttle, float& brake, float& steer) {
    const Vector3 pos = Flat(GetTransform().Position());
    const size_t n = path.size();
    auto point = [&](size_t i) { return Flat(path[std::min(i, n - 1)]); };
    // A point is passed when the car is close to it or beyond it along the segment leading there
    // (a car pushed wide of a bend must not turn back for it).
    while (pathIndex_ < n) {
        const Vector3 b = point(pathIndex_);
        const Vector3 a = pathIndex_ > 0 ? point(pathIndex_ - 1) : pos;
        const Vector3 ab = b - a;
        const float len2 = ab.SqrMagnitude();
        const bool beyond = len2 > 1e-4f && Vector3::Dot(pos - a, ab) / len2 >= 1;
        if (Vector3::Distance(pos, b) > pathReachM && !beyond) break;
        ++pathIndex_;
    }
    const float speed = car.ForwardSpeedKmh() / 3.6f;
    if (pathIndex_ >= n) {  // past the end: stop
        throttle = 0;
        brake = speed > 0.5f ? 1.0f : 0.0f;
        steer = 0;
        return;
    }
    // Aim a little ahead along the path, further at speed.
    float look = 5 + 0.45f * std::max(speed, 0.0f);
    Vector3 from = pos, aim = point(pathIndex_);
    for (size_t i = pathIndex_; i < n; ++i) {
        const Vector3 to = point(i);
        const float d = Vector3::Distance(from, to);
        if (d >= look) {
            aim = from + (to - from) * (look / std::max(d, 1e-3f));
            break;
        }
        look -= d;
        from = aim = to;
    }
    steer = SteerToward(aim);
    // The speed to hold now: the current leg's, or less where a slower point ahead needs braking.
    float target = PathSpeedMs(pathIndex_);
    float along = Vector3::Distance(pos, point(pathIndex_));
    for (size_t i = pathIndex_; i < n && along < 120; ++i) {
        if (i > pathIndex_) along += Vector3::Distance(point(i - 1), point(i));
        const float v = PathSpeedMs(i + 1 < n ? i + 1 : i);
        target = std::min(target, std::sqrt(v * v + 2 * brakingMs2 * along));
    }
    if (speed < target - 0.5f) {
        throttle = Mathf::Clamp((target - speed) / 4, 0.35f, 1.0f);
    } else if (speed > target + 1.5f) {
        brake = Mathf::Clamp((speed - target) / 5, 0.2f, 1.0f);
    } else {
        throttle = 0.3f;
    }
}

float Autopilot::SteerToward(Vector3 point) const {
    Vector3 fwd = Flat(GetTransform().Forward()).Normalized();
    if (fwd.SqrMagnitude() < 0.5f) return 0;
    float angle = Vector3::SignedAngle(fwd, Flat(point - GetTransform().Position()), Vector3::Up());
    return Mathf::Clamp(angle / std::max(steerFullLockAngle, 1.0f), -1.0f, 1.0f);
}

void Autopilot::DriveLanes(VehicleController& car, float dt, float& throttle, float& brake, float& steer) {
    Vector3 pos = GetTransform().Position();
    int n = static_cast<int>(laneX.size());
    auto nearestLane = [&](float x) {
        int best = 0;
        for (int i = 1; i < n; ++i)
            if (std::fabs(laneX[i] - x) < std::fabs(laneX[best] - x)) best = i;
        return best;
    };
    if (targetLane_ < 0 || targetLane_ >= n) targetLane_ = nearestLane(pos.x);
    const float spacing = n > 1 ? std::fabs(laneX[1] - laneX[0]) : 3;
    const float speedMs = std::max(car.ForwardSpeedKmh(), 0.0f) / 3.6f;
    laneCooldown_ -= dt;
    // Put somewhere else (the road's reset): look again at once.
    const bool moved = Vector3::Distance(pos, lastPosition_) > 2;
    lastPosition_ = pos;
    if (decideTimer_ <= 0 || moved || lanes_.size() != static_cast<size_t>(n)) {
        decideTimer_ = kDecideSeconds;
        ViewLanes(speedMs, spacing);
        const int cur = targetLane_;
        const int here = nearestLane(pos.x);  // the lane the car is in; cur differs during a change
        const float top = targetSpeedKmh / 3.6f;
        // A lane at the road's edge has one way out instead of two: it must promise more.
        auto worth = [&](int lane) {
            return lanes_[lane].Worth(top) - (n > 2 && (lane == 0 || lane == n - 1) ? kEdgeLaneMs : 0.0f);
        };
        const float curWorth = worth(cur);
        // Trouble in the lane soon: any better lane will do, at once.
        const bool urgent = lanes_[cur].Urgent(speedMs, brakingMs2);
        int best = cur;
        float bestWorth = curWorth;
        if (laneCooldown_ <= 0 || urgent)
            for (int cand : {cur - 1, cur + 1}) {
                if (cand < 0 || cand >= n || (cand != here && !CanEnter(cand, speedMs))) continue;
                // A lane is worth what the best lane reached through it is worth: one lane at a
                // time, each passable on the way.
                float w = worth(cand);
                const int dir = cand - cur;
                for (int k = cand + dir; k >= 0 && k < n && CanEnter(k - dir, speedMs); k += dir)
                    w = std::max(w, worth(k) - kPerLaneCrossedMs * std::abs(k - cand));
                if (w > bestWorth + (urgent ? 0.5f : kLaneGainMs)) {
                    best = cand;
                    bestWorth = w;
                }
            }
        // A pickup in a neighbouring lane that is free well past it.
        if (best == cur && laneCooldown_ <= 0)
            if (SceneObject* p = pickup_.Get()) {
                const Vector3 pp = p->GetTransform().Position();
                // Every lane on the way to it free well past it: a swerve, not a lane change.
                const int lane = nearestLane(pp.x);
                bool free = lane != cur;
                for (int k = cur; free && k != lane;) {
                    k += lane > cur ? 1 : -1;
                    free = CanEnter(k, speedMs) && lanes_[k].gapAhead > pp.z - pos.z + 15 &&
                           lanes_[k].Worth(top) >= curWorth;
                }
                if (free) best = lane;
            }
        if (best != cur) {
            targetLane_ = best;
            laneCooldown_ = laneChangeCooldownSeconds;
        }
    }

    float aimX = laneX[targetLane_];
    if (passCloseM > 0 && n > 1) aimX = PassCloseX(aimX, spacing);
    if (SceneObject* p = pickup_.Get()) {
        Vector3 pp = p->GetTransform().Position();
        float dz = pp.z - pos.z;
        // Only within the lane and through a gap: nothing beside us or ahead on the way to it.
        if (dz > 1 && dz < pickupRangeM && nearestLane(pp.x) == targetLane_ && TrafficAhead(pp.x, -6, dz + 4) == kInf)
            aimX = pp.x;
    }
    if (laneSteering == LaneSteering::Sideways) {
        // Beyond a small dead band, a firm input toward the lane (the helpers read inputs under
        // 0.25 as "hold straight"), easing off as the car arrives.
        // Toward where the car will be in a moment: its sideways speed fades slowly, and steering
        // only by where it is now overshoots the lane (at a crawl by whole lanes).
        const RigidBody* rb = GetComponent<RigidBody>();
        // A small sideways speed is left alone: the swerves past traffic need it.
        const float vxs = rb ? rb->Velocity().x : 0.0f;
        float dx = aimX - pos.x - Mathf::Sign(vxs) * std::max(std::fabs(vxs) - kSwerveSideMs, 0.0f) * kSideLeadSeconds;
        // Slow, the same input moves the car sideways much less: then steer harder.
        const bool slow = speedMs < kFirmSteeringBelowMs;
        steer = std::fabs(dx) < 0.25f ? 0.0f
                                      : Mathf::Sign(dx) * Mathf::Clamp(std::fabs(dx) * (slow ? 0.6f : 0.25f), 0.3f,
                                                                       slow ? 1.0f : 0.6f);
    } else {
        steer = SteerToward({aimX, pos.y, pos.z + std::max(aimAheadM, 2.0f) + speedMs * 0.3f});
    }

    // Follow every car ahead that the car's path to its aim crosses: from where it is now to the
    // aim, its own width and a margin to each side (a car halfway between lanes is seen too).
    float desired = targetSpeedKmh;
    const RigidBody* body = GetComponent<RigidBody>();
    const float sideMs = body ? body->Velocity().x : 0.0f;
    const float margin = 0.15f;
    const float pathMin = std::min(pos.x, aimX) - ownHalfWidth_ - margin;
    const float pathMax = std::max(pos.x, aimX) + ownHalfWidth_ + margin;
    const float aimMin = aimX - ownHalfWidth_ - margin, aimMax = aimX + ownHalfWidth_ + margin;
    for (const Ahead& a : ahead_) {
        if (a.maxX < pathMin || a.minX > pathMax) continue;
        // One only where the car is now is no reason to brake when the car will be clear of it
        // well before it would reach it.
        if (a.maxX < aimMin || a.minX > aimMax) {
            const float dir = Mathf::Sign(aimX - pos.x);
            const float awayMs = sideMs * dir;
            const float toClear = dir > 0 ? a.maxX + margin - (pos.x - ownHalfWidth_) : pos.x + ownHalfWidth_ - (a.minX - margin);
            const float closing = speedMs - a.flow;
            if (awayMs > 0.3f && (closing <= 0 || toClear / awayMs < 0.7f * (a.gap / closing))) continue;
        }
        // Further back from a slow car: below the road's brake lock the car only coasts, and the
        // room lets the car ahead draw away or a lane open before we reach it.
        const float keepGap = 3 + kSlowLeadGapPerMs * std::max(0.0f, kSlowLeadMs - a.flow);
        const float safe = a.keeps + std::sqrt(2 * std::max(brakingMs2, 1.0f) * std::max(a.gap - keepGap, 0.0f));
        desired = std::min(desired, 3.6f * safe);
    }
    // And the lane being changed to.
    if (const LaneView& v = lanes_[static_cast<size_t>(targetLane_)]; v.gapAhead < 1e8f) {
        const float keepGap = 3 + kSlowLeadGapPerMs * std::max(0.0f, kSlowLeadMs - v.flowAhead);
        const float safe = v.speedAhead + std::sqrt(2 * std::max(brakingMs2, 1.0f) * std::max(v.gapAhead - keepGap, 0.0f));
        desired = std::min(desired, 3.6f * safe);
    }
    float error = desired - car.ForwardSpeedKmh();
    throttle = Mathf::Clamp01(error / 8);
    brake = error < -4 && car.ForwardSpeedKmh() > 4 ? Mathf::Clamp(-error / 10, 0.3f, 1.0f) : 0;
}

void Autopilot::DriveFree(VehicleController& car, float& throttle, float& brake, float& steer) {
    float look = std::max(obstacleLookAheadM, 3.0f);
    float speedMs = std::max(car.ForwardSpeedKmh(), 0.0f) / 3.6f;
    steer = 0;
    if (SceneObject* p = pickup_.Get()) steer = SteerToward(p->GetTransform().Position());

    float desired = targetSpeedKmh;
    float centre = Whisker(0, look);
    float left = Whisker(-30, look * 0.7f), right = Whisker(30, look * 0.7f);
    if (centre < look) {
        steer = right >= left ? 1.0f : -1.0f;
        desired = Mathf::Lerp(15, targetSpeedKmh, centre / look);
    } else {
        if (left < look * 0.35f) steer += 0.5f;
        if (right < look * 0.35f) steer -= 0.5f;
    }
    float probe = 6 + speedMs * 0.4f;
    if (car.AnyWheelGrounded() && !GroundAhead(0, probe)) {
        bool gl = GroundAhead(-35, probe), gr = GroundAhead(35, probe);
        if (gr || gl) {
            steer = gr ? 1.0f : -1.0f;
            desired = std::min(desired, 20.0f);
        } else {
            desired = 0;
            if (std::fabs(car.ForwardSpeedKmh()) < 3) {  // edge on every side: back away from it
                reverseTimer_ = reverseSeconds;
                reverseSteer_ = 1;
            }
        }
    }
    steer = Mathf::Clamp(steer, -1.0f, 1.0f);
    float error = desired - car.ForwardSpeedKmh();
    throttle = Mathf::Clamp01(error / 8);
    brake = error < -6 && car.ForwardSpeedKmh() > 4 ? Mathf::Clamp(-error / 25, 0.2f, 1.0f) : 0;
}

void Autopilot::OnPhysicsStep() {
    VehicleController* car = Target();
    if (!car) return;
    const float dt = Time().deltaTime;
    decideTimer_ -= dt;
    if (seekPickups && path.empty()) {
        pickupTimer_ -= dt;
        if (pickupTimer_ <= 0) {
            pickupTimer_ = kPickupSearchSeconds;
            FindPickup();
        }
    } else {
        pickup_.Reset();
    }

    float throttle = 0, brake = 0, steer = 0;
    if (reverseTimer_ > 0) {
        reverseTimer_ -= dt;
        brake = 1;  // at a standstill the controller turns the brake into reverse drive
        steer = reverseSteer_;
    } else {
        if (!path.empty()) {
            DrivePath(*car, throttle, brake, steer);
        } else if (laneX.empty()) {
            if (decideTimer_ <= 0) decideTimer_ = kDecideSeconds;
            DriveFree(*car, throttle, brake, steer);
        } else {
            DriveLanes(*car, dt, throttle, brake, steer);
        }
        bool controllable = car->canControl && car->engineRunning && !car->IsEngineStarting();
        if (controllable && throttle > 0.3f && std::fabs(car->ForwardSpeedKmh()) < 3)
            stuckTimer_ += dt;
        else
            stuckTimer_ = 0;
        if (stuckTimer_ > stuckSeconds) {
            stuckTimer_ = 0;
            reverseTimer_ = reverseSeconds;
            reverseSteer_ = steer >= 0 ? -1.0f : 1.0f;
        }
    }
    car->throttleInput = throttle;
    car->brakeInput = brake;
    car->handbrakeInput = 0;
    car->steerInput = steer;
    car->useNitro = false;
}

}  // namespace kora
