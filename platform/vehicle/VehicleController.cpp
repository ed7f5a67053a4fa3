/*
 * Turns driver inputs into motor torque, brake torque and steering angle on a car's wheel
 * colliders, with automatic gears, reverse, nitro and chassis forces. OnPhysicsStep does the
 * driving work in a fixed order: it measures speed, cleans the inputs, settles reverse and nitro,
 * lets UpdateEngine set gear and revs, then writes to every wheel and ends with
 * ApplyChassisHelpers. All of it works on slots_, the wheel list that RefreshWheels builds from
 * the assigned handles or from wheel positions. OnFrame reads the resulting state for the
 * indicator blink and the engine sound.
 */
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimeState.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"

namespace kora {

KORA_REGISTER_COMPONENT(VehicleController);

namespace {

// A NaN or infinite input (a broken axis, a bad script) counts as no input rather than poisoning the
// body through the torques.
float Sanitize(float v, float lo, float hi) { return std::isfinite(v) ? Mathf::Clamp(v, lo, hi) : 0.0f; }

constexpr float kReverseEngageKmh = 1.5f;  // below this the brake may engage reverse and vice versa

}  // namespace

void VehicleController::Fields(FieldVisitor& f, VehicleController& c) {
    f("frontLeftWheel", c.frontLeftWheel);
    f("frontRightWheel", c.frontRightWheel);
    f("rearLeftWheel", c.rearLeftWheel);
    f("rearRightWheel", c.rearRightWheel);
    f("extraRearWheels", c.extraRearWheels);
    f("driveType", c.driveType);
    f("canControl", c.canControl);
    f("engineRunning", c.engineRunning);
    f("engineStartSeconds", c.engineStartSeconds);
    f("maxSteerAngle", c.maxSteerAngle);
    f("highSpeedSteerAngle", c.highSpeedSteerAngle);
    f("highSpeedSteerAngleAtSpeed", c.highSpeedSteerAngleAtSpeed);
    f("steerDegreesPerSecond", c.steerDegreesPerSecond);
    f("maxEngineTorque", c.maxEngineTorque);
    f("minEngineRpm", c.minEngineRpm);
    f("maxEngineRpm", c.maxEngineRpm);
    f("gearCount", c.gearCount);
    f("gearRatios", c.gearRatios);
    f("reverseGearRatio", c.reverseGearRatio);
    f("shiftUpRpm", c.shiftUpRpm);
    f("shiftDownRpm", c.shiftDownRpm);
    f("gearShiftSeconds", c.gearShiftSeconds);
    f("maxSpeed", c.maxSpeed);
    f("maxReverseSpeed", c.maxReverseSpeed);
    f("reverseEngageSeconds", c.reverseEngageSeconds);
    f("brakeTorque", c.brakeTorque);
    f("handbrakeTorque", c.handbrakeTorque);
    f("nitro", c.nitro);
    f("nitroTorqueMultiplier", c.nitroTorqueMultiplier);
    f("nitroExtraSpeed", c.nitroExtraSpeed);
    f("nitroDrainPerSecond", c.nitroDrainPerSecond);
    f("nitroRefillPerSecond", c.nitroRefillPerSecond);
    f("downforce", c.downforce);
    f("antiRoll", c.antiRoll);
    f("indicatorMode", c.indicatorMode);
    f("lowBeamHeadlightsOn", c.lowBeamHeadlightsOn);
    f("indicatorBlinkSeconds", c.indicatorBlinkSeconds);
    f("minEnginePitch", c.minEnginePitch);
    f("maxEnginePitch", c.maxEnginePitch);
}

// ---------------- operations ----------------

void VehicleController::StartEngine() {
    // A repeated call while the starter cranks must not restart the countdown, which UpdateEngine
    // runs down in the physics step.
    if (engineRunning || engineStarting_) return;
    engineStarting_ = true;
    startTimer_ = std::max(0.0f, engineStartSeconds);
}

// Cancels a start in progress too. The revs are left alone here and run down to zero in
// UpdateEngine.
void VehicleController::KillEngine() {
    engineRunning = false;
    engineStarting_ = false;
    startTimer_ = 0;
    throttleInput = 0;
}

void VehicleController::SetIndicator(IndicatorMode mode) {
    if (mode != indicatorMode) blinkTimer_ = 0;  // a new signal starts lit
    indicatorMode = mode;
    blinkPhaseOn_ = mode != IndicatorMode::Off;
}

float VehicleController::SteerLimitAt(float kmh) const {
    // A speed setting of zero or less selects the high-speed angle outright and avoids a division
    // by zero. At half the set speed the limit lies midway between the two angles.
    float t = highSpeedSteerAngleAtSpeed > 0 ? std::fabs(kmh) / highSpeedSteerAngleAtSpeed : 1.0f;
    return Mathf::Lerp(maxSteerAngle, highSpeedSteerAngle, t);
}

RigidBody* VehicleController::Body() const { return GetComponent<RigidBody>(); }

// Keeps slot order, fronts before rears, which SkidMarks relies on when it takes entries 2 and 3.
// Dead handles are skipped, so the entries behind them move up.
std::vector<WheelCollider*> VehicleController::Wheels() const {
    std::vector<WheelCollider*> out;
    for (const auto& s : slots_)
        if (WheelCollider* w = s.wheel.Get()) out.push_back(w);
    return out;
}

bool VehicleController::AnyWheelGrounded() const {
    for (const auto& s : slots_)
        if (WheelCollider* w = s.wheel.Get(); w && w->IsGrounded()) return true;
    return false;
}

namespace {
// Goes through world space, so a wheel nested at any depth still gets a position in the car's own
// frame, where z tells front from rear and the sign of x tells the side.
Vector3 WheelLocalCenter(const Transform& root, const WheelCollider& w) {
    return root.InverseTransformPoint(w.GetTransform().TransformPoint(w.center));
}
}  // namespace

// Distance between the mean front and mean rear wheel position. Extra rear wheels move the mean:
// fronts at z 1.4 with rear pairs at -1.2 and -2.2 give 1.4 + 1.7 = 3.1 m. Returns 0 when either
// end has no wheel.
float VehicleController::WheelbaseMetres() const {
    float frontZ = 0, rearZ = 0;
    int fronts = 0, rears = 0;
    for (const auto& s : slots_) {
        WheelCollider* w = s.wheel.Get();
        if (!w) continue;
        float z = WheelLocalCenter(GetTransform(), *w).z;
        if (s.front) {
            frontZ += z;
            ++fronts;
        } else {
            rearZ += z;
            ++rears;
        }
    }
    if (fronts == 0 || rears == 0) return 0;
    return frontZ / static_cast<float>(fronts) - rearZ / static_cast<float>(rears);
}

void VehicleController::RefreshWheels() {
    slots_.clear();
    // One assigned main wheel is enough to turn off the search by position; the unassigned ones
    // then simply get no slot.
    if (frontLeftWheel || frontRightWheel || rearLeftWheel || rearRightWheel) {
        auto add = [&](const Handle<WheelCollider>& h, bool front, bool left) {
            if (h) slots_.push_back({h, front, left});
        };
        add(frontLeftWheel, true, true);
        add(frontRightWheel, true, false);
        add(rearLeftWheel, false, true);
        add(rearRightWheel, false, false);
        // Extra wheels carry no side of their own, so it is taken from where they sit.
        for (const auto& h : extraRearWheels)
            if (h) slots_.push_back({h, false, WheelLocalCenter(GetTransform(), *h).x < 0});
        return;
    }
    FindWheelsByPosition();
}

// Appends to slots_, which RefreshWheels has just cleared. With one or two wheels in total, all of
// them count as front wheels and no rear slot exists.
void VehicleController::FindWheelsByPosition() {
    struct Found {
        WheelCollider* wheel;
        Vector3 local;
    };
    std::vector<Found> found;
    for (WheelCollider* w : Owner().GetComponentsInChildren<WheelCollider>())
        found.push_back({w, WheelLocalCenter(GetTransform(), *w)});
    if (found.empty()) return;
    // The two wheels furthest ahead steer; the rest are rear wheels.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.local.z > b.local.z; });
    size_t fronts = std::min<size_t>(2, found.size());
    auto byLeft = [](const Found& a, const Found& b) { return a.local.x < b.local.x; };
    // Sorts just the front pair left to right. The wheels behind keep their front-to-back order,
    // so their side must be read from the left flag and not from their index.
    std::stable_sort(found.begin(), found.begin() + static_cast<long>(fronts), byLeft);
    for (size_t i = 0; i < found.size(); ++i)
        slots_.push_back({Handle<WheelCollider>(found[i].wheel), i < fronts, found[i].local.x < 0});
}

void VehicleController::OnCreated() { RefreshWheels(); }

void VehicleController::OnStart() {
    // Catches wheels that were added to the object after this component was created.
    if (Wheels().empty()) RefreshWheels();
}

// ---------------- engine ----------------

float VehicleController::GearRatio(int gear) const {
    // The usable gears are limited by both settings: a gearCount of 6 with 5 ratios gives 5 gears.
    // Gear -1, used for reverse, clamps to the first ratio, and the floor of 0.05 lets callers
    // divide by the result.
    int n = std::min(gearCount, static_cast<int>(gearRatios.size()));
    if (n <= 0) return 1.0f;
    float r = gearRatios[static_cast<size_t>(Mathf::Clamp(gear, 0, n - 1))];
    return std::isfinite(r) ? std::max(r, 0.05f) : 1.0f;
}

// Chosen so the engine reaches its redline at maxSpeed in the top gear: a designer sets the top speed
// and the gear spread, not the axle ratio.
float VehicleController::FinalDriveRatio() const {
    float radius = 0;
    int count = 0;
    for (const auto& s : slots_)
        if (WheelCollider* w = s.wheel.Get()) {
            radius += w->radius;
            ++count;
        }
    radius = count ? radius / static_cast<float>(count) : 0.35f;
    radius = std::max(radius, 0.01f);
    float top = std::max(maxSpeed, 1.0f) / 3.6f;
    // Example: 180 km/h is 50 m/s, which on a 0.35 m wheel is about 1364 rpm. With a redline of
    // 7000 and a top gear of 0.8 the result is 7000 / (1364 * 0.8), about 6.4.
    float wheelRpmAtTop = top / (2 * kPi * radius) * 60.0f;
    return std::max(maxEngineRpm, 1.0f) / (wheelRpmAtTop * GearRatio(gearCount - 1));
}

// Fraction of the peak torque over the rev range: a broad plateau that falls off toward the redline.
float VehicleController::TorqueCurve(float rpm) const {
    // The two pieces meet at full torque at 55% of the rev range, so there is no jump; the ends
    // are 80% at idle and 75% at the redline.
    float n = Mathf::InverseLerp(minEngineRpm, maxEngineRpm, rpm);
    if (n < 0.55f) return Mathf::Lerp(0.8f, 1.0f, n / 0.55f);
    return Mathf::Lerp(1.0f, 0.75f, (n - 0.55f) / 0.45f);
}

// Depends on reversing_ and nitroActive, so OnPhysicsStep calls it after both are settled for the
// step.
float VehicleController::TopSpeedNow() const {
    if (reversing_) return std::max(maxReverseSpeed, 0.0f);
    return std::max(maxSpeed + (nitroActive ? nitroExtraSpeed : 0.0f), 0.0f);
}

// Advances the starter, gears and revs by one step. The throttle passed in is the effective drive,
// which in reverse comes from the brake input. While the engine is cranking or off it returns
// early, so no gear changes happen.
void VehicleController::UpdateEngine(float dt, float throttle) {
    if (engineStarting_) {
        startTimer_ -= dt;
        // The starter cranks the engine up toward idle.
        engineRpm = Mathf::MoveTowards(engineRpm, minEngineRpm, minEngineRpm * 2 * dt);
        if (startTimer_ <= 0) {
            engineStarting_ = false;
            engineRunning = true;
        }
        return;
    }
    if (!engineRunning) {
        engineRpm = Mathf::MoveTowards(engineRpm, 0, 4000 * dt);
        return;
    }
    float speedMs = std::fabs(forwardSpeedKmh_) / 3.6f;
    float radius = 0.35f;
    if (!slots_.empty())
        if (WheelCollider* w = slots_.front().wheel.Get()) radius = std::max(w->radius, 0.01f);
    float ratio = (reversing_ ? std::max(reverseGearRatio, 0.05f) : GearRatio(currentGear)) * FinalDriveRatio();
    float roadRpm = speedMs / (2 * kPi * radius) * 60.0f * ratio;

    // Automatic gears decide on the road speed, so a revving engine at a standstill never shifts.
    int n = std::min(gearCount, static_cast<int>(gearRatios.size()));
    // Runs down after each shift and blocks the next one until it expires.
    if (shiftTimer_ > 0) shiftTimer_ -= dt;
    if (!reversing_ && shiftTimer_ <= 0 && n > 0) {
        // Shifting down multiplies the revs by the lower ratio over the current one, so it waits
        // until the result stays 8% below the upshift point; otherwise the gears would hunt.
        // Example: 2500 rpm going from ratio 1.0 to 1.5 becomes 3750, which passes with an upshift
        // at 6000 (limit 5520).
        if (roadRpm > shiftUpRpm && currentGear < n - 1) {
            ++currentGear;
            shiftTimer_ = gearShiftSeconds;
        } else if (roadRpm < shiftDownRpm && currentGear > 0 &&
                   roadRpm * GearRatio(currentGear - 1) / GearRatio(currentGear) < shiftUpRpm * 0.92f) {
            --currentGear;
            shiftTimer_ = gearShiftSeconds * 0.5f;
        }
    }
    // Shown revs: the road speed, lifted by the throttle where the tyres slip or the clutch slips at
    // pull-away, and free revving in the air.
    float target = std::max(minEngineRpm, roadRpm);
    // With idle at 1000 and redline at 7000, full throttle on the ground shows at least 1000 +
    // 0.45 * 6000 = 3700 rpm even at a standstill; in the air it aims for 7000.
    float freeRev = Mathf::Lerp(minEngineRpm, maxEngineRpm, throttle);
    if (!AnyWheelGrounded()) target = freeRev;
    else target = std::max(target, Mathf::Lerp(minEngineRpm, freeRev, 0.45f));
    target = std::min(target, maxEngineRpm);
    engineRpm = Mathf::MoveTowards(engineRpm, target, 15000 * dt);
}

// ---------------- physics step ----------------

void VehicleController::OnPhysicsStep() {
    const float dt = Time().deltaTime;
    // A dead first handle stands for a changed set of wheels and triggers a new lookup. Other dead
    // handles are skipped one by one in the loops below.
    if (slots_.empty() || !slots_.front().wheel) RefreshWheels();
    if (slots_.empty()) {
        if (!warnedNoWheels_) Logf("VehicleController on \"%s\": no WheelCollider found; the car cannot drive",
                                   Owner().name.c_str());
        warnedNoWheels_ = true;
        return;
    }
    RigidBody* body = Body();
    Vector3 velocity = body ? body->Velocity() : Vector3{};
    if (!velocity.IsFinite()) velocity = {};
    speedKmh = velocity.Magnitude() * 3.6f;
    forwardSpeedKmh_ = Vector3::Dot(velocity, GetTransform().Forward()) * 3.6f;

    // Effective inputs.
    float throttle = Sanitize(throttleInput, 0, 1);
    float brake = Sanitize(brakeInput, 0, 1);
    float handbrake = Sanitize(handbrakeInput, 0, 1);
    float steer = Sanitize(steerInput, -1, 1);
    bool wantNitro = useNitro;
    // A car without control is parked: the pedals and steering are ignored and the handbrake is
    // fully on.
    if (!canControl) {
        throttle = brake = steer = 0;
        handbrake = 1;
        wantNitro = false;
    }

    // Reverse engages once the car has stood still on the brake for a moment, so braking to a stop
    // does not roll straight on backwards.
    bool holdingStill = brake > 0.1f && throttle < 0.1f && forwardSpeedKmh_ < kReverseEngageKmh && canControl;
    // The timer restarts whenever the hold is broken. The speed is signed, so a car already
    // rolling backwards also counts as holding still.
    reverseHoldTimer_ = holdingStill && !reversing_ ? reverseHoldTimer_ + dt : 0;
    if (!reversing_ && holdingStill && reverseHoldTimer_ >= reverseEngageSeconds) {
        reversing_ = true;
        currentGear = -1;
    } else if (reversing_ && (throttle > 0.1f || !canControl) && forwardSpeedKmh_ > -kReverseEngageKmh) {
        // Forward gear returns once the backward speed is under 1.5 km/h; until then the throttle
        // acts as the brake.
        reversing_ = false;
        currentGear = 0;
    }
    // The pedals swap roles in reverse: the brake input drives and the throttle slows the car.
    float drive = reversing_ ? brake : throttle;
    float braking = reversing_ ? throttle : brake;
    if (!engineRunning || engineStarting_) drive = 0;
    if (!reversing_ && currentGear < 0) currentGear = 0;

    // Nitro.
    nitro = std::isfinite(nitro) ? Mathf::Clamp(nitro, 0.0f, 100.0f) : 0;
    // Tests drive after the engine check has zeroed it, so a dead engine burns no nitro.
    nitroActive = wantNitro && !reversing_ && drive > 0.1f && nitro > 0;
    // Refills only while the button is released, so an empty tank held down stays empty instead of
    // flickering between a trickle of refill and boost.
    if (nitroActive)
        nitro = std::max(0.0f, nitro - nitroDrainPerSecond * dt);
    else if (!wantNitro)
        nitro = std::min(100.0f, nitro + nitroRefillPerSecond * dt);

    // Has to run before the torque is worked out, which reads the revs, the gear and the shift
    // timer this call updates.
    UpdateEngine(dt, drive);
    throttleApplied_ = drive;
    braking_ = braking > 0.1f;

    // Motor torque, shared by the driven wheels, fading out toward the top speed.
    float top = TopSpeedNow();
    // Full torque lasts until 4% below the top speed, or 1 km/h if that is more. For a top speed
    // of 180 the fade begins at 172.8, halves the torque at 176.4 and reaches zero at 180.
    float fade = top > 0 ? Mathf::Clamp01((top - std::fabs(forwardSpeedKmh_)) / std::max(top * 0.04f, 1.0f)) : 0;
    float ratio = (reversing_ ? std::max(reverseGearRatio, 0.05f) : GearRatio(currentGear)) * FinalDriveRatio();
    float engineTorque = std::max(maxEngineTorque, 0.0f) * TorqueCurve(engineRpm) * (nitroActive ? nitroTorqueMultiplier : 1.0f);
    // A forward shift cuts the torque until its timer ends; reverse ignores a timer left over from
    // an earlier shift.
    float wheelTorque = IsShifting() && !reversing_ ? 0.0f : engineTorque * ratio * drive * fade;
    if (reversing_) wheelTorque = -wheelTorque;

    // Counted ahead of the write loop because each driven wheel gets an equal share of the total
    // torque. Both loops must use the same test for a driven wheel.
    int driven = 0;
    for (const auto& s : slots_)
        if (s.wheel && (driveType == DriveType::AllWheels || (driveType == DriveType::FrontWheels) == s.front)) ++driven;

    float limit = SteerLimitAt(speedKmh);
    // The angle moves at a limited rate, so neither a sudden input nor a change in the speed-based
    // limit snaps the wheels round.
    steerAngle_ = Mathf::MoveTowards(steerAngle_, steer * limit, std::max(steerDegreesPerSecond, 1.0f) * dt);

    for (const auto& s : slots_) {
        WheelCollider* w = s.wheel.Get();
        if (!w) continue;
        bool isDriven = driveType == DriveType::AllWheels || (driveType == DriveType::FrontWheels) == s.front;
        w->motorTorque = isDriven && driven > 0 ? wheelTorque / static_cast<float>(driven) : 0.0f;
        float b = std::max(brakeTorque, 0.0f) * braking;
        if (!canControl) b = std::max(brakeTorque, 0.0f);  // parked: every wheel holds
        // The handbrake acts on the rear wheels alone, and the stronger of the two brakes wins
        // instead of their sum.
        if (!s.front) b = std::max(b, std::max(handbrakeTorque, 0.0f) * handbrake);
        w->brakeTorque = b;
        if (s.front) w->steerAngle = steerAngle_;
    }

    // The speed passed on comes from the velocity already checked for non-finite values. Kinematic
    // bodies do not respond to forces, so they are left out.
    if (body && !body->isKinematic) ApplyChassisHelpers(*body, velocity.Magnitude(), dt);
}

void VehicleController::ApplyChassisHelpers(RigidBody& body, float speedMs, float dt) {
    if (!AnyWheelGrounded()) return;
    Vector3 up = GetTransform().Up();
    // Parked: locked tyres still creep a few cm/s down a slope in the wheel model, so the parking
    // brake also holds the body in place along the ground, within what one g of grip could do.
    if (!canControl && speedMs < 0.5f && dt > 0) {
        float mass = std::max(body.mass, 0.001f);
        Vector3 slide = Vector3::ProjectOnPlane(body.Velocity(), up);
        // The first term stops the slide within one step, the second cancels gravity's pull along
        // the car's floor plane. For 1200 kg creeping at 0.05 m/s with a 0.02 s step, the first is
        // 3000 N, against a limit of 11772 N.
        Vector3 hold = slide * (-mass / dt) - Vector3::ProjectOnPlane(Physics::Gravity(), up) * mass;
        float limit = mass * 9.81f;
        if (hold.Magnitude() > limit) hold = hold.Normalized() * limit;
        if (hold.IsFinite()) body.AddForce(hold);
    }
    // Grows with the square of speed, so twice the speed presses four times as hard, along the
    // car's own down direction.
    if (downforce > 0) body.AddForce(up * (-downforce * speedMs * speedMs));
    if (antiRoll <= 0) return;
    // Pair the wheels of each axle (front pair, first rear pair) and push against the body's roll.
    auto axle = [&](bool front) {
        WheelCollider* left = nullptr;
        WheelCollider* right = nullptr;
        for (const auto& s : slots_) {
            if (s.front != front || !s.wheel) continue;
            if (s.left && !left) left = s.wheel.Get();
            if (!s.left && !right) right = s.wheel.Get();
        }
        if (!left || !right) return;
        // The more compressed side is pushed up and the other pulled down: compressions of 0.6 and
        // 0.4 with antiRoll at 5000 give 1000 N each way. A wheel in the air gets no force.
        float force = (left->Compression() - right->Compression()) * antiRoll;
        if (!std::isfinite(force) || force == 0) return;
        if (left->IsGrounded()) body.AddForceAtPosition(up * force, left->GetTransform().Position());
        if (right->IsGrounded()) body.AddForceAtPosition(up * -force, right->GetTransform().Position());
    };
    axle(true);
    axle(false);
}

// ---------------- frame: lights' blink and the engine sound ----------------

void VehicleController::OnFrame() {
    const float dt = Time().deltaTime;
    if (indicatorMode == IndicatorMode::Off) {
        blinkTimer_ = 0;
        blinkPhaseOn_ = false;
    } else {
        // One period lit, then one dark: at 0.5 s the lamp is on for the first half of every
        // second. The floor keeps fmod from dividing by zero.
        float period = std::max(indicatorBlinkSeconds, 0.01f);
        blinkTimer_ = std::fmod(blinkTimer_ + dt, 2 * period);
        blinkPhaseOn_ = blinkTimer_ < period;
    }
    if (engineSoundHook) {
        float revs = Mathf::InverseLerp(0, std::max(maxEngineRpm, 1.0f), engineRpm);
        float pitch = Mathf::Lerp(minEnginePitch, maxEnginePitch, revs);
        // Volume follows the applied drive, so in reverse it rises with the brake input. It idles
        // at 0.4, cranks at 0.5 and is silent with the engine off.
        float volume = engineRunning ? Mathf::Lerp(0.4f, 1.0f, throttleApplied_) : (engineStarting_ ? 0.5f : 0.0f);
        engineSoundHook(pitch, volume);
    }
}

}  // namespace kora
