#include "highway/Kora_TrafficCarController.h"

#include <cmath>

#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_Properties.h"
#include "highway/Kora_TrafficPooling.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Light.h"
#include "platform/storage/StoredSettings.h"
#include "platform/vehicle/VehicleLight.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_TrafficCarController);

namespace {

constexpr float kLinearDrag = 1;           // 1/s
constexpr float kAngularDrag = 4;          // 1/s
constexpr float kMaxAngularVelocity = 2.5f;  // rad/s
constexpr float kSpeedUpSeconds = 4;       // period of the SpeedUp timer
constexpr int kLaneChangeMinSeconds = 15;  // lane change timer: whole seconds from [15, 45)
constexpr int kLaneChangeMaxSeconds = 45;
constexpr float kHeadlightLevel = 0.5f;
constexpr float kBrakeLevel = 1;
constexpr float kTailLevel = 0.3f;         // brake lights at night without braking
constexpr float kLightRate = 10;           // fraction per second of the light fades
constexpr float kWheelDegreesPerMetre = 20;
// The sine of half the turn left between a car and its steering angle below which it faces it already:
// about 0.0001 degrees, a drift of 2 mm per kilometre.
constexpr float kFacingSinHalfTurn = 1e-6f;

// Whether `a` is `b` turned by less than kFacingSinHalfTurn. The vector part of the turn between them
// keeps its precision for tiny turns, where their dot product rounds to 1.
bool FacesAlready(Quaternion a, Quaternion b) {
    Quaternion turn = Quaternion::Inverse(a) * b;
    return turn.x * turn.x + turn.y * turn.y + turn.z * turn.z < kFacingSinHalfTurn * kFacingSinHalfTurn;
}

// Interpolates direction (by angle) and length separately, like a vector slerp. Zero-length ends fall
// back to a straight blend, which is what a rotation toward or from nothing means.
Vector3 SlerpVector(Vector3 from, Vector3 to, float t) {
    t = Mathf::Clamp01(t);
    float lenFrom = from.Magnitude();
    float lenTo = to.Magnitude();
    if (lenFrom < 1e-6f || lenTo < 1e-6f) return Vector3::Lerp(from, to, t);
    Vector3 a = from / lenFrom;
    Vector3 b = to / lenTo;
    float cosAngle = Mathf::Clamp(Vector3::Dot(a, b), -1.0f, 1.0f);
    float angle = std::acos(cosAngle);
    Vector3 dir;
    if (angle < 1e-4f) {
        dir = Vector3::Lerp(a, b, t).Normalized();
    } else if (kPi - angle < 1e-4f) {
        // Opposite directions: turn about any axis perpendicular to them.
        Vector3 axis = Vector3::Cross(a, std::fabs(a.y) < 0.99f ? Vector3::Up() : Vector3::Right()).Normalized();
        dir = Quaternion::AngleAxis(angle * t * kRadToDeg, axis) * a;
    } else {
        float s = std::sin(angle);
        dir = a * (std::sin((1 - t) * angle) / s) + b * (std::sin(t * angle) / s);
    }
    return dir * Mathf::LerpUnclamped(lenFrom, lenTo, t);
}

float FadeToward(float current, float target, float dt) { return Mathf::Lerp(current, target, kLightRate * dt); }

}  // namespace

void Kora_TrafficCarController::Fields(FieldVisitor& f, Kora_TrafficCarController& c) {
    f("rigid", c.rigid);
    f("immobilized", c.immobilized);
    f("bodyCollider", c.bodyCollider);
    f("triggerCollider", c.triggerCollider);
    f("changingLines", c.changingLines);
    f("currentLine", c.currentLine);
    f("maximumSpeed", c.maximumSpeed);
    f("_maximumSpeed", c._maximumSpeed);
    f("desiredSpeed", c.desiredSpeed);
    f("distance", c.distance);
    f("steeringAngle", c.steeringAngle);
    f("wheelModels", c.wheelModels);
    f("wheelRotation", c.wheelRotation);
    f("headLights", c.headLights);
    f("brakeLights", c.brakeLights);
    f("signalLights", c.signalLights);
    f("headlightsOn", c.headlightsOn);
    f("brakingOn", c.brakingOn);
    f("signalsOn", c.signalsOn);
    f("signalTimer", c.signalTimer);
    f("spawnProtection", c.spawnProtection);
    f("engineSound", c.engineSound);
}

