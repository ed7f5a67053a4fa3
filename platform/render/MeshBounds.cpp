/*
 * Answers ray and transform queries on axis-aligned boxes, working axis by axis without touching
 * mesh triangles.
 */
#include "platform/render/MeshBounds.h"

#include <cmath>

namespace kora {

// Narrows the interval [0, maxDistance] by the ray's span between each pair of faces. Returns the
// entry distance in multiples of direction's length, 0 when the origin is inside, or -1 on a miss.
float MeshBounds::RayHit(Vector3 origin, Vector3 direction, float maxDistance) const {
    float tMin = 0, tMax = maxDistance;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these faces never crosses them, so only its origin decides, and the
        // division below is avoided.
        if (std::abs(d[axis]) < 1e-9f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return -1;
            continue;
        }
        float inv = 1.0f / d[axis];
        float t0 = (lo[axis] - o[axis]) * inv, t1 = (hi[axis] - o[axis]) * inv;
        // Travelling backwards meets the high face first: from 5 along -1, a box 2..4 gives 3 and
        // 1, swapped to 1 and 3.
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax) return -1;
    }
    return tMin;
}

MeshBounds MeshBounds::Transformed(const Matrix4& m) const {
    if (IsEmpty()) return *this;
    // Centre moves with the full transform; extents grow by the absolute rotation-scale part.
    Vector3 c = Center(), e = Extents();
    Vector3 nc{m.At(0, 0) * c.x + m.At(0, 1) * c.y + m.At(0, 2) * c.z + m.At(0, 3),
               m.At(1, 0) * c.x + m.At(1, 1) * c.y + m.At(1, 2) * c.z + m.At(1, 3),
               m.At(2, 0) * c.x + m.At(2, 1) * c.y + m.At(2, 2) * c.z + m.At(2, 3)};
    // Absolute values stop opposite signs cancelling, so the result encloses the rotated box:
    // extents of 1 turned 45 degrees about z become about 1.41 in x and y.
    Vector3 ne{std::abs(m.At(0, 0)) * e.x + std::abs(m.At(0, 1)) * e.y + std::abs(m.At(0, 2)) * e.z,
               std::abs(m.At(1, 0)) * e.x + std::abs(m.At(1, 1)) * e.y + std::abs(m.At(1, 2)) * e.z,
               std::abs(m.At(2, 0)) * e.x + std::abs(m.At(2, 1)) * e.y + std::abs(m.At(2, 2)) * e.z};
    return FromCenterExtents(nc, ne);
}

}  // namespace kora
