#pragma once
// Where a point of a mesh lands in its lightmap cell. The baker and the lit shader both work it out
// from the mesh's own bounds and normal, so primitives need no second UV set: a flat mesh (a plane)
// fills the cell with its one face; any other mesh gets six charts, one per axis direction, and each
// triangle goes to the chart its normal points at most. On a convex mesh the triangles of one chart
// never overlap, so every texel belongs to one spot of the surface. The shader mirrors this in GLSL.

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/render/MeshBounds.h"

namespace kora {

struct LightmapChartSpace {
    Vector3 min;                // mesh bounds
    Vector3 invSize{1, 1, 1};   // 1 / bounds size (thin axes clamped)
    int flatAxis = -1;          // 0, 1, 2 for a flat mesh (the axis it has no thickness along); -1 six charts
};

constexpr float kLightmapChartMargin = 0.06f;  // of a chart, kept clear so filtering stays in its chart

inline LightmapChartSpace LightmapChartSpaceOf(const MeshBounds& b) {
    LightmapChartSpace s;
    if (b.IsEmpty()) return s;
    Vector3 size = b.Size();
    float largest = std::max({size.x, size.y, size.z, 1e-6f});
    s.min = b.min;
    float e[3] = {size.x, size.y, size.z};
    float inv[3];
    for (int a = 0; a < 3; ++a) {
        if (e[a] < largest * 1e-3f && s.flatAxis < 0) s.flatAxis = a;
        inv[a] = 1.0f / std::max(e[a], largest * 1e-3f);
    }
    s.invSize = {inv[0], inv[1], inv[2]};
    return s;
}

// The two coordinates of the plane across `axis`, as the chart lays them out.
inline void LightmapChartAxes(int axis, int& u, int& v) {
    u = axis == 0 ? 2 : 0;
    v = axis == 1 ? 2 : 1;
}

// Cell coordinates (0..1 on both) of an object-space point with the given object-space normal.
inline void LightmapCellUv(const LightmapChartSpace& s, Vector3 p, Vector3 n, float& cu, float& cv) {
    const float q[3] = {(p.x - s.min.x) * s.invSize.x, (p.y - s.min.y) * s.invSize.y, (p.z - s.min.z) * s.invSize.z};
    int ua, va;
    if (s.flatAxis >= 0) {
        LightmapChartAxes(s.flatAxis, ua, va);
        cu = q[ua], cv = q[va];
        return;
    }
    const float an[3] = {std::abs(n.x), std::abs(n.y), std::abs(n.z)};
    int axis = an[0] >= an[1] && an[0] >= an[2] ? 0 : (an[1] >= an[2] ? 1 : 2);
    const float comp[3] = {n.x, n.y, n.z};
    int k = axis * 2 + (comp[axis] < 0 ? 1 : 0);
    LightmapChartAxes(axis, ua, va);
    const float m = kLightmapChartMargin;
    cu = (static_cast<float>(k % 3) + m + q[ua] * (1 - 2 * m)) / 3.0f;
    cv = (static_cast<float>(k / 3) + m + q[va] * (1 - 2 * m)) / 2.0f;
}

}  // namespace kora