Kora_TrafficCarController::Kora_TrafficCarController() {
    ListenMessage("OnReAligned", [this] { OnReAligned(); });
}

float Kora_TrafficCarController::DesiredSpeedFor(float top, float gapMetres) {
    return top * Mathf::Clamp01((gapMetres - kStopDistance) / kClearDistance);
}

void Kora_TrafficCarController::OnCreated() {
    World& world = GetWorld();
    SceneObject& car = Owner();

    rigid = GetComponent<RigidBody>();
    if (RigidBody* body = rigid.Get()) {
        body->drag = kLinearDrag;
        body->angularDrag = kAngularDrag;
        body->maxAngularVelocity = kMaxAngularVelocity;
    }

    ConfigureLights();
    distance = kClearDistance;

    if (!bodyCollider) bodyCollider = car.GetComponentInChildren<BoxCollider>(true);
    if (!triggerCollider) BuildTriggerVolume();

    if (Kora_GameplayHandler* handler = Kora_GameplayHandler::Instance())
        headlightsOn = handler->_dayType == Kora_GameplayHandler::DayType::night;

    CreateEngineSound();

    if (RigidBody* body = rigid.Get())
        body->constraints = RigidBody::FreezePositionY | RigidBody::FreezeRotationX | RigidBody::FreezeRotationZ;

    _maximumSpeed = maximumSpeed;

    // The whole car on the traffic layer, then the detection volume on its own layer so that the
    // volumes of two cars never brake each other.
    if (Kora_Properties* props = Kora_Properties::Instance()) {
        int trafficLayer = world.settings.LayerIndex(props->trafficCarsLayer);
        if (trafficLayer >= 0) car.ForEachInTree([&](SceneObject& o) { o.layer = trafficLayer; });
    }
    if (BoxCollider* trigger = triggerCollider.Get()) {
        trigger->isTrigger = true;
        int volumeLayer = world.settings.LayerIndex(kTriggerLayer);
        if (volumeLayer >= 0) trigger->Owner().layer = volumeLayer;
    }
    trafficCarLayer_ = world.settings.LayerIndex(kTrafficLayer);
}

void Kora_TrafficCarController::ConfigureLights() {
    bool flares = StoredSettings::Current().GetInt("LensFlares", 1) != 0;
    // Scene lights on a traffic car are cheap and light nothing: only their flares show.
    for (Light* light : Owner().GetComponentsInChildren<Light>(true)) {
        light->renderMode = Light::RenderMode::PerVertex;
        light->cullingMask = 0;
        if (!flares) light->flare = false;
    }
    for (VehicleLight* light : Owner().GetComponentsInChildren<VehicleLight>(true)) {
        light->followVehicle = false;  // driven here, not by a vehicle controller
        light->SetOn(true);            // brightness is the intensity, faded by Lights()
        if (!flares) light->flareEnabled = false;
    }
}

void Kora_TrafficCarController::BuildTriggerVolume() {
    BoxCollider* body = bodyCollider.Get();
    if (!body) return;  // nothing to measure the volume from
    Transform& bodyTransform = body->GetTransform();
    Bounds bodyBounds = body->WorldBounds();

    SceneObject* volume = GetWorld().CreateObject(kTriggerName);
    Transform& vt = volume->GetTransform();
    vt.SetPositionAndRotation(bodyBounds.center, bodyTransform.Rotation());
    volume->SetParent(&Owner(), true);
    // Keep the body's world scale under the car.
    Vector3 bodyScale = bodyTransform.LossyScale();
    Vector3 carScale = GetTransform().LossyScale();
    auto ratio = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
    vt.SetLocalScale({ratio(bodyScale.x, carScale.x), ratio(bodyScale.y, carScale.y),
                      ratio(bodyScale.z, carScale.z)});

    auto* box = volume->AddComponent<BoxCollider>();
    box->isTrigger = true;
    float length = body->size.z;
    box->size = {0.98f * body->size.x, body->size.y, 4 * length};
    box->center = {body->center.x, 0, body->center.z + 1.5f * length};
    triggerCollider = box;
}

