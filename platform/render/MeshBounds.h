#pragma once
// An axis-aligned box in world or mesh space, in metres. An empty box (min > max) grows from the
// first point added.

#include <algorithm>

#include "platform/core/Math.h"

namespace kora {

struct MeshBounds {
    Vector3 min{1e30f, 1e30f, 1e30f};
    Vector3 max{-1e30f, -1e30f, -1e30f};

    static MeshBounds FromCenterExtents(Vector3 center, Vector3 extents) { return {center - extents, center + extents}; }
    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Extents() const { return (max - min) * 0.5f; }  // half sizes
    Vector3 Size() const { return max - min; }

    void Encapsulate(Vector3 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void Encapsulate(const MeshBounds& b) {
        if (b.IsEmpty()) return;
        Encapsulate(b.min);
        Encapsulate(b.max);
    }
    bool Contains(Vector3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    bool Intersects(const MeshBounds& b) const {
        return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y && min.z <= b.max.z &&
               max.z >= b.min.z;
    }
    // Squared distance from p to the nearest point of the box (0 inside).
    float SqrDistance(Vector3 p) const {
        float dx = std::max({min.x - p.x, 0.0f, p.x - max.x});
        float dy = std::max({min.y - p.y, 0.0f, p.y - max.y});
        float dz = std::max({min.z - p.z, 0.0f, p.z - max.z});
        return dx * dx + dy * dy + dz * dz;
    }
    // Distance along the ray to where it enters the box, or a negative value when it misses within
    // maxDistance. A ray starting inside returns 0.
    float RayHit(Vector3 origin, Vector3 direction, float maxDistance) const;

    // The box around this one after the affine transform m.
    MeshBounds Transformed(const Matrix4& m) const;
};

}  // namespace kora
