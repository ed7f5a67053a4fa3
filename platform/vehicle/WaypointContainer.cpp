/*
 * Reads the path straight from the owner's children on each call and caches nothing, so adding,
 * removing or reordering children changes the waypoints, with index 0 the first child.
 */
#include "platform/vehicle/WaypointContainer.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace kora {

KORA_REGISTER_COMPONENT(WaypointContainer);

void WaypointContainer::Fields(FieldVisitor& f, WaypointContainer& c) {
    f("target", c.target);
    f("loop", c.loop);
}

size_t WaypointContainer::WaypointCount() const { return Owner().ChildCount(); }

Transform* WaypointContainer::Waypoint(size_t index) const {
    SceneObject* child = Owner().Child(index);
    return child ? &child->GetTransform() : nullptr;
}

}  // namespace kora
