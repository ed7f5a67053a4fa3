#include "cameras/Kora_VehicleCamera.h"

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
constexpr float kResetLiftMetres = 3;

RigidBody* BodyOf(Transform* car) { return car ? car->Owner().GetComponent<RigidBody>() : nullptr; }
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
}

void Kora_VehicleCamera::OnCreated() { cam = Owner().GetComponentInChildren<Camera>(true); }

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
    if (!car) return;
    playerRigid = BodyOf(car);
    Transform& rig = GetTransform();
    rig.SetPosition(car->Position());
    if (!highwayCam) rig.SetRotation(car->Rotation() * Quaternion::Euler(kAttachPitchDegrees, 0, 0));
    if (const auto* config = car->Owner().GetComponentInChildren<VehicleCameraConfig>(true)) {
        distance = config->distance;
        height = config->height;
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
    if (playerRigid.Get() != body) playerRigid = body;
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
        camera->fieldOfView = Mathf::Lerp(camera->fieldOfView, target, dt * kFollowRate);
    }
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

    Vector3 behind = car->Position() - (Quaternion::Euler(0, yaw, 0) * Vector3::Forward()) * distance;
    if (highwayCam) {
        // The highway rig rides the centre line and keeps the rotation the scene gave it.
        rig.SetPosition({0, y, behind.z});
        return;
    }
    rig.SetPosition({behind.x, y, behind.z});
    rig.LookAt(car->Position() + Vector3::Up() * heightOffset);
    Vector3 e = rig.EulerAngles();
    rig.SetEulerAngles({e.x, e.y, Mathf::Clamp(tiltAngle, -kRollLimitDegrees, kRollLimitDegrees)});
}

void Kora_VehicleCamera::ResetCarButton() {
    Transform* car = playerCar.Get();
    if (!car) return;
    if (RigidBody* body = BodyOf(car); body && body->isKinematic) return;
    car->SetRotation(Quaternion::Identity());
    car->SetPosition(car->Position() + Vector3::Up() * kResetLiftMetres);
}

}  // namespace kora
