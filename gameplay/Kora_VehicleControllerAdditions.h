#pragma once
// The game's additions to the vehicle package's controller; sits beside the VehicleController on
// every drivable car (the player's templates and the arena opponents). It handles the named
// messages the gameplay core and the steering buttons send to a car, starts each new car in the
// stored steering mode, plays the low-battery sound, drops lens flares from the car's lights when
// they are switched off, counts arena opponents falling into a dead zone, and on the highway (a
// scene with a road pool) keeps the car on the endless straight road: a steering assist bounded by
// the road's width, a brake lock below minimumSpeed, and a reset of a stopped or strayed car.
//
// It runs after the controller in every pass, so the wheel angles and brake torques it writes are
// the ones the physics step uses.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class Kora_RoadPooling;
class VehicleController;
class WheelCollider;

class Kora_VehicleControllerAdditions : public Component {
public:
    static constexpr int kExecutionOrder = 10;  // after the VehicleController (0)

    Handle<Kora_RoadPooling> roadPooling;  // the scene's road pool, found at creation
    float minimumSpeed = 20;               // km/h: brake lock below it; the reset's speed is half of it in m/s
    bool useHelpersForHighway = false;     // set at creation: a road pool was found

    static constexpr float kAssistDegrees = 30;        // heading correction at full deviation
    static constexpr float kLaneChangeSpeed = 5;       // m/s of sideways speed at full steering
    static constexpr float kSteerDeadZone = 0.25f;     // steering input treated as "straight"
    static constexpr float kResetBelowKmh = 5;
    static constexpr float kResetBeyondMetres = 10;    // |X| or |Y| beyond this resets the car
    static constexpr float kResetHeight = 2;           // m
    static constexpr float kResetAheadMetres = 5;

    static void Fields(FieldVisitor& f, Kora_VehicleControllerAdditions& c);

    Kora_VehicleControllerAdditions();

    // --- the highway helpers as pure steps (w = the road's half-width, x = the car's world X) ---
    // Heading correction -1..1 for a car rotation: points back to +Z, saturating at 30 degrees off.
    static float HeadingCorrection(const Quaternion& rotation);
    // The front wheels' steering angle for the driver's steering i, the steering lock m (degrees)
    // and the heading correction h. Returns false (angle untouched) on the road's exact edge.
    static bool AssistedSteerAngle(float x, float w, float m, float i, float h, float& angle);
    // The sideways velocity after one step of dt seconds.
    static float AssistedLateralVelocity(float vx, float x, float w, float i, float dt);
    // Whether the reset puts a car back on the road.
    static bool NeedsReset(float speedKmh, const Vector3& position);

    // Helpers act only while a road pool was found at creation and still exists.
    bool HighwayHelpersActive() const;
    // The steps the engine runs, public for tests and tools.
    void SteeringAssist(WheelCollider& wheel, float dt);
    void BrakeLock();
    void RoadKeepingReset();

    void OnCreated() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

private:
    VehicleController* Controller() const;
    void SetSteeringMode(int mode);  // 0 buttons, 1 tilt
};

}  // namespace kora
