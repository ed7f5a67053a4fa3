#include "cameras/Kora_VehicleCamera.h"

#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/VehicleCameraConfig.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_VehicleCamera);

namespace {
constexpr float kKmhPerMetrePerSecond = 3.6f;
constexpr float kTiltPerSideSpeed = 2;  // degrees of lean target per m/s of sideways speed
constexpr float kFollowRate = 5;        // 1/s, tilt and field of view
constexpr float kShakeHzX = 23, kShakeHzY = 31;  // two unrelated rates read as a rattle, not a sway

RigidBody* BodyOf(Transform* car) { return car ? car->Owner().GetComponent<RigidBody>() : nullptr; }

// The player hears from the car the rig follows, facing the camera's way: from the camera itself,
// metres behind, the car's own sounds (pickups, near misses, the battery warning) would be lost.
void HearFrom(SceneObject& rig, Transform* car) {
    if (auto* listener = rig.GetComponentInChildren<AudioListener>(true)) listener->hearFrom = car;
}
}  // namespace

void Kora_VehicleCamera::Fields(FieldVisitor& f, Kora_VehicleCamera& c) {
    f("cam", c.cam);
    f("playerCar", c.playerCar);
    f("playerRigid", c.playerRigid);
    f("distance", c.distance);
    f("height", c.height);
    f("heightOffset", c.heightOffset);
    f("heightDamping", c.heightDamping);
    f("rotationDamping", c.rotationDamping);
    f("minimumFOV", c.minimumFOV);
    f("maximumFOV", c.maximumFOV);
    f("maximumTilt", c.maximumTilt);
    f("tiltAngle", c.tiltAngle);
    f("reverseCam", c.reverseCam);
    f("highwayCam", c.highwayCam);
    f("nitroFOV", c.nitroFOV);
    f("portraitAim", c.portraitAim);
    f("reducedMotion", c.reducedMotion);
}

void Kora_VehicleCamera::OnCreated() {
    cam = Owner().GetComponentInChildren<Camera>(true);
    if (Camera* c = cam.Get()) camRestPosition_ = c->GetTransform().LocalPosition();
}

void Kora_VehicleCamera::OnStart() {
    if (playerCar) playerRigid = BodyOf(playerCar.Get());
}

void Kora_VehicleCamera::SetPlayerCar(SceneObject* player) {
    playerCar = player ? &player->GetTransform() : nullptr;
    GetPlayerCar();
}

Transform* Kora_VehicleCamera::_playerCar() const { return playerCar.Get(); }

void Kora_VehicleCamera::_playerCar(Transform* car) {
    playerCar = car;
    GetPlayerCar();
}

void Kora_VehicleCamera::GetPlayerCar() {
    Transform* car = playerCar.Get();
    HearFrom(Owner(), car);
    if (!car) return;
    playerRigid = BodyOf(car);
    Transform& rig = GetTransform();
    rig.SetPosition(car->Position());
    if (!highwayCam) rig.SetRotation(car->Rotation() * Quaternion::Euler(kAttachPitchDegrees, 0, 0));
    if (const auto* config = car->Owner().GetComponentInChildren<VehicleCameraConfig>(true)) {
        distance = config->distance;
        height = config->height;
    }
    // Whoever attached may still change distance and height in this frame (the highway does), so
    // the follow pose is taken in the after-frame pass, which runs before the frame is drawn.
    snapPending_ = true;
    capsizedSeconds_ = 0;
    if (righting_) {  // a new car while the last one was being carried: put that one down
        StopRoutine("RightCar");
        EndRighting();
    }
}

float Kora_VehicleCamera::TargetFieldOfView(float speedKmh) const {
    return Mathf::Lerp(minimumFOV, maximumFOV, speedKmh / kFullFovKmh);
}

