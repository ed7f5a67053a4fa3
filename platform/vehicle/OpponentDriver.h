#pragma once
// A computer driver for a car: every physics step it writes the inputs of the VehicleController on
// its object so the car drives at a target. The target comes from a waypoint container object (its
// WaypointContainer's chase target, else its children as a path, else the object itself), or from
// `target` set directly. It steers toward the target at full throttle and lifts in sharp turns.
// Several times a second it probes the headings around the way to the target, for ground ahead
// (down rays: the edge of the arena) and for walls (forward rays; the target itself does not
// count), and takes the open heading nearest the target's; with none open it brakes and backs away.
// Stuck against something anyway, it backs out with opposite lock.
//
// It reports every trigger volume its car enters through onTriggerEntered and the class-wide
// AnyTriggerEntered, so the game can count the opponents that fall into its dead zones.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class Collider;
class SceneObject;
class Transform;
class VehicleController;

class OpponentDriver final : public Component {
public:
    enum class State { Driving, Reversing, Avoiding, Stopped };  // Avoiding: an edge or a wall ahead

    Handle<SceneObject> waypointContainer;  // empty: the scene's first WaypointContainer
    Handle<Transform> target;               // set directly by the game; wins over the container
    float steerFullLockAngle = 25;          // degrees off the target that give full steering
    float reachedDistance = 4;              // m: a waypoint counts as reached within this
    bool stopAtTarget = false;              // brake to a stop within reachedDistance of a fixed target
    float cornerSpeedKmh = 45;              // above this, sharp turns lift the throttle
    float stuckSpeedKmh = 3;                // slower than this while throttling counts as stuck
    float stuckSeconds = 1;                 // stuck this long: back out
    float reverseSeconds = 1.5f;            // length of a back-out
    bool avoidEdges = true;
    bool avoidObstacles = true;
    float edgeLookAheadM = 5;               // m ahead of the car (plus its stopping distance) to probe
    float edgeProbeDepthM = 4;              // m below the car's height a probe still finds ground

    // Raised when the car enters a trigger volume: this instance's listeners, then everyone's.
    Event<OpponentDriver&, Collider&> onTriggerEntered;
    static inline Event<OpponentDriver&, Collider&> AnyTriggerEntered;

    static void Fields(FieldVisitor& f, OpponentDriver& c);

    State CurrentState() const { return state_; }
    // The point driven at now; false when there is none (the car then coasts with the brakes on).
    bool TargetPosition(Vector3& out) const;
    float DistanceToTarget() const;  // m on the ground plane; infinity without a target
    VehicleController* Vehicle() const;

    void OnPhysicsStep() override;
    void OnTriggerEnter(Collider& other) override;

private:
    class WaypointContainer* Container() const;
    SceneObject* PathObject() const;  // the object whose children are the waypoints
    Transform* CurrentTarget(bool& chasing) const;
    bool GroundAt(Vector3 point) const;
    // Whether driving along `direction` for `ahead` metres keeps ground under the car and meets no wall
    // before the target (`targetRoot`'s colliders do not count).
    bool HeadingOpen(Vector3 direction, float ahead, float targetDistance, const SceneObject* targetRoot) const;
    // The open heading (degrees from the car's forward) nearest `wantedYaw`; false when none is open.
    bool FindOpenHeading(float wantedYaw, float targetDistance, const SceneObject* targetRoot, float& yaw) const;

    mutable Handle<WaypointContainer> container_;  // cached lookup of the scene's container
    State state_ = State::Driving;
    size_t waypointIndex_ = 0;
    float stuckTimer_ = 0;
    float reverseTimer_ = 0;
    float reverseSteer_ = 1;
    float probeTimer_ = 0;
    bool detour_ = false;      // the way to the target is closed; heading for detourYaw_
    bool nowhereOpen_ = false;
    float detourYaw_ = 0;      // world yaw (degrees) of the open heading being driven
};

}  // namespace kora
