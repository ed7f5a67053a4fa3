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
constexpr float kDecideSeconds = 0.1f;      // lane and probe decisions, not every step
constexpr float kPickupSearchSeconds = 0.25f;
constexpr float kComfortBrakeMs2 = 5;       // deceleration the bot plans its stops with
Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
}  // namespace

void Autopilot::Fields(FieldVisitor& f, Autopilot& c) {
    f("vehicle", c.vehicle);
    f("targetSpeedKmh", c.targetSpeedKmh);
    f("laneX", c.laneX);
    f("trafficLayer", c.trafficLayer);
    f("trafficLookAheadM", c.trafficLookAheadM);
    f("laneHalfWidthM", c.laneHalfWidthM);
    f("laneChangeCooldownSeconds", c.laneChangeCooldownSeconds);
    f("aimAheadM", c.aimAheadM);
    f("steerFullLockAngle", c.steerFullLockAngle);
    f("seekPickups", c.seekPickups);
    f("pickupRangeM", c.pickupRangeM);
    f("pickupTags", c.pickupTags);
    f("passCloseM", c.passCloseM);
    f("laneSteering", c.laneSteering);
    f("obstacleLookAheadM", c.obstacleLookAheadM);
    f("stuckSeconds", c.stuckSeconds);
    f("reverseSeconds", c.reverseSeconds);
}

VehicleController* Autopilot::Target() const {
    if (VehicleController* v = vehicle.Get()) return v;
    return GetComponent<VehicleController>();
}

void Autopilot::OnStart() { targetLane_ = -1; }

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

float Autopilot::CutInAhead(float laneX, float spacing, float look) const {
    int layer = GetWorld().settings.LayerIndex(trafficLayer);
    if (layer < 0 || spacing <= 0) return kInf;
    Vector3 pos = GetTransform().Position();
    Vector3 center{laneX, pos.y + 0.6f, pos.z + look * 0.5f};
    Vector3 half{spacing * 1.5f, 1.5f, look * 0.5f};
    RigidBody* own = GetComponent<RigidBody>();
    float nearest = kInf;
    for (Collider* c : Physics::OverlapBox(center, half, Quaternion::Identity(), 1u << layer)) {
        if ((own && c->AttachedRigidBody() == own) || c->isTrigger) continue;
        RigidBody* body = c->AttachedRigidBody();
        if (!body) continue;
        Vector3 p = c->GetTransform().Position();
        float toLane = laneX - p.x;
        if (std::fabs(toLane) < spacing * 0.5f) continue;  // already in it: TrafficAhead saw it
        if (body->Velocity().x * toLane > 0.3f * std::fabs(toLane)) nearest = std::min(nearest, p.z - pos.z);
    }
    return nearest;
}

