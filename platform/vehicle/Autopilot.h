#pragma once
// A driver bot for the player's car, for the headless --autopilot run, tests, benchmarks and attract
// mode. It writes the inputs of the VehicleController on its object (the DrivingControls leave a car
// with a running Autopilot alone).
//
// With lanes (laneX: the X of each lane of a straight road along +Z) it drives as a careful player
// would among traffic that changes lanes without looking. It watches the cars around it (colliders
// on trafficLayer: where they are, how fast they go, and their lamps, see TrafficWatch): a car that
// signals a lane change or drifts sideways counts as in both lanes, one with its brake lights on or
// close behind another car as about to crawl, one with hazard lights as stopped. It keeps to the
// lane that lets it keep the most speed (a lane at the road's edge, with one way out, must promise
// more), changes lanes only into a lane clear beside it and far enough ahead and behind, follows
// the car ahead when no lane is better (further back from a slow one), and swerves for pickups
// within pickupRangeM ahead through a free gap. Without lanes (a flat map) it drives forward,
// steers toward open ground away from walls and edges, and heads for pickups it sees. Either way it
// backs out when stuck. With a path (a level's racing line: points in driving order, each with the
// speed to hold toward it) it aims at a point a little ahead on the path, slows in time for every
// slower point ahead, and ignores lanes and pickups.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/vehicle/TrafficWatch.h"

namespace kora {

class SceneObject;
class VehicleController;

class Autopilot final : public Component {
public:
    Handle<VehicleController> vehicle;  // empty: the controller on this object
    float targetSpeedKmh = 90;
    std::vector<float> laneX;           // lane centres (world X) of a road along +Z; empty: free driving
    std::string trafficLayer = "TrafficCar";
    float trafficLookAheadM = 25;       // m ahead that traffic is watched, plus the stopping distance
    float trafficLookBehindM = 30;      // m behind the car that traffic is watched
    float laneChangeSeconds = 1.5f;     // the time a lane change takes, for the room it needs
    float brakingMs2 = 6;               // deceleration the bot plans its stops with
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
    std::vector<Vector3> path;          // route points in driving order; empty: lanes or free driving
    std::vector<float> pathSpeedsKmh;   // speed toward each point; a missing one reads targetSpeedKmh
    float pathReachM = 4;               // a point within this distance counts as passed
    float obstacleLookAheadM = 18;      // free driving: whisker length for walls
    float stuckSeconds = 1.2f;
    float reverseSeconds = 1.5f;

    static void Fields(FieldVisitor& f, Autopilot& c);

    VehicleController* Target() const;
    int TargetLane() const { return targetLane_; }  // -1 in free driving
    // The pickup being steered for, if any.
    SceneObject* CurrentPickup() const { return pickup_.Get(); }
    bool IsReversing() const { return reverseTimer_ > 0; }
    // The path point being driven toward (path.size() once the last is passed).
    size_t PathIndex() const { return pathIndex_; }

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDisabled() override;

    // How a lane looks from the car at the last decision.
    struct LaneView {
        float gapAhead = 1e9f;     // m from our nose to the tail of the nearest car ahead in it
        float speedAhead = 0;      // m/s that car is sure to keep (0: it is stopped, or may stop soon)
        float flowAhead = 0;       // m/s it is likely to keep
        float gapBehind = 1e9f;    // m from our tail to the nose of the nearest car behind in it
        float closingBehind = 0;   // m/s that car gains on us
        bool alongside = false;    // a car beside us reaches into it
        // m/s the car can keep in this lane: topMs on a clear lane, about the speed of the car ahead
        // (a little more with more room), less with a car behind closing in.
        float Worth(float topMs) const;
        // Whether staying needs more than half a firm stop, or something beside or behind is close.
        bool Urgent(float speedMs, float brakingMs2) const;
    };
    const std::vector<LaneView>& Lanes() const { return lanes_; }
    const TrafficWatch& Watch() const { return watch_; }

private:
    // Nearest traffic collider ahead in a lane at X, between `fromZ` and `toZ` metres ahead of the
    // car; infinity when clear.
    float TrafficAhead(float x, float fromZ, float toZ) const;
    // Where to aim to pass the nearest traffic car beside the target lane with passCloseM of room;
    // the lane centre when none is close, and away from one that signals toward us.
    float PassCloseX(float laneCentreX, float laneSpacing) const;
    // Fills lanes_ from what the watch sees.
    void ViewLanes(float speedMs, float laneSpacing);
    // Whether another car is close ahead of `car` within the span minX..maxX, or is moving there
    // (so it will brake).
    bool CloseBehindAnother(const TrafficWatch::Car& car, float minX, float maxX, float spacing) const;
    // Whether the car may move into lane `lane` now at speedMs.
    bool CanEnter(int lane, float speedMs) const;
    // The span of world X a car will cover in the next seconds: its own box, stretched to the lane it
    // signals or drifts toward.
    void PredictedSpan(const TrafficWatch::Car& car, float laneSpacing, float& minX, float& maxX) const;
    float Whisker(float yawDegrees, float length) const;  // free distance along a ray, metres
    bool GroundAhead(float yawDegrees, float distance) const;
    void FindPickup();
    void DriveLanes(VehicleController& car, float dt, float& throttle, float& brake, float& steer);
    void DriveFree(VehicleController& car, float& throttle, float& brake, float& steer);
    void DrivePath(VehicleController& car, float& throttle, float& brake, float& steer);
    float PathSpeedMs(size_t index) const;
    float SteerToward(Vector3 point) const;

    int targetLane_ = -1;
    float laneCooldown_ = 0;
    float decideTimer_ = 0;
    float pickupTimer_ = 0;
    Handle<SceneObject> pickup_;
    Vector3 lastPosition_;
    TrafficWatch watch_;
    std::vector<LaneView> lanes_;
    // Each car ahead at the last decision: the span of X it covers soon, the gap to its tail and
    // the speeds it is sure (keeps) and likely (flow) to hold.
    struct Ahead {
        float minX, maxX, gap, keeps, flow;
    };
    std::vector<Ahead> ahead_;
    float ownHalfWidth_ = 0.5f, ownHalfLength_ = 1.2f;  // of the car's solid box, measured at the start
    float stuckTimer_ = 0;
    float reverseTimer_ = 0;
    float reverseSteer_ = 1;
    size_t pathIndex_ = 0;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Autopilot::LaneSteering, "aimPoint", "sideways");