void Kora_TrafficCarController::CreateEngineSound() {
    // A copy of a car that already made its engine sound brings that child along: reuse it, so a
    // car never plays two engines.
    SceneObject* holder = Owner().FindChild(kEngineSoundName);
    AudioSource* source = holder ? holder->GetComponent<AudioSource>() : nullptr;
    if (!source) {
        holder = GetWorld().CreateObject(kEngineSoundName, &Owner());
        source = holder->AddComponent<AudioSource>();
    }
    holder->GetTransform().SetLocalPosition(Vector3::Zero());
    holder->GetTransform().SetLocalRotation(Quaternion::Identity());
    source->bus = AudioBus::Traffic;
    source->spatialBlend = 1;
    source->minDistance = 2;
    source->maxDistance = 5;
    source->volume = 1;
    source->clip = engineSound;
    source->loop = true;
    source->Play();
    source->pitch = 1.5f;
    engineSoundSource = source;
}

void Kora_TrafficCarController::OnStart() {
    InvokeRepeating("SpeedUp", kSpeedUpSeconds, kSpeedUpSeconds, [this] { SpeedUp(); });
    Random& random = GetWorld().random;
    int firstDelay = random.Range(kLaneChangeMinSeconds, kLaneChangeMaxSeconds);
    int period = random.Range(kLaneChangeMinSeconds, kLaneChangeMaxSeconds);
    InvokeRepeating("ChangeLines", static_cast<float>(firstDelay), static_cast<float>(period),
                    [this] { ChangeLines(); });
}

void Kora_TrafficCarController::OnFrame() {
    spawnProtection += Time().deltaTime;
    Lights();
    Wheels();
}

void Kora_TrafficCarController::Lights() {
    float dt = Time().deltaTime;
    signalTimer += dt;
    for (auto& handle : signalLights) {
        VehicleLight* light = handle.Get();
        if (!light) continue;
        if (signalsOn == SignalsOn::Off) {
            light->intensity = 0;
            continue;
        }
        float x = light->GetTransform().LocalPosition().x;
        bool blinks = signalsOn == SignalsOn::All || (signalsOn == SignalsOn::Left && x < 0) ||
                      (signalsOn == SignalsOn::Right && x > 0);
        if (!blinks) continue;  // the other side keeps whatever it shows
        light->intensity = signalTimer < 0.5f ? 1.0f : 0.0f;
        if (signalTimer >= 1) signalTimer = 0;
    }
    for (auto& handle : headLights)
        if (VehicleLight* light = handle.Get())
            light->intensity = FadeToward(light->intensity, headlightsOn ? kHeadlightLevel : 0.0f, dt);
    float brakeTarget = brakingOn ? kBrakeLevel : (headlightsOn ? kTailLevel : 0.0f);
    for (auto& handle : brakeLights)
        if (VehicleLight* light = handle.Get()) light->intensity = FadeToward(light->intensity, brakeTarget, dt);
}

void Kora_TrafficCarController::Wheels() {
    float dt = Time().deltaTime;
    // The wheel models carry nothing but a mesh: when nothing draws (headless) their turn is left
    // out; the angle, a stored field, still counts.
    const bool shown = !GetWorld().drawsNothing;
    for (auto& handle : wheelModels) {
        wheelRotation += desiredSpeed * kWheelDegreesPerMetre * dt;
        if (!shown) continue;
        // A turn about X alone: Euler(wheelRotation, 0, 0) without the two identity turns around it.
        if (Transform* wheel = handle.Get())
            wheel->SetLocalRotation(Quaternion::AngleAxis(wheelRotation, Vector3::Right()));
    }
}