float Autopilot::PassCloseX(float laneX, float spacing) const {
    int layer = GetWorld().settings.LayerIndex(trafficLayer);
    if (layer < 0 || spacing <= 0) return laneX;
    Vector3 pos = GetTransform().Position();
    // Traffic from a little behind to a little ahead, in the lanes either side.
    Vector3 center{laneX, pos.y + 0.6f, pos.z + 6};
    Vector3 half{spacing * 1.4f, 1.5f, 10};
    RigidBody* own = GetComponent<RigidBody>();
    float ownHalfWidth = 0.4f;
    for (Collider* c : Owner().GetComponentsInChildren<Collider>())
        if (!c->isTrigger) ownHalfWidth = std::max(ownHalfWidth, c->WorldBounds().extents.x);
    float bestDz = kInf, aim = laneX;
    for (Collider* c : Physics::OverlapBox(center, half, Quaternion::Identity(), 1u << layer)) {
        if ((own && c->AttachedRigidBody() == own) || c->isTrigger) continue;
        Bounds b = c->WorldBounds();
        float dx = b.center.x - laneX;
        if (std::fabs(dx) < spacing * 0.5f) continue;  // in our own lane: the lane logic handles it
        // Only while drawing level with it: from just ahead of our nose to its tail passing us.
        float rel = b.center.z - pos.z;
        if (rel < -b.extents.z - 1 || rel > b.extents.z + 6) continue;
        // A car drifting toward our lane (changing lanes) is given room instead.
        if (RigidBody* body = c->AttachedRigidBody(); body && std::fabs(body->Velocity().x) > 0.3f) return laneX;
        float dz = std::fabs(rel);
        if (dz >= bestDz) continue;
        bestDz = dz;
        // Just clear of the car's near side, but never more than a third of a lane off centre.
        float side = dx > 0 ? b.Min().x - passCloseM - ownHalfWidth : b.Max().x + passCloseM + ownHalfWidth;
        aim = Mathf::Clamp(side, laneX - spacing / 3, laneX + spacing / 3);
    }
    return aim;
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
    for (const RaycastHit& hit : Physics::RaycastAll(origin, Vector3::Down(), 6.0f, mask))
        if (!own || hit.rigidBody != own) return true;
    return false;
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

float Autopilot::SteerToward(Vector3 point) const {
    Vector3 fwd = Flat(GetTransform().Forward()).Normalized();
    if (fwd.SqrMagnitude() < 0.5f) return 0;
    float angle = Vector3::SignedAngle(fwd, Flat(point - GetTransform().Position()), Vector3::Up());
    return Mathf::Clamp(angle / std::max(steerFullLockAngle, 1.0f), -1.0f, 1.0f);
}

void Autopilot::DriveLanes(VehicleController& car, float dt, float& throttle, float& brake, float& steer) {
    Vector3 pos = GetTransform().Position();
    int n = static_cast<int>(laneX.size());
    if (targetLane_ < 0 || targetLane_ >= n) {
        targetLane_ = 0;
        for (int i = 1; i < n; ++i)
            if (std::fabs(laneX[i] - pos.x) < std::fabs(laneX[targetLane_] - pos.x)) targetLane_ = i;
    }
    laneCooldown_ -= dt;
    if (decideTimer_ <= 0) {
        decideTimer_ = kDecideSeconds;
        // Far enough ahead to change lanes, or to stop, from the current speed.
        float speedNow = std::max(car.ForwardSpeedKmh(), 0.0f) / 3.6f;
        float look = std::max(trafficLookAheadM, 5.0f) + speedNow * speedNow / (2 * kComfortBrakeMs2);
        blockedAheadM_ = TrafficAhead(laneX[targetLane_], 2, look);
        // A car ahead drifting into our lane blocks it already: traffic changes lanes without
        // looking at a toy car coming up fast behind.
        if (n > 1) blockedAheadM_ = std::min(blockedAheadM_, CutInAhead(laneX[targetLane_], std::fabs(laneX[1] - laneX[0]), look));
        if (blockedAheadM_ < kInf && laneCooldown_ <= 0) {
            int best = targetLane_;
            float bestFree = blockedAheadM_;
            for (int cand : {targetLane_ - 1, targetLane_ + 1}) {
                if (cand < 0 || cand >= n) continue;
                // Alongside counts (no cutting in), the more the faster the car goes.
                float free = TrafficAhead(laneX[cand], -(2.5f + speedNow * 0.25f), look);
                if (free > bestFree + 5) {
                    best = cand;
                    bestFree = free;
                }
            }
            if (best != targetLane_) {
                targetLane_ = best;
                laneCooldown_ = laneChangeCooldownSeconds;
                blockedAheadM_ = bestFree;
            }
        }
    }

    float aimX = laneX[targetLane_];
    if (passCloseM > 0 && n > 1) aimX = PassCloseX(aimX, std::fabs(laneX[1] - laneX[0]));
    if (SceneObject* p = pickup_.Get()) {
        Vector3 pp = p->GetTransform().Position();
        float dz = pp.z - pos.z;
        // Only through a gap: nothing beside us or ahead on the way to it.
        if (dz > 1 && dz < pickupRangeM && TrafficAhead(pp.x, -6, dz + 4) == kInf) aimX = pp.x;
    }
    float speedMs = std::max(car.ForwardSpeedKmh(), 0.0f) / 3.6f;
    if (laneSteering == LaneSteering::Sideways) {
        // Beyond a small dead band, a firm input toward the lane (the helpers read inputs under
        // 0.25 as "hold straight"), easing off as the car arrives.
        float dx = aimX - pos.x;
        steer = std::fabs(dx) < 0.25f ? 0.0f : Mathf::Sign(dx) * Mathf::Clamp(std::fabs(dx) * 0.25f, 0.3f, 0.6f);
    } else {
        steer = SteerToward({aimX, pos.y, pos.z + std::max(aimAheadM, 2.0f) + speedMs * 0.3f});
    }

    float desired = targetSpeedKmh;
    if (blockedAheadM_ < kInf)  // a speed from which a firm stop ends a car length short of the traffic
        desired = std::min(desired, 3.6f * std::sqrt(2 * kComfortBrakeMs2 * std::max(blockedAheadM_ - 10, 0.0f)));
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
    if (seekPickups) {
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
        if (laneX.empty()) {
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
