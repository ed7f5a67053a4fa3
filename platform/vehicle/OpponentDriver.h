#pragma once
// A computer driver for a car: every physics step it writes the inputs of the VehicleController on
// its object so the car drives at a target. The target comes from a waypoint container object (its
// WaypointContainer's chase target, else its children as a path, else the object itself), or from
// `target` set directly. It steers toward the target at full throttle, lifts in sharp turns, backs
// out with opposite lock when it has been stuck against something, and brakes and turns away when
// a ray cast ahead finds no ground (the edge of the arena).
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
    enum class State { Driving, Reversing, AvoidingEdge, Stopped };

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
    float edgeLookAheadM = 4;               // m ahead of the car (plus its stopping distance) to probe for ground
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
    float EdgeSteer(Vector3 forward) const;  // 0: ground ahead; else the side to turn to (-1 / +1), 2: none

    mutable Handle<WaypointContainer> container_;  // cached lookup of the scene's container
    State state_ = State::Driving;
    size_t waypointIndex_ = 0;
    float stuckTimer_ = 0;
    float reverseTimer_ = 0;
    float reverseSteer_ = 1;
    float edgeCheckTimer_ = 0;
    float edgeSteer_ = 0;
};

}  // namespace kora
