#include "platform/vehicle/OpponentDriver.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WaypointContainer.h"

namespace kora {

// Before the controllers, so the inputs written here drive the same physics step.
KORA_REGISTER_COMPONENT_ORDER(OpponentDriver, -40);

namespace {
Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
constexpr float kProbeSeconds = 0.1f;      // heading probes are not needed every step
constexpr float kDetourTurnKmh = 15;       // speed for turning onto an open heading
constexpr float kProbeHalfWidthM = 1.1f;   // half the car's width plus a margin, for edge probes
constexpr float kEdgeProbeYaw = 35;        // degrees to each side for the way round an edge
}  // namespace

void OpponentDriver::Fields(FieldVisitor& f, OpponentDriver& c) {
    f("waypointContainer", c.waypointContainer);
    f("target", c.target);
    f("steerFullLockAngle", c.steerFullLockAngle);
    f("reachedDistance", c.reachedDistance);
    f("stopAtTarget", c.stopAtTarget);
    f("cornerSpeedKmh", c.cornerSpeedKmh);
    f("stuckSpeedKmh", c.stuckSpeedKmh);
    f("stuckSeconds", c.stuckSeconds);
    f("reverseSeconds", c.reverseSeconds);
    f("avoidEdges", c.avoidEdges);
    f("edgeLookAheadM", c.edgeLookAheadM);
    f("edgeProbeDepthM", c.edgeProbeDepthM);
}

VehicleController* OpponentDriver::Vehicle() const { return GetComponent<VehicleController>(); }

WaypointContainer* OpponentDriver::Container() const {
    if (SceneObject* o = waypointContainer.Get()) return o->GetComponent<WaypointContainer>();
    if (!container_) container_ = GetWorld().FindComponent<WaypointContainer>();
    return container_.Get();
}

SceneObject* OpponentDriver::PathObject() const {
    if (SceneObject* o = waypointContainer.Get()) return o;
    WaypointContainer* wc = Container();
    return wc ? &wc->Owner() : nullptr;
}

Transform* OpponentDriver::CurrentTarget(bool& chasing) const {
    chasing = true;
    if (Transform* t = target.Get()) return t;
    WaypointContainer* wc = Container();
    if (wc)
        if (Transform* t = wc->target.Get()) return t;
    SceneObject* path = PathObject();
    if (!path) return nullptr;
    chasing = false;
    size_t n = path->ChildCount();
    if (n == 0) return &path->GetTransform();
    return &path->Child(std::min(waypointIndex_, n - 1))->GetTransform();
}

bool OpponentDriver::TargetPosition(Vector3& out) const {
    bool chasing = false;
    Transform* t = CurrentTarget(chasing);
    if (!t) return false;
    out = t->Position();
    return out.IsFinite();
}

float OpponentDriver::DistanceToTarget() const {
    Vector3 p;
    if (!TargetPosition(p)) return std::numeric_limits<float>::infinity();
    return Flat(p - GetTransform().Position()).Magnitude();
}

bool OpponentDriver::GroundAt(Vector3 point) const {
    const float rise = 1.5f;
    RigidBody* own = GetComponent<RigidBody>();
    unsigned mask = GetWorld().settings.AllLayersExcept(ProjectSettings::kIgnoreRaycastLayer);
    for (const RaycastHit& hit : Physics::RaycastAll(point + Vector3::Up() * rise, Vector3::Down(),
                                                     rise + std::max(edgeProbeDepthM, 0.1f), mask))
        if (!own || hit.rigidBody != own) return true;
    return false;
}

bool OpponentDriver::HeadingOpen(Vector3 direction, float ahead, float targetDistance,
                                 const SceneObject* targetRoot) const {
    Vector3 pos = GetTransform().Position();
    if (avoidEdges) {
        // The far point, and the near point widened to the car's track plus a margin.
        Vector3 side = Vector3::Cross(Vector3::Up(), direction) * kProbeHalfWidthM;
        Vector3 near = pos + direction * (ahead * 0.5f);
        if (!GroundAt(pos + direction * ahead) || !GroundAt(near + side) || !GroundAt(near - side)) return false;
    }
    if (!avoidObstacles) return true;
    RigidBody* own = GetComponent<RigidBody>();
    unsigned mask = GetWorld().settings.AllLayersExcept(ProjectSettings::kIgnoreRaycastLayer);
    float length = std::min(ahead, targetDistance);
    for (const RaycastHit& hit : Physics::RaycastAll(pos + Vector3::Up() * 0.5f, direction, length, mask)) {
        if (own && hit.rigidBody == own) continue;
        if (hit.normal.y > 0.7f) continue;  // ground and gentle ramps are drivable
        if (targetRoot && hit.object && hit.object->Root() == targetRoot) continue;  // ramming it is the point
        return false;
    }
    return true;
}

bool OpponentDriver::FindOpenHeading(float wantedYaw, float targetDistance, const SceneObject* targetRoot,
                                     float& yaw) const {
    VehicleController* car = Vehicle();
    float speedMs = car ? std::max(car->ForwardSpeedKmh(), 0.0f) / 3.6f : 0;
    // Far enough to stop before an edge or a wall at a firm 7 m/s².
    float ahead = std::max(edgeLookAheadM, 0.5f) + speedMs * speedMs / (2 * 7.0f);
    Vector3 forward = Flat(GetTransform().Forward()).Normalized();
    float candidates[] = {Mathf::Clamp(wantedYaw, -kEdgeProbeYaw * 2, kEdgeProbeYaw * 2), 0, kEdgeProbeYaw,
                          -kEdgeProbeYaw, kEdgeProbeYaw * 2, -kEdgeProbeYaw * 2};
    // On a detour already, the way round keeps to its side: re-deciding from scratch at every probe
    // flips between the two sides of an edge dead ahead, and the car creeps on towards the lip.
    const float side = detour_ ? Mathf::DeltaAngle(GetTransform().EulerAngles().y, detourYaw_) : 0;
    auto cost = [&](float c) {
        float away = std::fabs(c - wantedYaw);
        if (side != 0 && c != 0 && (c > 0) != (side > 0)) away += 360;
        return away;
    };
    std::sort(std::begin(candidates) + 1, std::end(candidates), [&](float a, float b) { return cost(a) < cost(b); });
    for (float c : candidates)
        if (HeadingOpen(Quaternion::AngleAxis(c, Vector3::Up()) * forward, ahead, targetDistance, targetRoot)) {
            yaw = c;
            return true;
        }
    return false;
}

void OpponentDriver::OnPhysicsStep() {
    VehicleController* car = Vehicle();
    if (!car) return;
    const float dt = Time().deltaTime;

    bool chasing = false;
    Transform* t = CurrentTarget(chasing);
    Vector3 pos = GetTransform().Position();
    Vector3 targetPos = t ? t->Position() : Vector3{};
    if (!t || !targetPos.IsFinite()) {
        car->throttleInput = car->brakeInput = car->steerInput = 0;
        car->handbrakeInput = 1;
        state_ = State::Stopped;
        return;
    }
    float distance = Flat(targetPos - pos).Magnitude();

    // A path advances to its next waypoint once this one is reached.
    if (!chasing && distance < reachedDistance) {
        size_t n = PathObject() ? PathObject()->ChildCount() : 0;
        WaypointContainer* wc = Container();
        bool loop = wc ? wc->loop : true;
        if (n > 1 && (waypointIndex_ + 1 < n || loop)) {
            waypointIndex_ = (waypointIndex_ + 1) % n;
            t = CurrentTarget(chasing);
            targetPos = t->Position();
            distance = Flat(targetPos - pos).Magnitude();
        }
    }

    Vector3 forward = Flat(GetTransform().Forward()).Normalized();
    if (forward.SqrMagnitude() < 0.5f) forward = Vector3::Forward();  // standing on its nose
    float angle = Vector3::SignedAngle(forward, Flat(targetPos - pos), Vector3::Up());
    float steerToTarget = Mathf::Clamp(angle / std::max(steerFullLockAngle, 1.0f), -1.0f, 1.0f);
    float fwdKmh = car->ForwardSpeedKmh();
    bool controllable = car->canControl && car->engineRunning && !car->IsEngineStarting();

    float throttle = 1, brake = 0, handbrake = 0, steer = steerToTarget;

    if (state_ == State::Reversing) {
        reverseTimer_ -= dt;
        throttle = 0;
        brake = 1;  // from a standstill the controller turns the brake into reverse drive
        steer = reverseSteer_;
        // Backing up has its own edge: stop once the ground behind runs out.
        float backMs = std::max(-fwdKmh, 0.0f) / 3.6f;
        bool groundBehind = !avoidEdges || !car->AnyWheelGrounded() ||
                            GroundAt(pos - forward * (std::max(edgeLookAheadM, 0.5f) + backMs * backMs / (2 * 7.0f)));
        if (!groundBehind) {
            reverseTimer_ = 0;
            brake = 0;
            throttle = 0.3f;
        }
        if (reverseTimer_ <= 0 || !controllable) {
            state_ = State::Driving;
            stuckTimer_ = 0;
        }
    } else if (stopAtTarget && distance < std::max(reachedDistance, 0.5f)) {
        state_ = State::Stopped;
        throttle = 0;
        // Brake down to a crawl, then hold on the handbrake (a held brake at a standstill would reverse).
        if (fwdKmh > 3) brake = 1;
        else handbrake = 1;
        stuckTimer_ = 0;
    } else {
        state_ = State::Driving;
        if (std::fabs(angle) > 60 && fwdKmh > cornerSpeedKmh) {
            throttle = 0.2f;
            if (fwdKmh > cornerSpeedKmh * 1.5f) brake = 0.6f;
        }
        // Arriving at a fixed stop: lift and brake in time to stop at the target.
        if (stopAtTarget) {
            float v = std::max(fwdKmh, 0.0f) / 3.6f;
            float stopping = v * v / (2 * 6.0f);  // a comfortable 6 m/s² stop
            if (distance < reachedDistance + stopping + 1) {
                throttle = fwdKmh > 12 ? 0 : 0.4f;
                if (fwdKmh > 12) brake = 0.7f;
            }
        }
        if ((avoidEdges || avoidObstacles) && controllable) {
            probeTimer_ -= dt;
            if (!car->AnyWheelGrounded()) {
                detour_ = nowhereOpen_ = false;
            } else if (probeTimer_ <= 0) {
                probeTimer_ = kProbeSeconds;
                float yaw = 0;
                const SceneObject* targetRoot = t->Owner().Root();
                nowhereOpen_ = !FindOpenHeading(angle, distance, targetRoot, yaw);
                detour_ = !nowhereOpen_ && std::fabs(yaw - Mathf::Clamp(angle, -kEdgeProbeYaw * 2, kEdgeProbeYaw * 2)) > 1;
                detourYaw_ = GetTransform().EulerAngles().y + yaw;
            }
            if (nowhereOpen_) {  // edge or wall on every side ahead: stop, then back away
                state_ = State::Avoiding;
                throttle = 0;
                brake = fwdKmh > 0.5f ? 1.0f : 0.0f;
                steer = 0;
                if (fwdKmh < 3) {
                    state_ = State::Reversing;
                    reverseTimer_ = reverseSeconds;
                    reverseSteer_ = steerToTarget >= 0 ? -1.0f : 1.0f;
                    nowhereOpen_ = false;
                    brake = 1;
                }
            } else if (detour_) {  // take the open heading nearest the target's
                state_ = State::Avoiding;
                float off = Mathf::DeltaAngle(GetTransform().EulerAngles().y, detourYaw_);
                steer = Mathf::Clamp(off / std::max(steerFullLockAngle, 1.0f), -1.0f, 1.0f);
                // Slow enough to make the turn tight while far off the open heading.
                float slow = std::fabs(off) > 30 ? kDetourTurnKmh : kDetourTurnKmh * 2;
                throttle = fwdKmh < slow * 0.8f ? 0.6f : 0.0f;
                brake = fwdKmh > slow * 1.2f ? 0.8f : 0.0f;
            }
        }
        // Pushing without moving: back out with the wheels turned the other way.
        if (state_ != State::Reversing) {
            if (controllable && throttle > 0.3f && std::fabs(fwdKmh) < stuckSpeedKmh)
                stuckTimer_ += dt;
            else
                stuckTimer_ = 0;
            if (stuckTimer_ > stuckSeconds) {
                state_ = State::Reversing;
                reverseTimer_ = reverseSeconds;
                reverseSteer_ = steerToTarget >= 0 ? -1.0f : 1.0f;
                stuckTimer_ = 0;
                throttle = 0;
                brake = 1;
                steer = reverseSteer_;
            }
        }
    }

    car->throttleInput = throttle;
    car->brakeInput = brake;
    car->handbrakeInput = handbrake;
    car->steerInput = steer;
    car->useNitro = false;
}

void OpponentDriver::OnTriggerEnter(Collider& other) {
    onTriggerEntered.Raise(*this, other);
    AnyTriggerEntered.Raise(*this, other);
}

}  // namespace kora
