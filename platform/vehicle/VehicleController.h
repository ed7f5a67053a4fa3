#pragma once
// The drivable car. Sits on the car's root beside its RigidBody, with four or more WheelCollider
// children. Whoever drives (the on-screen driving controls, an opponent driver, the autopilot) writes
// the inputs below; every physics step the controller turns them into steering angles and motor and
// brake torques on the wheels. It also runs the engine (start-up sequence, revs, automatic gears, the
// sound hook), the nitro tank and the state the car's lights show.
//
// Driving backwards: standing still on the brake for reverseEngageSeconds engages reverse; the brake
// input then drives backwards and the throttle brakes. Throttle while (nearly) stopped goes back to
// first gear.

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class RigidBody;
class WheelCollider;

class VehicleController final : public Component {
public:
    enum class IndicatorMode { Off, Right, Left, All };
    enum class DriveType { FrontWheels, RearWheels, AllWheels };

    // --- wheels: designer references; when all four are empty the wheels are found among the
    //     children by their position (front = ahead of the root, left = negative local X) ---
    Handle<WheelCollider> frontLeftWheel;
    Handle<WheelCollider> frontRightWheel;
    Handle<WheelCollider> rearLeftWheel;
    Handle<WheelCollider> rearRightWheel;
    std::vector<Handle<WheelCollider>> extraRearWheels;  // more rear axles (trucks); driven like the rear
    DriveType driveType = DriveType::AllWheels;

    // --- control ---
    bool canControl = true;           // false: inputs ignored, no throttle, full handbrake
    bool engineRunning = true;        // running from creation; KillEngine/StartEngine change it
    float engineStartSeconds = 0.75f; // start-up sequence before throttle works

    // --- inputs, written by the driver every step ---
    float throttleInput = 0;   // 0..1
    float brakeInput = 0;      // 0..1 (drives backwards in reverse)
    float handbrakeInput = 0;  // 0..1
    float steerInput = 0;      // -1..1, positive steers right
    bool useNitro = false;     // boosts torque and top speed while held and the tank is not empty

    // --- steering ---
    float maxSteerAngle = 32;                // degrees, at low speed
    float highSpeedSteerAngle = 14;          // degrees, reached at highSpeedSteerAngleAtSpeed
    float highSpeedSteerAngleAtSpeed = 110;  // km/h
    float steerDegreesPerSecond = 260;       // how fast the wheels turn toward the wanted angle

    // --- engine and gears ---
    float maxEngineTorque = 42;     // N·m at the crank, the peak of the torque curve
    float minEngineRpm = 900;       // idle
    float maxEngineRpm = 7200;      // redline, reached at maxSpeed in the top gear
    int gearCount = 5;              // forward gears; gearRatios beyond this are unused
    std::vector<float> gearRatios = {3.1f, 2.15f, 1.6f, 1.25f, 1.0f};  // first to top
    float reverseGearRatio = 3.1f;
    float shiftUpRpm = 6500;
    float shiftDownRpm = 3200;
    float gearShiftSeconds = 0.12f;  // torque is cut while a shift is under way
    float maxSpeed = 140;            // km/h, top speed
    float maxReverseSpeed = 35;      // km/h
    float reverseEngageSeconds = 0.3f;  // standing still on the brake this long engages reverse
    float brakeTorque = 420;         // N·m per wheel at full brake
    float handbrakeTorque = 900;     // N·m per rear wheel at full handbrake

    // --- nitro ---
    float nitro = 100;                  // tank, 0..100
    float nitroTorqueMultiplier = 1.6f; // on the engine torque while boosting
    float nitroExtraSpeed = 30;         // km/h on top of maxSpeed while boosting
    float nitroDrainPerSecond = 25;     // tank units per second of boost
    float nitroRefillPerSecond = 4;     // tank units per second while not boosting

    // --- chassis helpers that make a light car sit on the road ---
    float downforce = 0.6f;  // N per (m/s)² of speed, pressing the car down
    float antiRoll = 1800;   // N per unit of compression difference across an axle

    // --- lights ---
    IndicatorMode indicatorMode = IndicatorMode::Off;
    bool lowBeamHeadlightsOn = false;
    float indicatorBlinkSeconds = 0.5f;  // on for this long, then off for this long

    // --- sound: the audio module sets the hook; called every frame with the engine's pitch and volume ---
    std::function<void(float pitch, float volume)> engineSoundHook;
    float minEnginePitch = 0.85f;  // at idle
    float maxEnginePitch = 2.0f;   // at redline

    // --- state, written every physics step (read these; writing them has no lasting effect) ---
    float speedKmh = 0;        // magnitude of the body's velocity, km/h
    float engineRpm = 0;
    int currentGear = 0;       // 0 = first .. gearCount-1; -1 while reversing
    bool nitroActive = false;  // boosting this step

    static void Fields(FieldVisitor& f, VehicleController& c);

    // --- operations the game's message handlers call ---
    void SetCanControl(bool on) { canControl = on; }
    // Starts the start-up sequence; throttle works engineStartSeconds later. Nothing when running.
    void StartEngine();
    // Stops the engine at once and drops the throttle.
    void KillEngine();
    void SetIndicator(IndicatorMode mode);
    void SetLowBeams(bool on) { lowBeamHeadlightsOn = on; }

    // --- reads for drivers, cameras, lights, HUD ---
    bool IsEngineStarting() const { return engineStarting_; }
    bool IsReversing() const { return reversing_; }
    bool IsShifting() const { return shiftTimer_ > 0; }
    float ForwardSpeedKmh() const { return forwardSpeedKmh_; }  // signed along the car's forward
    float CurrentSteerAngle() const { return steerAngle_; }     // degrees on the front wheels
    // The steering lock at the current speed, between maxSteerAngle and highSpeedSteerAngle.
    float SteerLimitAt(float kmh) const;
    bool IsBraking() const { return braking_; }            // brake lights
    bool IndicatorLampOn() const { return blinkPhaseOn_; }  // the blink phase, for Left/Right/All
    bool AnyWheelGrounded() const;
    float WheelbaseMetres() const;
    RigidBody* Body() const;
    // The wheels in use: front left, front right, rear left, rear right, then the extra rear wheels.
    std::vector<WheelCollider*> Wheels() const;
    // Re-reads the wheel references (call after adding or removing wheels from code).
    void RefreshWheels();

    void OnCreated() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

private:
    struct WheelSlot {
        Handle<WheelCollider> wheel;
        bool front = false;
        bool left = false;
    };

    void FindWheelsByPosition();
    float TopSpeedNow() const;
    float FinalDriveRatio() const;
    float GearRatio(int gear) const;
    float TorqueCurve(float rpm) const;
    void UpdateEngine(float dt, float throttle);
    void ApplyChassisHelpers(RigidBody& body, float speedMs, float dt);

    std::vector<WheelSlot> slots_;
    bool engineStarting_ = false;
    float startTimer_ = 0;
    bool reversing_ = false;
    float reverseHoldTimer_ = 0;
    float shiftTimer_ = 0;
    float forwardSpeedKmh_ = 0;
    float steerAngle_ = 0;
    float throttleApplied_ = 0;  // after can-control, engine and reverse logic; drives the sound
    bool braking_ = false;
    float blinkTimer_ = 0;
    bool blinkPhaseOn_ = false;
    bool warnedNoWheels_ = false;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::VehicleController::IndicatorMode, "Off", "Right", "Left", "All");
KORA_ENUM_NAMES(kora::VehicleController::DriveType, "FrontWheels", "RearWheels", "AllWheels");
