#pragma once
// The tank's turret gun. The component sits on the turret, a rigid body hinged to the tank. Every
// physics step the turret is twisted toward `target` by a torque about its own up axis and the
// barrel swings toward it within its elevation limits; every frame a press of "Fire1" shoots a
// projectile from the muzzle when the gun has reloaded and has ammunition, with recoil (a velocity
// change of the turret, so its mass does not matter), ground and muzzle smoke and a bang.
//
// "Fire1" is a virtual button: the keys of the project's input binding "Fire1" (a gamepad button is
// a key named "Pad..."), or PressFire() from an on-screen button or the autopilot.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class BoxCollider;
class HingeJoint;
class RigidBody;
class SceneObject;
class Transform;
class World;

// The hinge's limit record: the gun overwrites min and max every frame; the rest is the scene's.
struct JointLimits {
    float min = 0;  // degrees
    float max = 0;
    float bounciness = 0;
    float contactDistance = 0;

    static void Fields(FieldVisitor& f, JointLimits& l) {
        f("min", l.min);
        f("max", l.max);
        f("bounciness", l.bounciness);
        f("contactDistance", l.contactDistance);
    }
};

class TankGunController : public Component {
public:
    Handle<SceneObject> tank;                       // the tank body (ground smoke goes under it)
    Handle<SceneObject> barrel;                     // swung toward the target
    std::vector<Handle<BoxCollider>> colliders;     // every box collider under the turret, at start
    Handle<HingeJoint> joint;                       // the turret's hinge, at start
    JointLimits jointRotationLimit;
    float inputSteer = 0;                           // sideways share of the way to the target, -1..1
    int rotationTorque = 100;                       // turning torque scale (an angular acceleration)
    float maximumAngularVelocity = 1;               // rad/s cap on the turret's spin
    int maximumRotationLimit = 160;                 // degrees either side of centre
    float minimumElevationLimit = 10;               // largest downward barrel pitch, degrees
    float maximumElevationLimit = 25;               // largest upward barrel pitch, degrees
    bool useLimitsForRotation = true;
    float rotationVelocity = 0;                     // rad/s about world up, kept every step
    float rotationOfTheGun = 0;                     // local yaw, degrees; 180 and up (and 0) minus 360
    Handle<Transform> target;                       // empty: aims straight ahead
    Handle<RigidBody> bullet;                       // projectile template
    int bulletVelocity = 250;                       // m/s given at the muzzle
    int recoilForce = 500;                          // m/s taken off the turret per shot, backward
    int ammo = 15;
    float reloadTime = 3;                           // seconds between shots
    float loadingTime = 3;                          // seconds since the last shot (starts loaded)
    Handle<Transform> barrelOut;                    // the muzzle point
    std::string fireSoundClip;                      // clip name
    Handle<SceneObject> fireSoundSource;            // the last shot's sound object
    Handle<SceneObject> groundSmoke;                // dust template
    Handle<SceneObject> fireSmoke;                  // muzzle smoke template

    static void Fields(FieldVisitor& f, TankGunController& c);

    // Whether "Fire1" went down this frame on any of its bound keys.
    static bool FireButtonDown(const World& world);
    // Presses "Fire1" for this frame (the on-screen button, the autopilot).
    void PressFire() { pressed_ = true; }
    bool IsLoaded() const { return loadingTime > reloadTime && ammo > 0; }
    int Shots() const { return shots_; }

    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

    void Shooting();
    void JointConfiguration();
    void Aim(float dt);

private:
    void ShootingSoundEffect();
    Routine RemoveAfter(Handle<SceneObject> object, double seconds);

    bool pressed_ = false;
    int shots_ = 0;
};

}  // namespace kora
