#pragma once
// The chase camera of the gameplay scenes. It sits on a rig whose child carries the engine camera.
// Given the player's car it follows from behind at `distance` and `height` with damped yaw and
// height, turns around to look back while the car reverses, widens the field of view with speed and
// rolls with the car's sideways motion. The highway variant keeps the rig on the line X = 0 with the
// rotation the scene gave it. Attaching a car places the rig at its follow pose before the next
// frame is drawn, so the first picture of a play already looks at the car from behind. A car left on
// its roof or side rights itself: after kCapsizedSeconds it is lifted and turned upright in a short
// animation (the pose of ResetCarButton). Shake() jolts the view for a crash.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace kora {

class Camera;
class RigidBody;

class Kora_VehicleCamera : public Component {
public:
    static constexpr float kReverseKmh = 2;           // look back when reversing faster than this
    static constexpr float kFullFovKmh = 200;         // maximumFOV from this speed on
    static constexpr float kRollLimitDegrees = 10;    // roll bound applied to the rig
    static constexpr float kAttachPitchDegrees = 10;  // pitch down when snapping to a car
    static constexpr float kResetLiftMetres = 3;      // ResetCarButton's lift
    static constexpr float kCapsizedUpDot = 0.35f;    // car's up · world up below this: on its side or roof
    static constexpr float kCapsizedMaxSpeed = 3;     // m/s; a car still tumbling is not counted yet
    static constexpr float kCapsizedSeconds = 2;      // game seconds capsized before it rights itself
    static constexpr float kRightingSeconds = 0.4f;   // game seconds of the lift-and-turn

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
    bool reducedMotion = false;       // the player's choice: no roll with the car and no crash shake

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
    // Where ResetCarButton puts a car that stands at `position`.
    static void ResetPose(Vector3 position, Vector3& outPosition, Quaternion& outRotation);
    // Seconds the followed car has been capsized; whether it is being righted now.
    float CapsizedSeconds() const { return capsizedSeconds_; }
    bool IsRighting() const { return righting_; }

    // Jolts the camera (not the rig, whose damping must not see it) by up to `metres`, fading out
    // over `seconds` of real time; a new shake replaces a running one.
    void Shake(float metres, float seconds);

    // The field of view the camera settles at for a speed in km/h.
    float TargetFieldOfView(float speedKmh) const;
    // Degrees of extra downward pitch for the current screen (0 on a landscape one).
    float PortraitPitch() const;

    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    void WatchCapsize(RigidBody& body, float dt);
    Routine RightCar();
    void EndRighting();
    void ApplyShake();
    void AimForScreen();

    bool snapPending_ = false;     // the next follow places the rig without damping
    float capsizedSeconds_ = 0;
    bool righting_ = false;
    Handle<RigidBody> rightingBody_;  // the body made kinematic while it is carried
    float shakeMetres_ = 0;
    float shakeSeconds_ = 0;       // length of the running shake, real seconds
    float shakeElapsed_ = 0;
    Vector3 camRestPosition_;      // the camera's local position under the rig, without shake
    Quaternion camAim_;  // the camera's local rotation as the scene set it
    bool camAimKnown_ = false;
};

}  // namespace kora