float Kora_VehicleCamera::PortraitPitch() const {
    const Camera* camera = cam.Get();
    if (!camera) return 0;
    float widened = camera->EffectiveFieldOfView() - camera->fieldOfView;
    return widened > 0 ? Mathf::Clamp01(portraitAim) * widened * 0.5f : 0.0f;
}

void Kora_VehicleCamera::AimForScreen() {
    Camera* camera = cam.Get();
    // A camera on the rig itself is aimed by the follow; only a child camera has an aim of its own.
    if (!camera || &camera->Owner() == &Owner()) return;
    Transform& t = camera->GetTransform();
    if (!camAimKnown_) {
        camAim_ = t.LocalRotation();
        camAimKnown_ = true;
    }
    t.SetLocalRotation(Quaternion::Euler(PortraitPitch(), 0, 0) * camAim_);
}

void Kora_VehicleCamera::OnFrame() {
    AimForScreen();
    Transform* car = playerCar.Get();
    if (!car) return;
    RigidBody* body = BodyOf(car);
    if (playerRigid.Get() != body) {
        playerRigid = body;
        HearFrom(Owner(), car);  // a car written straight into playerCar (no snap)
    }
    if (!body) return;

    float dt = Time().deltaTime;
    Vector3 velocity = body->Velocity();
    Vector3 local = car->InverseTransformDirection(velocity);
    float leanTarget = Mathf::Clamp(local.x * kTiltPerSideSpeed, -maximumTilt, maximumTilt);
    tiltAngle = Mathf::Lerp(tiltAngle, leanTarget, dt * kFollowRate);

    if (Camera* camera = cam.Get()) {
        float target = TargetFieldOfView(velocity.Magnitude() * kKmhPerMetrePerSecond);
        const auto* controller = car->Owner().GetComponent<VehicleController>();
        if (controller && controller->nitroActive) target += nitroFOV;
        camera->fieldOfView = snapPending_ ? target : Mathf::Lerp(camera->fieldOfView, target, dt * kFollowRate);
    }
    WatchCapsize(*body, dt);
}

void Kora_VehicleCamera::WatchCapsize(RigidBody& body, float dt) {
    if (righting_ || body.isKinematic) return;
    const Transform& car = body.GetTransform();
    // A car nobody drives (the play is over) is left as it lies.
    const auto* controller = car.Owner().GetComponent<VehicleController>();
    const bool driven = !controller || controller->canControl;
    const bool capsized = driven && Vector3::Dot(car.Up(), Vector3::Up()) < kCapsizedUpDot &&
                          body.Velocity().Magnitude() < kCapsizedMaxSpeed;
    capsizedSeconds_ = capsized ? capsizedSeconds_ + dt : 0;
    if (capsizedSeconds_ < kCapsizedSeconds) return;
    capsizedSeconds_ = 0;
    StartRoutine("RightCar", RightCar());
}

Routine Kora_VehicleCamera::RightCar() {
    Handle<Transform> car = playerCar;
    rightingBody_ = BodyOf(car.Get());
    if (!car || !rightingBody_) co_return;
    righting_ = true;
    const Vector3 fromPosition = car->Position();
    const Quaternion fromRotation = car->Rotation();
    Vector3 toPosition;
    Quaternion toRotation;
    ResetPose(fromPosition, toPosition, toRotation);
    // Kinematic while it is carried, so gravity and contacts do not fight the animation.
    rightingBody_->SetKinematic(true);
    Vector3 placed = fromPosition;
    for (float t = 0; t < kRightingSeconds;) {
        co_await WaitFrame();
        if (!car) break;
        // Someone else moved the car meanwhile (a reset to the spawn point): theirs is the last word.
        if ((car->Position() - placed).SqrMagnitude() > 1e-4f) break;
        t += Time().deltaTime;
        const float x = Mathf::Clamp(t / kRightingSeconds, 0.0f, 1.0f);
        const float s = x * x * (3 - 2 * x);  // eased in and out
        placed = Vector3::Lerp(fromPosition, toPosition, s);
        car->SetPositionAndRotation(placed, Quaternion::Slerp(fromRotation, toRotation, s));
    }
    EndRighting();
}

