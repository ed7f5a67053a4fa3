#pragma once
// A traffic car of the endless highway. It drives along +Z in one of the traffic pool's lanes without
// wheel physics: each physics step it turns toward `steeringAngle` and blends the body's velocity
// toward forward × desiredSpeed. It brakes behind the traffic car its forward trigger volume sees,
// changes lanes at random with blinking signals, and after a crash stands still with hazard lights
// until the pool re-places it and sends "OnReAligned". It never moves itself ahead: the pool does.
//
// Speeds in m/s, times in seconds of game time, angles in degrees.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class RigidBody;
class BoxCollider;
class VehicleLight;
class AudioSource;

class Kora_TrafficCarController : public Component {
public:
    enum class ChangingLines : int {
        Straight = 0,  // keep the lane, face +Z
        Right = 1,     // toward the lane with the next higher index (larger X)
        Left = 2,      // toward the lane with the next lower index (smaller X)
    };
    enum class SignalsOn : int {
        Off = 0,
        Right = 1,  // lights at local X > 0 blink
        Left = 2,   // lights at local X < 0 blink
        All = 3,    // hazard: every signal light blinks
    };

    // Fixed names and numbers of the traffic car's behaviour.
    static constexpr const char* kTriggerName = "TriggerVolume";
    static constexpr const char* kTriggerLayer = "TrafficCarVolume";
    static constexpr const char* kTrafficLayer = "TrafficCar";  // the only layer the trigger reacts to
    static constexpr const char* kEngineSoundName = "Engine Sound";
    static constexpr float kClearDistance = 50;        // m: `distance` of a clear road
    static constexpr float kStopDistance = 10;         // m: standing still at or below this gap
    static constexpr float kSpawnProtectionSeconds = 0.5f;
    static constexpr float kLaneReachedMargin = 0.5f;  // m of X short of the target lane that counts as there
    static constexpr float kLaneChangeYawDegrees = 5;

    Handle<RigidBody> rigid;                       // found at creation
    bool immobilized = false;                      // set by a crash, cleared by realignment
    Handle<BoxCollider> bodyCollider;              // scene-set, else the first box collider under the car
    Handle<BoxCollider> triggerCollider;           // scene-set, else built at creation
    ChangingLines changingLines = ChangingLines::Straight;
    int currentLine = 0;                           // index into the pool's `lines`
    float maximumSpeed = 10;                       // m/s, top speed of this life; re-drawn on realignment
    float _maximumSpeed = 10;                      // m/s, base speed: the scene-set maximumSpeed
    float desiredSpeed = 0;                        // m/s, pulled toward in this step
    float distance = 0;                            // m to the traffic car ahead; 50 = clear road
    Quaternion steeringAngle;                      // world rotation the car turns toward
    std::vector<Handle<Transform>> wheelModels;    // visual wheels, spun about local X
    float wheelRotation = 0;                       // degrees, shared by all wheels
    std::vector<Handle<VehicleLight>> headLights;
    std::vector<Handle<VehicleLight>> brakeLights;
    std::vector<Handle<VehicleLight>> signalLights;  // side told by the light's local X
    bool headlightsOn = false;                     // the play is at night
    bool brakingOn = false;                        // distance < 50
    SignalsOn signalsOn = SignalsOn::Off;
    float signalTimer = 0;                         // s, blink clock
    float spawnProtection = 0;                     // s since the last realignment
    std::string engineSound;                       // clip name of the looping engine sound
    Handle<AudioSource> engineSoundSource;         // created at creation on the "Engine Sound" child

    static void Fields(FieldVisitor& f, Kora_TrafficCarController& c);

    Kora_TrafficCarController();

    // distance ← 50; the car's own repeating timer calls it every 4 s.
    void SpeedUp();
    // Starts a random lane change (left or right, even chance) unless one is under way.
    void ChangeLines();
    // The pool has placed the car and set currentLine: fresh lane state and top speed.
    void OnReAligned();
    void Lights();
    void Wheels();

    // Desired speed on a free road for a gap: maximumSpeed × clamp((gap − 10) / 50, 0, 1).
    static float DesiredSpeedFor(float maximumSpeed, float gapMetres);

    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void BuildTriggerVolume();
    void CreateEngineSound();
    void ConfigureLights();
    void StepLaneChange();
    int trafficCarLayer_ = -1;  // layer index of "TrafficCar" in the project settings
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Kora_TrafficCarController::ChangingLines, "Straight", "Right", "Left");
KORA_ENUM_NAMES(kora::Kora_TrafficCarController::SignalsOn, "Off", "Right", "Left", "All");