void Kora_TrafficCarController::OnPhysicsStep() {
    float dt = Time().deltaTime;
    if (immobilized)
        desiredSpeed = Mathf::Lerp(desiredSpeed, 0, dt);
    else
        desiredSpeed = DesiredSpeedFor(maximumSpeed, distance);
    brakingOn = distance < kClearDistance;

    // A car already facing its steering angle is left alone: writing its rotation moves the body by
    // hand (a teleport) on every step, for a turn too small to see.
    Transform& t = GetTransform();
    Quaternion facing = t.Rotation();
    if (!FacesAlready(facing, steeringAngle))
        t.SetRotation(Quaternion::Lerp(facing, steeringAngle, 3 * dt));
    if (RigidBody* body = rigid.Get()) {
        body->SetVelocity(SlerpVector(body->Velocity(), t.Forward() * desiredSpeed, 3 * dt));
        body->SetAngularVelocity(SlerpVector(body->AngularVelocity(), Vector3::Zero(), 10 * dt));
    }
    StepLaneChange();
}

void Kora_TrafficCarController::StepLaneChange() {
    if (changingLines == ChangingLines::Straight) {
        steeringAngle = Quaternion::Identity();
        return;
    }
    Kora_TrafficPooling* pool = Kora_TrafficPooling::Instance();
    int laneCount = pool ? static_cast<int>(pool->lines.size()) : 0;
    bool right = changingLines == ChangingLines::Right;
    int target = currentLine + (right ? 1 : -1);
    // No lane on that side (or none known at all): the change is dropped.
    Transform* lane = target >= 0 && target < laneCount ? pool->lines[static_cast<size_t>(target)].Get() : nullptr;
    if (!lane) {
        changingLines = ChangingLines::Straight;
        return;
    }
    float x = GetTransform().Position().x;
    float laneX = lane->Position().x;
    bool reached = right ? x >= laneX - kLaneReachedMargin : x <= laneX + kLaneReachedMargin;
    if (reached) {
        signalsOn = SignalsOn::Off;
        currentLine = target;
        changingLines = ChangingLines::Straight;
        return;
    }
    steeringAngle = Quaternion::Euler(0, right ? kLaneChangeYawDegrees : -kLaneChangeYawDegrees, 0);
    signalsOn = right ? SignalsOn::Right : SignalsOn::Left;
}

void Kora_TrafficCarController::SpeedUp() { distance = kClearDistance; }

void Kora_TrafficCarController::ChangeLines() {
    if (changingLines != ChangingLines::Straight) return;
    changingLines = GetWorld().random.Range(0, 2) == 0 ? ChangingLines::Left : ChangingLines::Right;
}

void Kora_TrafficCarController::OnTriggerStay(Collider& other) {
    if (trafficCarLayer_ < 0 || other.Owner().layer != trafficCarLayer_) return;
    distance = Vector3::Distance(GetTransform().Position(), other.GetTransform().Position());
}

void Kora_TrafficCarController::OnTriggerExit(Collider&) {
    // The gap keeps its last value until the next SpeedUp tick frees the road.
}

void Kora_TrafficCarController::OnCollisionEnter(const Collision&) {
    if (immobilized || spawnProtection < kSpawnProtectionSeconds) return;
    signalsOn = SignalsOn::All;
    immobilized = true;
}

void Kora_TrafficCarController::OnReAligned() {
    spawnProtection = 0;
    immobilized = false;
    if (RigidBody* body = rigid.Get()) {
        body->SetVelocity(Vector3::Zero());
        body->SetAngularVelocity(Vector3::Zero());
    }
    changingLines = ChangingLines::Straight;
    signalsOn = SignalsOn::Off;
    maximumSpeed = GetWorld().random.Range(_maximumSpeed, 1.5f * _maximumSpeed);
    distance = kClearDistance;
}

}  // namespace kora
