#pragma once
// The chase camera of the gameplay scenes. It sits on a rig whose child carries the engine camera.
// Given the player's car it follows from behind at `distance` and `height` with damped yaw and
// height, turns around to look back while the car reverses, widens the field of view with speed and
// rolls with the car's sideways motion. The highway variant keeps the rig on the line X = 0 with the
// rotation the scene gave it.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class Camera;
class RigidBody;

class Kora_VehicleCamera : public Component {
public:
    static constexpr float kReverseKmh = 2;           // look back when reversing faster than this
    static constexpr float kFullFovKmh = 200;         // maximumFOV from this speed on
    static constexpr float kRollLimitDegrees = 10;    // roll bound applied to the rig
    static constexpr float kAttachPitchDegrees = 10;  // pitch down when snapping to a car

    Handle<Camera> cam;               // first camera on the rig or its children, found at creation
    Handle<Transform> playerCar;      // the followed car (may be scene-set)
    Handle<RigidBody> playerRigid;    // the followed car's rigid body
    float distance = 10;              // m behind the car
    float height = 5;                 // m above the car's origin
    float heightOffset = 0.75f;       // m above the car's origin of the look-at point
    float heightDamping = 2;          // 1/s
    float rotationDamping = 3;        // 1/s
    float minimumFOV = 50;            // degrees at a standstill
    float maximumFOV = 70;            // degrees at 200 km/h and above
    float maximumTilt = 15;           // degrees, bound of the lean target
    float tiltAngle = 0;              // degrees, current lean
    bool reverseCam = true;           // look back when the car reverses
    bool highwayCam = false;          // highway variant: stay on X = 0, keep the scene's rotation
    float nitroFOV = 12;              // degrees added to the field of view while the car boosts
    // 0..1: on a portrait screen the camera's vertical angle widens (its minHorizontalFov), which
    // adds sky at the top; the camera then pitches down by this share of the added half-angle, so
    // the road fills the view. 0 keeps the scene's aim.
    float portraitAim = 0.9f;

    static void Fields(FieldVisitor& f, Kora_VehicleCamera& c);

    // Follows `player` (its transform) and snaps to it. nullptr detaches.
    void SetPlayerCar(SceneObject* player);
    // The `_playerCar` property: reading gives playerCar; writing stores it and snaps to it.
    Transform* _playerCar() const;
    void _playerCar(Transform* car);
    // Snaps the rig to the current playerCar and takes its rigid body and per-car camera settings.
    void GetPlayerCar();
    // Puts a capsized car back on its wheels: upright, facing +Z, 3 m higher. Not for kinematic cars.
    void ResetCarButton();

    // The field of view the camera settles at for a speed in km/h.
    float TargetFieldOfView(float speedKmh) const;
    // Degrees of extra downward pitch for the current screen (0 on a landscape one).
    float PortraitPitch() const;

    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    void AimForScreen();
    Quaternion camAim_;  // the camera's local rotation as the scene set it
    bool camAimKnown_ = false;
};

}  // namespace kora
