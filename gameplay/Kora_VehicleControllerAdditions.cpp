/*
 * Switches the car's controller in answer to named messages and, in a scene with a road pool,
 * holds the car on a road that runs along world +Z with its middle at X = 0. Each physics step
 * first bends the front wheels' angles and the body's motion, then releases the brakes of a slow
 * car. The reset is checked separately, once per frame, from the body's own velocity. Both paths
 * depend on the pool looked up in OnCreated and do nothing without it.
 */
#include "gameplay/Kora_VehicleControllerAdditions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gameplay/ComponentFields.h"
#include "gameplay/GameAudio.h"
#include "gameplay/GameProperties.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/LensFlares.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/storage/StoredSettings.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/OpponentDriver.h"
#include "platform/vehicle/VehicleController.h"

#if KORA_WITH_HIGHWAY
#include "highway/Kora_RoadPooling.h"
#endif

namespace kora {

KORA_REGISTER_COMPONENT_ORDER(Kora_VehicleControllerAdditions, Kora_VehicleControllerAdditions::kExecutionOrder);

namespace {
constexpr float kLowBatteryMinDistance = 1;   // m
constexpr float kLowBatteryMaxDistance = 10;  // m
}  // namespace

void Kora_VehicleControllerAdditions::Fields(FieldVisitor& f, Kora_VehicleControllerAdditions& c) {
#if KORA_WITH_HIGHWAY
    f("roadPooling", c.roadPooling);
#endif
    f("minimumSpeed", c.minimumSpeed);
    f("useHelpersForHighway", c.useHelpersForHighway);
}

// Each handler looks the controller up when its message arrives, so a car without one ignores the
// message. The low-battery sound and the steering mode don't need a controller and still take
// effect.
Kora_VehicleControllerAdditions::Kora_VehicleControllerAdditions() {
    ListenMessage("EnableController", [this] {
        if (auto* c = Controller()) {
            c->SetCanControl(true);
            c->SetIndicator(VehicleController::IndicatorMode::Off);
        }
    });
    ListenMessage("DisableController", [this] {
        if (auto* c = Controller()) {
            c->SetCanControl(false);
            c->SetIndicator(VehicleController::IndicatorMode::All);  // hazard lights
        }
    });
    ListenMessage("EnableLights", [this] {
        if (auto* c = Controller()) c->SetLowBeams(true);
    });
    ListenMessage("DisableEngine", [this] {
        GameAudio::PlayOneShot(Owner(), GameProperties().lowBattery, 1, kLowBatteryMinDistance,
                               kLowBatteryMaxDistance);
        if (auto* c = Controller()) {
            c->KillEngine();
            c->throttleInput = 0;
        }
    });
    ListenMessage("EnableEngine", [this] {
        if (auto* c = Controller()) c->StartEngine();
    });
    ListenMessage("EnableAccelerometer", [this] { SetSteeringMode(1); });
    ListenMessage("DisableAccelerometer", [this] { SetSteeringMode(0); });
}

VehicleController* Kora_VehicleControllerAdditions::Controller() const { return GetComponent<VehicleController>(); }

// The mode goes to every DrivingControls in the world, not just to this car's, so a message to one
// car changes them all.
void Kora_VehicleControllerAdditions::SetSteeringMode(int mode) {
    for (DrivingControls* controls : GetWorld().FindComponents<DrivingControls>()) controls->SetMode(mode);
}

void Kora_VehicleControllerAdditions::OnCreated() {
#if KORA_WITH_HIGHWAY
    roadPooling = GetWorld().FindComponent<Kora_RoadPooling>();
#endif
    // Stays false when no pool was found, which turns off the assist, the brake lock and the reset
    // together. A pool that appears later does not switch them on by itself.
    useHelpersForHighway = static_cast<bool>(roadPooling);
    // Last: a new car starts in the steering mode the steering buttons stored.
    SetSteeringMode(StoredSettings::Current().GetInt("ControllerType", 0) != 0 ? 1 : 0);
}

void Kora_VehicleControllerAdditions::OnStart() {
    if (!LensFlares::Enabled()) LensFlares::RemoveFromCarLights(Owner());
}

bool Kora_VehicleControllerAdditions::HighwayHelpersActive() const { return useHelpersForHighway && roadPooling; }

// The angle has no sign, so the side comes from the yaw, read as 0..360. Turned 15 degrees right
// gives 15 / -30 = -0.5, a correction to the left; yaw 345 gives 15 / 30 = 0.5, to the right. From
// 30 degrees on, the result stays at -1 or 1.
float Kora_VehicleControllerAdditions::HeadingCorrection(const Quaternion& rotation) {
    const float deviation = Quaternion::Angle(rotation, Quaternion::Identity());
    const float side = rotation.EulerAngles().y <= 180 ? -kAssistDegrees : kAssistDegrees;
    return std::clamp(deviation / side, -1.0f, 1.0f);
}

// On the road the driver's angle and the correction are summed, then held within the lock: m = 20,
// i = 0.5, h = -0.5 gives 10 - 15 = -5 degrees. Beyond the right edge the driver's 10 is first cut
// to 0, which leaves -15. There only the driver's share is clamped, so the correction acts in
// full.
bool Kora_VehicleControllerAdditions::AssistedSteerAngle(float x, float w, float m, float i, float h, float& angle) {
    if (-w < x && x < w) {
        angle = std::clamp(m * i + kAssistDegrees * h, -m, m);
    } else if (x > w) {
        angle = std::clamp(m * i, -m, 0.0f) + kAssistDegrees * h;  // no steering further right
    } else if (x < -w) {
        angle = std::clamp(m * i, 0.0f, m) + kAssistDegrees * h;   // no steering further left
    } else {
        return false;
    }
    return true;
}

float Kora_VehicleControllerAdditions::AssistedLateralVelocity(float vx, float x, float w, float i, float dt) {
    if (std::fabs(i) <= kSteerDeadZone) return (-w < x && x < w) ? Mathf::Lerp(vx, 0, dt * 0.5f) : vx;
    float target = i;
    if (x >= w)
        target = std::clamp(i, -1.0f, 0.0f);
    else if (x <= -w)
        target = std::clamp(i, 0.0f, 1.0f);
    return Mathf::Lerp(vx, kLaneChangeSpeed * target, dt / 10);
}

// The limits themselves still pass: exactly 5 km/h or exactly 10 m off does not reset. Z is left
// out because it is the direction of travel and grows without bound.
bool Kora_VehicleControllerAdditions::NeedsReset(float speedKmh, const Vector3& position) {
    return speedKmh < kResetBelowKmh || std::fabs(position.x) > kResetBeyondMetres ||
           std::fabs(position.y) > kResetBeyondMetres;
}

// Runs once per front wheel, so with both on the ground the body's velocity and spin are blended
// twice in a physics step. Changing the blend rates or the number of wheels passed in changes how
// strongly the car is pulled straight.
void Kora_VehicleControllerAdditions::SteeringAssist(WheelCollider& wheel, float dt) {
#if KORA_WITH_HIGHWAY
    VehicleController* controller = Controller();
    RigidBody* body = controller ? controller->Body() : GetComponent<RigidBody>();
    if (!controller || !body || !roadPooling) return;
    const Transform& car = GetTransform();
    const float w = roadPooling->roadWidth;
    const float x = car.Position().x;
    const float i = controller->steerInput;
    const float h = HeadingCorrection(car.Rotation());
    const float m = controller->SteerLimitAt(controller->speedKmh);
    float angle = 0;
    // When x equals w or -w exactly, the wheel keeps the angle it already had.
    if (AssistedSteerAngle(x, w, m, i, h, angle)) wheel.steerAngle = angle;
    // A wheel in the air still gets its angle, but the body's motion is left alone.
    if (!wheel.IsGrounded()) return;
    Vector3 v = body->Velocity();
    v.x = AssistedLateralVelocity(v.x, x, w, i, dt);
    body->SetVelocity(v);
    Vector3 spin = body->AngularVelocity();
    // At 100 km/h and dt = 0.02 the spin moves 2% of the way toward h; at 50 km/h, 1%.
    spin.y = Mathf::Lerp(spin.y, h, dt * controller->speedKmh / 100);  // back to straight, quicker when fast
    body->SetAngularVelocity(spin);
#else
    (void)wheel;
    (void)dt;
#endif
}

// Clearing the torque means braking alone can't bring the car down to the speed at which it is
// reset. It has to follow the controller's own torque writes, or they would undo it.
void Kora_VehicleControllerAdditions::BrakeLock() {
    VehicleController* controller = Controller();
    if (!controller || controller->speedKmh >= minimumSpeed) return;
    for (WheelCollider* wheel : controller->Wheels()) wheel->brakeTorque = 0;
}

void Kora_VehicleControllerAdditions::OnPhysicsStep() {
    if (!HighwayHelpersActive()) return;
    if (VehicleController* controller = Controller()) {
        const float dt = Time().deltaTime;
        // The designer's front wheels, else the controller's (its wheels in use start with the
        // front left and the front right one).
        std::vector<WheelCollider*> front = {controller->frontLeftWheel.Get(), controller->frontRightWheel.Get()};
        // The fallback needs both handles empty; with one set, only that wheel is assisted. The
        // min keeps resize from adding null entries for a car with fewer than two wheels.
        if (!front[0] && !front[1]) {
            front = controller->Wheels();
            front.resize(std::min<size_t>(front.size(), 2));
        }
        for (WheelCollider* wheel : front)
            if (wheel) SteeringAssist(*wheel, dt);
    }
    BrakeLock();
}

void Kora_VehicleControllerAdditions::RoadKeepingReset() {
    RigidBody* body = GetComponent<RigidBody>();
    if (!body || body->isKinematic) return;
    // Before the start a waiting car is below the speed limit and would be reset every frame. In a
    // scene without a gameplay handler the reset still works.
    if (Kora_GameplayHandler* game = Kora_GameplayHandler::Instance(); game && !game->gameStarted) return;
    Transform& car = GetTransform();
    const Vector3 p = car.Position();
    // The body's own speed, not the controller's figure of the last physics step: a frame without a
    // step would otherwise see the old speed and reset the car twice.
    if (!NeedsReset(body->Velocity().Magnitude() * 3.6f, p)) return;
    car.SetPositionAndRotation({0, kResetHeight, p.z + kResetAheadMetres}, Quaternion::Identity());
    body->SetAngularVelocity(Vector3::Zero());
    // The default 20 gives 10 m/s, or 36 km/h, well clear of the 5 km/h limit. A minimumSpeed
    // below about 2.8 would start the car under that limit and reset it again on the next frame.
    body->SetVelocity({0, 0, minimumSpeed * 0.5f});
    if (Kora_GameplayHandler* game = Kora_GameplayHandler::Instance(); game && game->gameStarted)
        game->GraceAfterRoadReset(Owner());
}

void Kora_VehicleControllerAdditions::OnFrame() {
    if (HighwayHelpersActive()) RoadKeepingReset();
}

void Kora_VehicleControllerAdditions::OnTriggerEnter(Collider& other) {
    // An arena opponent knocked out into a dead zone.
    if (!other.Owner().CompareTag("DeadZone") || !GetComponent<OpponentDriver>()) return;
    // The arena handler and its counter are reached by name, so renaming either breaks the count
    // without a compile error. The car is switched off whether or not the count succeeds.
    if (Component* arena = ComponentFields::Find(GetWorld(), "Kora_ArenaHandler")) {
        int died = 0;
        if (ComponentFields::GetInt(*arena, "diedAICars", died)) ComponentFields::SetInt(*arena, "diedAICars", died + 1);
    }
    Owner().SetActive(false);
}

}  // namespace kora