void Kora_VehicleCamera::EndRighting() {
    if (RigidBody* body = rightingBody_.Get()) {
        body->SetKinematic(false);
        body->SetVelocity(Vector3::Zero());
        body->SetAngularVelocity(Vector3::Zero());
    }
    rightingBody_ = nullptr;
    righting_ = false;
}

void Kora_VehicleCamera::OnAfterFrame() {
    Transform* car = playerCar.Get();
    RigidBody* body = playerRigid.Get();
    if (!car || !body) return;

    float dt = Time().deltaTime;
    Transform& rig = GetTransform();
    float forwardSpeed = car->InverseTransformDirection(body->Velocity()).z;

    float wantedYaw = car->EulerAngles().y;
    float wantedHeight = car->Position().y + height;
    if (forwardSpeed * kKmhPerMetrePerSecond < -kReverseKmh && reverseCam) wantedYaw += 180;

    float yaw = Mathf::LerpAngle(rig.EulerAngles().y, wantedYaw, rotationDamping * dt);
    float y = Mathf::Lerp(rig.Position().y, wantedHeight, heightDamping * dt);
    if (snapPending_) {
        yaw = wantedYaw;
        y = wantedHeight;
        snapPending_ = false;
    }
    ApplyShake();

    Vector3 behind = car->Position() - (Quaternion::Euler(0, yaw, 0) * Vector3::Forward()) * distance;
    if (highwayCam) {
        // The highway rig rides the centre line and keeps the rotation the scene gave it.
        rig.SetPosition({0, y, behind.z});
        return;
    }
    rig.SetPosition({behind.x, y, behind.z});
    rig.LookAt(car->Position() + Vector3::Up() * heightOffset);
    Vector3 e = rig.EulerAngles();
    const float roll = reducedMotion ? 0.0f : Mathf::Clamp(tiltAngle, -kRollLimitDegrees, kRollLimitDegrees);
    rig.SetEulerAngles({e.x, e.y, roll});
}

void Kora_VehicleCamera::ResetPose(Vector3 position, Vector3& outPosition, Quaternion& outRotation) {
    outPosition = position + Vector3::Up() * kResetLiftMetres;
    outRotation = Quaternion::Identity();
}

void Kora_VehicleCamera::ResetCarButton() {
    Transform* car = playerCar.Get();
    if (!car) return;
    if (RigidBody* body = BodyOf(car); body && body->isKinematic) return;
    Vector3 position;
    Quaternion rotation;
    ResetPose(car->Position(), position, rotation);
    car->SetRotation(rotation);
    car->SetPosition(position);
}

void Kora_VehicleCamera::Shake(float metres, float seconds) {
    if (reducedMotion) return;
    shakeMetres_ = metres;
    shakeSeconds_ = seconds;
    shakeElapsed_ = 0;
}

void Kora_VehicleCamera::ApplyShake() {
    Camera* camera = cam.Get();
    if (!camera || shakeSeconds_ <= 0) return;
    // Real time, so the jolt keeps its pace through the crash's slow motion; a frozen game holds it.
    if (Time().timeScale > 0) shakeElapsed_ += Time().unscaledDeltaTime;
    const float left = 1 - shakeElapsed_ / shakeSeconds_;
    if (left <= 0) {
        shakeSeconds_ = 0;
        camera->GetTransform().SetLocalPosition(camRestPosition_);
        return;
    }
    const float amount = shakeMetres_ * left * left;
    const float t = shakeElapsed_;
    const Vector3 offset{std::sin(t * kShakeHzX * 6.2831853f) * amount,
                         std::sin(t * kShakeHzY * 6.2831853f + 1.3f) * amount, 0};
    camera->GetTransform().SetLocalPosition(camRestPosition_ + offset);
}

}  // namespace kora
