#pragma once
// A driver bot for the player's car, for the headless --autopilot run, tests, benchmarks and attract
// mode. It writes the inputs of the VehicleController on its object (the DrivingControls leave a car
// with a running Autopilot alone).
//
// With lanes (laneX: the X of each lane of a straight road along +Z) it keeps to a lane at
// targetSpeedKmh, changes to a free neighbouring lane when traffic (colliders on trafficLayer) is
// ahead in its own, slows down when every lane is blocked, and swerves for pickups within
// pickupRangeM ahead. Without lanes (a flat map) it drives forward, steers toward open ground away
// from walls and edges, and heads for pickups it sees. Either way it backs out when stuck.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class SceneObject;
class VehicleController;

class Autopilot final : public Component {
public:
    Handle<VehicleController> vehicle;  // empty: the controller on this object
    float targetSpeedKmh = 90;
    std::vector<float> laneX;           // lane centres (world X) of a road along +Z; empty: free driving
    std::string trafficLayer = "TrafficCar";
    float trafficLookAheadM = 25;       // m a lane must be clear ahead, plus the stopping distance
    float laneHalfWidthM = 1.3f;        // half width of the lane probe
    float laneChangeCooldownSeconds = 1.2f;
    float aimAheadM = 10;               // steer at a point this far ahead on the lane (plus 0.3 s of travel)
    float steerFullLockAngle = 18;      // degrees off the aim point that give full steering
    bool seekPickups = true;
    float pickupRangeM = 40;
    std::vector<std::string> pickupTags = {"TwentyFiveCoins", "FiftyCoins", "HundredCoins", "FiveHundredCoins",
                                           "Battery"};
    // Lanes only: when > 0 the bot overtakes traffic in a neighbouring lane with this side gap in
    // metres (the attract mode and benchmarks show near misses); 0 keeps to the lane centre.
    float passCloseM = 0;
    // How lane steering is given: by aiming at a point ahead (a car with plain steering), or as a
    // sideways command (a car whose road helpers turn a steady input into sideways speed and
    // straighten it when the input is small, as the game's highway cars do).
    enum class LaneSteering { AimPoint, Sideways };
    LaneSteering laneSteering = LaneSteering::AimPoint;
    float obstacleLookAheadM = 18;      // free driving: whisker length for walls
    float stuckSeconds = 1.2f;
    float reverseSeconds = 1.5f;

    static void Fields(FieldVisitor& f, Autopilot& c);

    VehicleController* Target() const;
    int TargetLane() const { return targetLane_; }  // -1 in free driving
    // The pickup being steered for, if any.
    SceneObject* CurrentPickup() const { return pickup_.Get(); }
    bool IsReversing() const { return reverseTimer_ > 0; }

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDisabled() override;

private:
    // Nearest traffic collider ahead in a lane at X, between `fromZ` and `toZ` metres ahead of the
    // car; infinity when clear.
    float TrafficAhead(float x, float fromZ, float toZ) const;
    // Where to aim to pass the nearest traffic car beside the target lane with passCloseM of room;
    // the lane centre when none is close.
    float PassCloseX(float laneCentreX, float laneSpacing) const;
    // Distance to the nearest car ahead moving sideways into the lane at laneCentreX; infinity if none.
    float CutInAhead(float laneCentreX, float laneSpacing, float look) const;
    float Whisker(float yawDegrees, float length) const;  // free distance along a ray, metres
    bool GroundAhead(float yawDegrees, float distance) const;
    void FindPickup();
    void DriveLanes(VehicleController& car, float dt, float& throttle, float& brake, float& steer);
    void DriveFree(VehicleController& car, float& throttle, float& brake, float& steer);
    float SteerToward(Vector3 point) const;

    int targetLane_ = -1;
    float laneCooldown_ = 0;
    float decideTimer_ = 0;
    float pickupTimer_ = 0;
    Handle<SceneObject> pickup_;
    float blockedAheadM_ = 1e9f;  // nearest traffic in the target lane at the last decision
    float stuckTimer_ = 0;
    float reverseTimer_ = 0;
    float reverseSteer_ = 1;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Autopilot::LaneSteering, "aimPoint", "sideways");
