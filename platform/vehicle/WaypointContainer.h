#pragma once
// Where the opponent drivers go. The game sets `target` (the arena sets the player's car, so every
// opponent hunts it); while it is empty the drivers follow this object's children in order, as a
// path of waypoints, and with no children they drive to this object itself.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace kora {

class Transform;

class WaypointContainer final : public Component {
public:
    Handle<Transform> target;  // chase target; empty: follow the waypoints
    bool loop = true;          // after the last waypoint, start again at the first

    static void Fields(FieldVisitor& f, WaypointContainer& c);

    void SetTarget(Transform* t) { target = t; }
    size_t WaypointCount() const;
    Transform* Waypoint(size_t index) const;  // nullptr out of range
};

}  // namespace kora
