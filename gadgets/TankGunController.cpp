/*
 * Splits the gun between two clocks: the frame reads the trigger, fires and sets the hinge limits,
 * while the physics step turns turret and barrel. A shot kicks the turret back, copies the
 * templates that are set into the world, and restarts the reload timer. Aiming reads `target` anew
 * each step, so other components may change or clear it between steps. OnStart() replaces whatever
 * `colliders` and `joint` held with what it finds on the turret.
 */
#include "gadgets/TankGunController.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/RunReport.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"

namespace kora {

KORA_REGISTER_COMPONENT(TankGunController);

namespace {
constexpr float kBarrelTurnRate = 5;       // fraction of the way per second
constexpr float kGroundSmokeDrop = 3;      // metres under the tank's origin
constexpr float kSoundMinDistance = 30;    // metres at full volume
constexpr float kNoTargetAhead = 10;       // metres: where the gun looks without a target

// The templates ride along hidden inside the car; their copies go out into the world, shown.
SceneObject* Spawn(World& world, const SceneObject& original, Vector3 position, Quaternion rotation) {
    SceneObject* copy = world.Instantiate(original, position, rotation);
    copy->SetActive(true);
    return copy;
}
}  // namespace

void TankGunController::Fields(FieldVisitor& f, TankGunController& c) {
    f("tank", c.tank);
    f("barrel", c.barrel);
    f("colliders", c.colliders);
    f("joint", c.joint);
    f("jointRotationLimit", c.jointRotationLimit);
    f("inputSteer", c.inputSteer);
    f("rotationTorque", c.rotationTorque);
    f("maximumAngularVelocity", c.maximumAngularVelocity);
    f("maximumRotationLimit", c.maximumRotationLimit);
    f("minimumElevationLimit", c.minimumElevationLimit);
    f("maximumElevationLimit", c.maximumElevationLimit);
    f("useLimitsForRotation", c.useLimitsForRotation);
    f("rotationVelocity", c.rotationVelocity);
    f("rotationOfTheGun", c.rotationOfTheGun);
    f("target", c.target);
    f("bullet", c.bullet);
    f("bulletVelocity", c.bulletVelocity);
    f("recoilForce", c.recoilForce);
    f("ammo", c.ammo);
    f("reloadTime", c.reloadTime);
    f("loadingTime", c.loadingTime);
    f("barrelOut", c.barrelOut);
    f("fireSoundClip", c.fireSoundClip);
    f("fireSoundSource", c.fireSoundSource);
    f("groundSmoke", c.groundSmoke);
    f("fireSmoke", c.fireSmoke);
}

// The default keys apply only when the project has no "Fire1" entry at all; an entry with an empty
// key list leaves the button without keys.
bool TankGunController::FireButtonDown(const World& world) {
    static const std::vector<std::string> defaults = {"F", "PadRightShoulder"};
    auto bound = world.settings.inputBindings.find("Fire1");
    const auto& keys = bound != world.settings.inputBindings.end() ? bound->second : defaults;
    return std::any_of(keys.begin(), keys.end(),
                       [&](const std::string& key) { return world.input.GetKeyDown(key); });
}

void TankGunController::OnStart() {
    if (auto* body = GetComponent<RigidBody>()) {
        body->maxAngularVelocity = maximumAngularVelocity;
        body->interpolate = true;
    }
    colliders.clear();
    for (BoxCollider* box : Owner().GetComponentsInChildren<BoxCollider>(true)) {
        colliders.emplace_back(box);
        // The turret counts as the player's car: its touches are no near misses or crashes.
        box->Owner().tag = "Player";
    }
    joint = GetComponent<HingeJoint>();
    RunReport::Add("shots", 0);  // a run with a gun reports its shots, none fired included
}

void TankGunController::OnFrame() {
    Shooting();
    JointConfiguration();
}

void TankGunController::Shooting() {
    loadingTime += Time().deltaTime;
    const bool fire = pressed_ || FireButtonDown(GetWorld());
    // Cleared before the reload check, so a press made while the gun is still loading is dropped
    // instead of firing later.
    pressed_ = false;
    // The comparison is strict, yet the default 3 of 3 seconds can fire on the first frame because
    // the frame's time has just been added: 3.016 > 3.
    if (!fire || !(loadingTime > reloadTime) || ammo <= 0) return;

    World& world = GetWorld();
    Transform& turret = GetTransform();
    if (auto* body = GetComponent<RigidBody>())
        body->AddForce(-turret.Forward() * static_cast<float>(recoilForce), ForceMode::VelocityChange);
    if (Transform* muzzle = barrelOut.Get()) {
        if (RigidBody* shell = bullet.Get()) {
            SceneObject* copy = Spawn(world, shell->Owner(), muzzle->Position(), muzzle->Rotation());
            if (auto* body = copy->GetComponent<RigidBody>())
                body->AddForce(muzzle->Forward() * static_cast<float>(bulletVelocity), ForceMode::VelocityChange);
        }
        if (SceneObject* smoke = fireSmoke.Get()) Spawn(world, *smoke, muzzle->Position(), muzzle->Rotation());
    }
    if (SceneObject* dust = groundSmoke.Get())
        if (SceneObject* body = tank.Get())
            Spawn(world, *dust, body->GetTransform().Position() - Vector3{0, kGroundSmokeDrop, 0},
                              body->GetTransform().Rotation());
    ShootingSoundEffect();
    loadingTime = 0;
    --ammo;
    ++shots_;
    RunReport::Add("shots", 1);
}

void TankGunController::ShootingSoundEffect() {
    SceneObject* sound = GetWorld().CreateObject("FireSound", &Owner());
    sound->GetTransform().SetPositionAndRotation(GetTransform().Position(), GetTransform().Rotation());
    auto* source = sound->AddComponent<AudioSource>();
    source->clip = fireSoundClip;
    source->minDistance = kSoundMinDistance;
    source->spatialBlend = 1;
    source->pitch = GetWorld().random.Range(0.9f, 1.2f);
    source->Play();
    fireSoundSource = sound;
    // A name that yields no clip gives a wait of zero seconds, so the sound object is still
    // removed.
    const AudioClip* clip = fireSoundClip.empty() ? nullptr : AudioClips::Get(fireSoundClip);
    StartRoutine(RemoveAfter(fireSoundSource, clip ? clip->LengthSeconds() : 0.0));
}

// Both parameters are copied into the coroutine, because it outlives the call and
// `fireSoundSource` may name a newer shot's object by then. The handle is looked up after the wait
// since the object may already be gone.
Routine TankGunController::RemoveAfter(Handle<SceneObject> object, double seconds) {
    co_await WaitSeconds(seconds);
    if (SceneObject* o = object.Get()) GetWorld().Destroy(o);
}

// Runs every frame, so a changed `maximumRotationLimit` reaches the hinge on the next one; 160
// becomes the range -160 to 160.
void TankGunController::JointConfiguration() {
    HingeJoint* hinge = joint.Get();
    if (!hinge) return;
    if (useLimitsForRotation) {
        jointRotationLimit.min = -static_cast<float>(maximumRotationLimit);
        jointRotationLimit.max = static_cast<float>(maximumRotationLimit);
        hinge->minAngle = jointRotationLimit.min;
        hinge->maxAngle = jointRotationLimit.max;
    } else {
        hinge->SetUseLimits(false);
    }
}

void TankGunController::OnPhysicsStep() {
    Aim(Time().deltaTime);
}

void TankGunController::Aim(float dt) {
    Transform& turret = GetTransform();
    float yaw = turret.LocalEulerAngles().y;
    if (yaw >= 180 || yaw == 0) yaw -= 360;
    rotationOfTheGun = yaw;

    const Vector3 aimAt = target.Get() ? target.Get()->Position()
                                       : turret.Position() + turret.Forward() * kNoTargetAhead;
    const Vector3 local = turret.InverseTransformPoint(aimAt);
    const float distance = local.Magnitude();
    // Sideways distance over full distance: a target 3 units right and 4 ahead lies 5 away and
    // gives 0.6, or 60 at the default torque scale. The sign picks the turning side, and the test
    // avoids a division by zero when target and turret coincide.
    inputSteer = distance > 0 ? local.x / distance : 0;

    if (auto* body = GetComponent<RigidBody>()) {
        rotationVelocity = body->AngularVelocity().y;
        body->AddTorque(turret.Up() * (inputSteer * static_cast<float>(rotationTorque)),
                        ForceMode::Acceleration);
    }

    SceneObject* barrelObject = barrel.Get();
    if (!barrelObject) return;
    Transform& gun = barrelObject->GetTransform();
    const Vector3 toTarget = aimAt - turret.Position();
    // A zero vector has no direction to look along, so the barrel then keeps its rotation. At a
    // step of 0.02 seconds the blend factor is 5 * 0.02 = 0.1, a tenth of the remaining angle per
    // step.
    if (toTarget.SqrMagnitude() > 0)
        gun.SetRotation(Quaternion::Slerp(gun.Rotation(), Quaternion::LookRotation(toTarget), kBarrelTurnRate * dt));
    // Local pitch is handled as 0 to 360 with downward angles in the lower half, so each half is
    // clamped on its own. With the defaults, 20 becomes 10, and 330 becomes -30 and then -25. Both
    // writes also zero the local yaw and roll, which leaves sideways aiming to the turret.
    float pitch = gun.LocalEulerAngles().x;
    if (pitch > 0 && pitch < 180) gun.SetLocalEulerAngles({std::min(pitch, minimumElevationLimit), 0, 0});
    pitch = gun.LocalEulerAngles().x;
    if (pitch > 180 && pitch < 360) gun.SetLocalEulerAngles({std::max(pitch - 360, -maximumElevationLimit), 0, 0});
}

}  // namespace kora
