/*
 * Turns the state of each car's wheels into impulses on its Bullet body. Step groups the wheels by
 * the nearest live rigid body above them and hands each group to StepCar. That first casts one ray
 * per wheel and works out its load, then applies all suspension impulses, then solves tyre grip in
 * several passes, and last derives spin and slip. Contacts live for one call only; what carries
 * over to the next step is each wheel's `state`, such as its angular velocity and spin excess. A
 * kinematic car is measured but not pushed.
 */
#include "platform/physics/detail/WheelSolver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/detail/PhysicsScene.h"

namespace kora::detail {

namespace {
constexpr float kBaseGrip = 1.0f;          // tyre friction coefficient at stiffness 1
constexpr float kRollingResistance = 0.015f;  // of the load, when neither driving nor braking
constexpr float kLateralUnderSpin = 0.5f;  // lateral grip kept share at full wheelspin: sqrt(1 - this)
// Each pass sees the impulses of the one before, so more passes bring the wheels closer to
// agreement at the cost of time.
constexpr int kIterations = 4;
// At a 0.02 s step the excess is multiplied by exp(-0.16), so about 85% of it is left after each
// step.
constexpr float kSpinRelax = 8;            // 1/s: wheelspin decays toward rolling
constexpr float kMaxSpin = 300;            // rad/s
constexpr float kAirSpinDrag = 0.5f;       // 1/s

// Starts at the wheel's own object and climbs. A disabled or inactive body is passed over, and the
// search goes on to the parents.
RigidBody* LiveBodyAbove(const WheelCollider& w) {
    for (SceneObject* o = &w.Owner(); o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

float WrapDegrees(float d) {
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 below.
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
}
}  // namespace

// Scratch data of one wheel during one StepCar call. The first loop fills it in, the grip passes
// update the acc fields and the last loop reads them. For a wheel in the air only the wheel, `up`
// and `grounded` are set, so the later loops must check `grounded` first.
struct WheelSolver::Contact {
    WheelCollider* wheel;
    bool grounded = false;
    btVector3 point, normal, forward, side, up;
    btVector3 rel;  // contact point relative to the car's centre of mass
    btRigidBody* ground = nullptr;  // a dynamic body driven over
    float load = 0;                 // N
    float suspensionImpulse = 0;    // N·s this step
    float driveImpulse = 0, maxBrake = 0;
    // Total impulses so far this step, not those of one pass. Clamping the totals lets a later
    // pass take back what an earlier one gave too much of. accLongitudinal holds drive and brake
    // together, accBrake the brake alone.
    float accLateral = 0, accLongitudinal = 0, accBrake = 0;
    // Sliding speeds before this step's impulses; the reported slip is measured against them.
    float initialLong = 0, initialLat = 0;
    bool locked = false;
};

void WheelSolver::Step(const std::vector<WheelCollider*>& wheels, float dt) {
    sorted_.clear();
    for (WheelCollider* w : wheels) {
        RigidBody* rb = LiveBodyAbove(*w);
        BodyRecord* b = rb ? scene_.BodyOf(*rb) : nullptr;
        // Wheels without a live body stay in the list with a null record, so that StepCar can mark
        // them as off the ground.
        sorted_.emplace_back(b, w);
    }
    // Grouped by the body's id, not its address: cars are stepped in the same order in every run
    // (a car's wheels push whatever dynamic body they stand on, so the order shows in the play).
    auto id = [](const BodyRecord* b) { return b && b->rigidBody ? b->rigidBody->InstanceId() : 0; };
    // Stable, so the wheels of one car keep the order they came in. The grip passes handle wheels
    // one after another, and a different order would give slightly different results.
    std::stable_sort(sorted_.begin(), sorted_.end(), [&](auto& x, auto& y) { return id(x.first) < id(y.first); });
    std::vector<WheelCollider*> group;
    for (size_t i = 0; i < sorted_.size();) {
        size_t j = i;
        group.clear();
        while (j < sorted_.size() && sorted_[j].first == sorted_[i].first) group.push_back(sorted_[j++].second);
        StepCar(sorted_[i].first, group.data(), group.size(), dt);
        i = j;
    }
}

void WheelSolver::StepCar(BodyRecord* b, WheelCollider* const* wheels, size_t count, float dt) {
    if (!b) {
        for (size_t i = 0; i < count; ++i) {
            wheels[i]->state.grounded = false;
            wheels[i]->state.compression = 0;
        }
        return;
    }
    btRigidBody& body = *b->body;
    const bool drives = !b->kinematic;
    if (drives) body.activate(true);  // cars with wheels never sleep: their springs hold them up

    const Transform& carT = b->rigidBody->GetTransform();
    Vector3 carPos = carT.Position();
    Quaternion carInv = Quaternion::Inverse(carT.Rotation().Normalized());
    // Bullet places a body at its centre of mass, so stepping back by centerOfMass gives the pose
    // of the object itself. With a centre of mass 0.3 above the object's origin, that origin lies
    // 0.3 below the body's, along the car's own up axis.
    btTransform objectPose =
        body.getWorldTransform() * btTransform(btQuaternion::getIdentity(), -ToBt(b->centerOfMass));
    btVector3 com = body.getWorldTransform().getOrigin();
    Vector3 gravity = scene_.Gravity();
    // Every wheel carries an equal share: 1200 kg on four wheels is 300 kg each. Step never passes
    // an empty group, so count is at least 1.
    float sprung = b->mass / static_cast<float>(count);
    unsigned mask = b->rigidBody->GetWorld().settings.collisionMask[b->layer & 31];

    std::vector<Contact> contacts(count);
    for (size_t i = 0; i < count; ++i) {
        WheelCollider& w = *wheels[i];
        Contact& c = contacts[i];
        c.wheel = &w;
        const Transform& wt = w.GetTransform();
        // Settings that are not finite fall back to a default. The lower bound matters because
        // torques and speeds are divided by the radius further down.
        float radius = std::max(0.01f, std::isfinite(w.radius) ? w.radius : 0.35f);
        float travel = std::max(0.0f, std::isfinite(w.suspensionDistance) ? w.suspensionDistance : 0.2f);
        // The wheel's pose within the car, laid on the body's pose (the transform may be interpolated).
        Vector3 centerLocal = carInv * (wt.TransformPoint(w.center.IsFinite() ? w.center : Vector3{}) - carPos);
        Quaternion rotLocal = carInv * wt.Rotation();
        // Centre of the wheel with the suspension fully extended; full compression moves it up by
        // `travel`, to `top`.
        btVector3 extended = objectPose * ToBt(centerLocal);
        btQuaternion rot = objectPose.getRotation() * ToBt(rotLocal.Normalized());
        c.up = quatRotate(rot, btVector3(0, 1, 0));
        float steer = std::isfinite(w.steerAngle) ? w.steerAngle : 0.0f;
        // A positive angle turns the wheel from +Z toward +X, which is to the right.
        btVector3 forward = quatRotate(rot * btQuaternion(btVector3(0, 1, 0), steer * kDegToRad), btVector3(0, 0, 1));
        btVector3 top = extended + c.up * travel;

        RaycastHit hit;
        // The ray starts at the top of travel, often inside the car's own boxes, so the car's
        // record is passed as the one to ignore. Triggers are left out.
        bool grounded = scene_.Raycast(FromBt(top), FromBt(-c.up), travel + radius, mask, false, &hit, nullptr, b) &&
                        hit.normal.IsFinite();
        // With travel 0.2 and radius 0.35 the ray is 0.55 long. A hit at 0.45 gives x = 0.1, half
        // compressed; at 0.35 or less the suspension has bottomed out.
        float x = grounded ? std::clamp(travel + radius - hit.distance, 0.0f, travel) : 0.0f;
        bool bottomed = grounded && travel + radius - hit.distance >= travel;
        auto& s = w.state;
        s.grounded = grounded;
        s.compression = travel > 0 ? x / travel : (grounded ? 1.0f : 0.0f);
        s.hit = {};
        c.grounded = grounded;
        // Moment of inertia of a solid disc, half the mass times the radius squared. The floors
        // keep a tiny or massless wheel from spinning up without bound.
        float wheelInertia = std::max(0.05f, 0.5f * std::max(1.0f, w.wheelMass) * radius * radius);
        float motor = std::isfinite(w.motorTorque) ? w.motorTorque : 0.0f;
        float brake = std::isfinite(w.brakeTorque) ? std::max(0.0f, w.brakeTorque) : 0.0f;
        if (!grounded) {
            // Free wheel: the motor spins it up, the brake stops it.
            s.angularVelocity += motor / wheelInertia * dt;
            float stop = brake / wheelInertia * dt;
            // The brake can stop the wheel but not turn it backwards: a spin of 5 with a `stop` of
            // 8 gives 0, not -3.
            s.angularVelocity = std::fabs(s.angularVelocity) <= stop ? 0.0f
                                                                     : s.angularVelocity - std::copysign(stop, s.angularVelocity);
            s.angularVelocity *= std::exp(-kAirSpinDrag * dt);
            s.spinExcess = 0;
            continue;
        }
        c.point = ToBt(hit.point);
        c.normal = ToBt(hit.normal);
        c.rel = c.point - com;
        if (hit.rigidBody && hit.rigidBody->nativeBody) {
            auto* gb = static_cast<BodyRecord*>(hit.rigidBody->nativeBody);
            // Only a body that is in the physics world can be pushed back. All other ground counts
            // as standing still.
            if (gb->inWorld) c.ground = gb->body.get();
        }
        btVector3 groundVelocity = c.ground ? c.ground->getVelocityInLocalPoint(c.point - c.ground->getWorldTransform().getOrigin())
                                            : btVector3(0, 0, 0);
        btVector3 v = body.getVelocityInLocalPoint(c.rel) - groundVelocity;

        // Suspension: the car's share of weight at the rest point, plus spring and damper about it.
        float along = std::max(0.0f, -Vector3::Dot(gravity, FromBt(c.up)));
        float compressing = -static_cast<float>(v.dot(c.up));  // m/s
        float spring = std::isfinite(w.spring) ? std::max(0.0f, w.spring) : 0.0f;
        float damper = std::isfinite(w.damper) ? std::max(0.0f, w.damper) : 0.0f;
        float target = Mathf::Clamp01(std::isfinite(w.targetPosition) ? w.targetPosition : 0.5f);
        float damping = damper * compressing;
        // A damper never reverses the motion it resists within one step.
        float dampLimit = std::fabs(compressing) * sprung / dt;
        // At 1 m/s with 300 kg and a 0.02 s step the limit is 15000 N, whose impulse of 300 N·s is
        // just enough to stop that mass.
        damping = std::clamp(damping, -dampLimit, dampLimit);
        // At the target position the spring term is zero and the load is the weight share alone.
        // 0.05 m deeper with a spring of 35000 adds 1750 N. The load stops at zero because the
        // ground cannot pull the car down.
        float load = std::max(0.0f, sprung * along + spring * (x - target * travel) + damping);
        float impulse = load * dt;
        // Cancels the remaining inward speed once travel is used up. It goes into the impulse
        // only, not into `load`, so a hard landing gives no extra grip through it.
        if (bottomed && compressing > 0) impulse += compressing * sprung;  // bump stop
        c.load = load;
        c.suspensionImpulse = impulse;  // applied once every wheel has measured the same state

        // Tyre frame on the ground plane.
        c.forward = forward - c.normal * forward.dot(c.normal);
        // If the wheel points almost straight into the ground nothing is left of its forward
        // direction, and normalising it would divide by nearly zero.
        if (c.forward.length2() < 1e-8f) c.forward = c.normal.cross(quatRotate(rot, btVector3(1, 0, 0)));
        c.forward.normalize();
        c.side = c.normal.cross(c.forward);  // to the right
        c.initialLong = static_cast<float>(v.dot(c.forward));
        c.initialLat = static_cast<float>(v.dot(c.side));
        // Torque over radius is a force, and times dt an impulse: 700 N·m at 0.35 m is 2000 N, or
        // 40 N·s in 0.02 s.
        c.driveImpulse = motor / radius * dt;
        float brakeForce = brake / radius;
        if (motor == 0 && brake == 0) brakeForce = kRollingResistance * load;
        c.maxBrake = brakeForce * dt;

        s.hit.point = hit.point;
        s.hit.normal = hit.normal;
        s.hit.force = load;
        s.hit.collider = hit.collider;
    }
    if (!drives) return;
    for (Contact& c : contacts) {
        if (!c.grounded) continue;
        body.applyImpulse(c.up * c.suspensionImpulse, c.rel);
        // The ground body gets the opposite push at the same point, so a car resting on a loose
        // object weighs on it.
        if (c.ground)
            c.ground->applyImpulse(-c.up * c.suspensionImpulse, c.point - c.ground->getWorldTransform().getOrigin());
    }

    // Grip: a few passes over the wheels, each cancelling what sliding is left within its grip.
    for (int it = 0; it < kIterations; ++it) {
        for (Contact& c : contacts) {
            if (!c.grounded || c.load <= 0) continue;
            WheelCollider& w = *c.wheel;
            btVector3 groundVelocity =
                c.ground ? c.ground->getVelocityInLocalPoint(c.point - c.ground->getWorldTransform().getOrigin())
                         : btVector3(0, 0, 0);
            // Read afresh for each wheel and pass, because the impulses just applied have changed
            // it.
            btVector3 v = body.getVelocityInLocalPoint(c.rel) - groundVelocity;
            float vLong = static_cast<float>(v.dot(c.forward));
            float vLat = static_cast<float>(v.dot(c.side));
            // Speed gained at the contact per unit of impulse along this direction. Dividing a
            // sliding speed by it gives the impulse that would stop the slide.
            float denomLong = static_cast<float>(body.computeImpulseDenominator(c.point, c.forward));
            float denomLat = static_cast<float>(body.computeImpulseDenominator(c.point, c.side));
            if (c.ground) {
                denomLong += static_cast<float>(c.ground->computeImpulseDenominator(c.point, c.forward));
                denomLat += static_cast<float>(c.ground->computeImpulseDenominator(c.point, c.side));
            }
            float longLimit = kBaseGrip * (std::isfinite(w.forwardStiffness) ? std::max(0.0f, w.forwardStiffness) : 1.0f) *
                        c.load * dt;
            float latLimit = kBaseGrip * (std::isfinite(w.sidewaysStiffness) ? std::max(0.0f, w.sidewaysStiffness) : 1.0f) *
                             c.load * dt;
            // The brake works against the current motion up to maxBrake, either way, so it can
            // hold the car but not drive it.
            float brake = std::clamp(c.accBrake - vLong / std::max(denomLong, 1e-6f), -c.maxBrake, c.maxBrake);
            float wantLong = c.driveImpulse + brake;
            // With a drive impulse of 80 and a limit of 60 the road takes 60; the last loop turns
            // the other 20 into wheelspin.
            float newLong = std::clamp(wantLong, -longLimit, longLimit);
            float use = longLimit > 0 ? std::fabs(newLong) / longLimit : 1.0f;
            // Grip spent on driving or braking is missing sideways: at half use about 94% of the
            // lateral limit is left, at full use about 71%.
            float latCap = latLimit * std::sqrt(std::max(0.0f, 1.0f - kLateralUnderSpin * use * use));
            float newLat = std::clamp(c.accLateral - vLat / std::max(denomLat, 1e-6f), -latCap, latCap);
            // The body already has the earlier passes' share, so only the change in the totals is
            // applied.
            btVector3 delta = c.forward * (newLong - c.accLongitudinal) + c.side * (newLat - c.accLateral);
            body.applyImpulse(delta, c.rel);
            if (c.ground) c.ground->applyImpulse(-delta, c.point - c.ground->getWorldTransform().getOrigin());
            c.accBrake = brake;
            c.accLongitudinal = newLong;
            c.accLateral = newLat;
            // Locked means the brake is stronger than the grip while the car still slides and no
            // motor torque is applied. The last pass decides.
            c.locked = c.maxBrake > longLimit && std::fabs(vLong) > 0.3f && c.driveImpulse == 0;
        }
    }

    for (Contact& c : contacts) {
        if (!c.grounded) continue;
        WheelCollider& w = *c.wheel;
        auto& s = w.state;
        float radius = std::max(0.01f, std::isfinite(w.radius) ? w.radius : 0.35f);
        float wheelInertia = std::max(0.05f, 0.5f * std::max(1.0f, w.wheelMass) * radius * radius);
        btVector3 v = body.getVelocityInLocalPoint(c.rel);
        float vLong = static_cast<float>(v.dot(c.forward));
        // Torque the road could not take spins the wheel up beyond rolling speed.
        float excess = (c.driveImpulse - c.accLongitudinal) / dt * radius;
        // Without this, a wheel whose drive was fully taken up, or which is only braking, would be
        // given spin it does not have.
        if (std::fabs(c.driveImpulse) <= std::fabs(c.accLongitudinal) + 1e-6f) excess = 0;
        s.spinExcess = std::clamp((s.spinExcess + excess / wheelInertia * dt) * std::exp(-kSpinRelax * dt), -kMaxSpin,
                                  kMaxSpin);
        // A locked wheel stands still while the car slides; otherwise it rolls with the road plus
        // whatever wheelspin is left.
        s.angularVelocity = c.locked ? 0.0f : vLong / radius + s.spinExcess;
        float surface = s.angularVelocity * radius;
        // The divisor is at least 1 m/s, so slip does not blow up near standstill. At 10 m/s with
        // a surface speed of 12 the slip is 0.2.
        s.hit.forwardSlip = (surface - c.initialLong) / std::max(std::fabs(c.initialLong), 1.0f);
        s.hit.sidewaysSlip = c.initialLat / std::max(std::fabs(c.initialLong), 1.0f);
    }
    for (size_t i = 0; i < count; ++i) {
        auto& s = wheels[i]->state;
        // Must come before the lines below: spinDegrees adds up over the steps, and one bad value
        // would stay in it for good.
        if (!std::isfinite(s.angularVelocity)) s.angularVelocity = 0;
        s.rpm = s.angularVelocity * 60.0f / (2 * kPi);
        s.spinDegrees = WrapDegrees(s.spinDegrees + s.angularVelocity * dt * kRadToDeg);
    }
}

}  // namespace kora::detail
