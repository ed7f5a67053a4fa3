#include "platform/vehicle/VehicleCameraConfig.h"

#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace kora {

KORA_REGISTER_COMPONENT(VehicleCameraConfig);

void VehicleCameraConfig::Fields(FieldVisitor& f, VehicleCameraConfig& c) {
    f("distance", c.distance);
    f("height", c.height);
    f("automatic", c.automatic);
}

// The bounds are taken in the car's own frame (each collider's corners carried into the root's
// space), so a car created turned 45 degrees gets the same camera as one facing +Z; for an upright,
// unturned car this equals the colliders' world bounds encapsulated.
bool VehicleCameraConfig::Recalculate() {
    const Transform& root = GetTransform();
    bool any = false;
    Vector3 lo, hi;
    for (Collider* c : Owner().GetComponentsInChildren<Collider>()) {
        if (c->isTrigger) continue;  // pickup and sensor volumes are not the car's body
        const Transform& t = c->GetTransform();
        Vector3 e = c->LocalHalfExtents();
        for (int corner = 0; corner < 8; ++corner) {
            Vector3 local = c->center + Vector3{corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y, corner & 4 ? e.z : -e.z};
            Vector3 p = root.InverseTransformPoint(t.TransformPoint(local));
            if (!p.IsFinite()) continue;
            if (!any) {
                lo = hi = p;
                any = true;
            }
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    if (!any) return false;
    Vector3 extents = (hi - lo) * 0.5f;
    float largest = std::max({extents.x, extents.y, extents.z});
    distance = kDistancePerExtent * largest;
    height = kHeightPerExtent * largest;
    return true;
}

// At creation, so a camera given the car straight after it is copied reads the derived values; again
// at start, for a car built piece by piece whose colliders were added after this component.
void VehicleCameraConfig::OnCreated() {
    if (automatic) Recalculate();
}

void VehicleCameraConfig::OnStart() {
    if (automatic) Recalculate();
}

}  // namespace kora
