#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace kora::Primitives {

namespace {
constexpr uint32_t kTyre = 0xFF2E2A28u;  // near-black rubber (0xAABBGGRR)
constexpr uint32_t kHub = 0xFFFFFFFFu;

void Quad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, uint32_t color = 0xFFFFFFFFu) {
    // a, b, c, d counter-clockwise seen from the front (the side n points to).
    auto base = static_cast<uint32_t>(m.vertices.size());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vector3 p[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        MeshVertex v;
        v.position = p[i];
        v.normal = n;
        v.u = uv[i][0], v.v = uv[i][1];
        v.color = color;
        m.vertices.push_back(v);
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A ring band around the X axis between (x0, r0) and (x1, r1), facing outward; smooth around.
void BandX(Mesh& m, int segments, float x0, float r0, float x1, float r1, uint32_t color) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    // Normal of the band's profile line, rotated around the axis.
    float dx = x1 - x0, dr = r1 - r0;
    float len = std::sqrt(dx * dx + dr * dr);
    float nx = len > 0 ? -dr / len : 0, nr = len > 0 ? dx / len : 1;
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * i / segments;
        float cy = std::cos(a), sz = std::sin(a);
        for (int k = 0; k < 2; ++k) {
            MeshVertex v;
            float x = k ? x1 : x0, r = k ? r1 : r0;
            v.position = {x, cy * r, sz * r};
            v.normal = Vector3{nx, cy * nr, sz * nr}.Normalized();
            v.u = static_cast<float>(i) / segments, v.v = static_cast<float>(k);
            v.color = color;
            m.vertices.push_back(v);
        }
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a = base + 2 * i, b = a + 1, c = a + 2, d = a + 3;
        // Winding chosen so the outward side is the front when x1 > x0.
        m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
    }
}

// A flat disc (or ring from rInner) at x facing +X (side = 1) or -X (side = -1).
void DiscX(Mesh& m, int segments, float x, float rInner, float rOuter, float side, uint32_t color) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * i / segments;
        float cy = std::cos(a), sz = std::sin(a);
        for (int k = 0; k < 2; ++k) {
            MeshVertex v;
            float r = k ? rOuter : rInner;
            v.position = {x, cy * r, sz * r};
            v.normal = {side, 0, 0};
            v.u = 0.5f + 0.5f * cy * r / std::max(rOuter, 1e-6f), v.v = 0.5f + 0.5f * sz * r / std::max(rOuter, 1e-6f);
            v.color = color;
            m.vertices.push_back(v);
        }
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a = base + 2 * i, b = a + 1, c = a + 2, d = a + 3;
        if (side > 0)
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        else
            m.indices.insert(m.indices.end(), {a, d, b, a, c, d});
    }
}

// Flips every triangle whose winding disagrees with its vertex normals, so each generator can list
// corners in whatever order is easiest and still come out front-facing (see Mesh.h).
void OrientToNormals(Mesh& m) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MeshVertex& a = m.vertices[m.indices[i]];
        const MeshVertex& b = m.vertices[m.indices[i + 1]];
        const MeshVertex& c = m.vertices[m.indices[i + 2]];
        Vector3 g = Vector3::Cross(c.position - a.position, b.position - a.position);
        if (Vector3::Dot(g, a.normal + b.normal + c.normal) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// Rotates a mesh built around the X axis so its axis is Y (for the cylinder).
void AxisXToY(Mesh& m) {
    for (auto& v : m.vertices) {
        v.position = {-v.position.y, v.position.x, v.position.z};
        v.normal = {-v.normal.y, v.normal.x, v.normal.z};
    }
}
}  // namespace

Mesh Box() {
    Mesh m;
    const float h = 0.5f;
    // +X, -X, +Y, -Y, +Z, -Z faces.
    Quad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    Quad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    Quad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    Quad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    Quad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    Quad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    OrientToNormals(m);
    m.RecalculateBounds();
    return m;
}

Mesh Cylinder(int segments) {
    segments = std::clamp(segments, 3, 128);
    Mesh m;
    BandX(m, segments, -0.5f, 0.5f, 0.5f, 0.5f, 0xFFFFFFFFu);
    DiscX(m, segments, 0.5f, 0, 0.5f, 1, 0xFFFFFFFFu);
    DiscX(m, segments, -0.5f, 0, 0.5f, -1, 0xFFFFFFFFu);
    AxisXToY(m);
    OrientToNormals(m);
    m.RecalculateBounds();
    return m;
}

Mesh Sphere(int segments, int rings) {
    segments = std::clamp(segments, 3, 128);
    rings = std::clamp(rings, 2, 64);
    Mesh m;
    for (int r = 0; r <= rings; ++r) {
        float phi = kPi * r / rings;  // 0 at the top
        for (int s = 0; s <= segments; ++s) {
            float theta = 2 * kPi * s / segments;
            Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            MeshVertex v;
            v.position = n * 0.5f;
            v.normal = n;
            v.u = static_cast<float>(s) / segments, v.v = 1.0f - static_cast<float>(r) / rings;
            m.vertices.push_back(v);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            auto a = static_cast<uint32_t>(r * (segments + 1) + s), b = a + 1;
            auto c = static_cast<uint32_t>(a + segments + 1), d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    OrientToNormals(m);
    m.RecalculateBounds();
    return m;
}

Mesh Plane(int divisions) {
    divisions = std::clamp(divisions, 1, 256);
    Mesh m;
    const int n = divisions + 1;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            MeshVertex v;
            float fx = static_cast<float>(x) / divisions, fz = static_cast<float>(z) / divisions;
            v.position = {fx - 0.5f, 0, fz - 0.5f};
            v.normal = {0, 1, 0};
            v.u = fx, v.v = fz;
            m.vertices.push_back(v);
        }
    for (int z = 0; z < divisions; ++z)
        for (int x = 0; x < divisions; ++x) {
            auto a = static_cast<uint32_t>(z * n + x), b = a + 1;
            auto c = static_cast<uint32_t>(a + n), d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
        }
    OrientToNormals(m);
    m.RecalculateBounds();
    return m;
}

Mesh Wheel(int segments) {
    segments = std::clamp(segments, 6, 128);
    Mesh m;
    // Tread with rounded shoulders, sidewalls, then a hub standing slightly proud on both sides.
    BandX(m, segments, -0.38f, 0.5f, 0.38f, 0.5f, kTyre);
    BandX(m, segments, 0.38f, 0.5f, 0.5f, 0.43f, kTyre);
    BandX(m, segments, -0.5f, 0.43f, -0.38f, 0.5f, kTyre);
    for (float side : {1.0f, -1.0f}) {
        DiscX(m, segments, 0.5f * side, 0.3f, 0.43f, side, kTyre);
        // Hub rim: a short band out to the hub face, then the face.
        if (side > 0)
            BandX(m, segments, 0.5f, 0.3f, 0.53f, 0.28f, kHub);
        else
            BandX(m, segments, -0.53f, 0.28f, -0.5f, 0.3f, kHub);
        DiscX(m, segments, 0.53f * side, 0, 0.28f, side, kHub);
    }
    // Keep the unit width: the hubs stand 3 cm proud, so squeeze X back into -0.5..0.5.
    for (auto& v : m.vertices) v.position.x *= 0.5f / 0.53f;
    OrientToNormals(m);
    m.RecalculateBounds();
    return m;
}

Mesh Ramp() {
    Mesh m;
    const float h = 0.5f;
    Vector3 slopeN = Vector3{0, 1, -1}.Normalized();
    Quad(m, {-h, -h, -h}, {-h, h, h}, {h, h, h}, {h, -h, -h}, slopeN);          // slope
    Quad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});     // bottom
    Quad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});          // tall back
    auto tri = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 n) {
        auto base = static_cast<uint32_t>(m.vertices.size());
        for (Vector3 p : {a, b, c}) {
            MeshVertex v;
            v.position = p;
            v.normal = n;
            v.u = p.z + 0.5f, v.v = p.y + 0.5f;
            m.vertices.push_back(v);
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    };
    tri({h, -h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    tri({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-1, 0, 0});
    OrientToNormals(m);
    m.RecalculateBounds();
    return m;
}

Mesh BevelBox(Vector3 size, float bevel) {
    Vector3 e = size * 0.5f;
    float b = std::clamp(bevel, 0.0f, std::min({e.x, e.y, e.z}) * 0.95f);
    Mesh m;
    // The chamfered box is the convex hull of 24 points (full extent on one axis, pulled in by the
    // bevel on the other two); its faces are the 6 big faces, 12 edge strips and 8 corner triangles.
    auto P = [&](int axis, int s0, int s1, int s2) {
        // axis: which component stays at full extent; s* signs for x, y, z.
        Vector3 p{s0 * (e.x - b), s1 * (e.y - b), s2 * (e.z - b)};
        if (axis == 0) p.x = s0 * e.x;
        if (axis == 1) p.y = s1 * e.y;
        if (axis == 2) p.z = s2 * e.z;
        return p;
    };
    auto addPoly = [&](std::vector<Vector3> pts) {
        // Orders a convex planar polygon counter-clockwise seen from outside, then fans it.
        Vector3 c;
        for (auto& p : pts) c += p;
        c = c / static_cast<float>(pts.size());
        Vector3 n = c.Normalized();
        // Face normal from the polygon plane, facing away from the centre.
        Vector3 u = (pts[0] - c).Normalized();
        Vector3 w = Vector3::Cross(n, u);
        std::sort(pts.begin(), pts.end(), [&](Vector3 a, Vector3 bb) {
            float aa = std::atan2(Vector3::Dot(a - c, w), Vector3::Dot(a - c, u));
            float ab = std::atan2(Vector3::Dot(bb - c, w), Vector3::Dot(bb - c, u));
            return aa > ab;
        });
        Vector3 fn = Vector3::Cross(pts[2] - pts[0], pts[1] - pts[0]).Normalized();
        if (Vector3::Dot(fn, c) < 0) {
            std::reverse(pts.begin(), pts.end());
            fn = -fn;
        }
        auto base = static_cast<uint32_t>(m.vertices.size());
        for (auto& p : pts) {
            MeshVertex v;
            v.position = p;
            v.normal = fn;
            Vector3 an{std::abs(fn.x), std::abs(fn.y), std::abs(fn.z)};
            if (an.x >= an.y && an.x >= an.z)
                v.u = p.z / size.z + 0.5f, v.v = p.y / size.y + 0.5f;
            else if (an.y >= an.z)
                v.u = p.x / size.x + 0.5f, v.v = p.z / size.z + 0.5f;
            else
                v.u = p.x / size.x + 0.5f, v.v = p.y / size.y + 0.5f;
            m.vertices.push_back(v);
        }
        for (uint32_t i = 1; i + 1 < pts.size(); ++i) m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int s = -1; s <= 1; s += 2) {
            std::vector<Vector3> pts;
            for (int a = -1; a <= 1; a += 2)
                for (int c = -1; c <= 1; c += 2) {
                    int sg[3];
                    sg[axis] = s;
                    sg[(axis + 1) % 3] = a;
                    sg[(axis + 2) % 3] = c;
                    pts.push_back(P(axis, sg[0], sg[1], sg[2]));
                }
            addPoly(pts);
        }
    if (b > 0) {
        // Edge strips: between the faces of two axes, along the third.
        for (int along = 0; along < 3; ++along) {
            int a1 = (along + 1) % 3, a2 = (along + 2) % 3;
            for (int s1 = -1; s1 <= 1; s1 += 2)
                for (int s2 = -1; s2 <= 1; s2 += 2) {
                    std::vector<Vector3> pts;
                    for (int t = -1; t <= 1; t += 2)
                        for (int which : {a1, a2}) {
                            int sg[3];
                            sg[along] = t, sg[a1] = s1, sg[a2] = s2;
                            pts.push_back(P(which, sg[0], sg[1], sg[2]));
                        }
                    addPoly(pts);
                }
        }
        // Corner triangles.
        for (int sx = -1; sx <= 1; sx += 2)
            for (int sy = -1; sy <= 1; sy += 2)
                for (int sz = -1; sz <= 1; sz += 2) addPoly({P(0, sx, sy, sz), P(1, sx, sy, sz), P(2, sx, sy, sz)});
    }
    OrientToNormals(m);
    m.RecalculateBounds();
    return m;
}

bool Make(std::string_view name, Mesh& out) {
    if (name == "Box") out = Box();
    else if (name == "Cylinder") out = Cylinder();
    else if (name == "Sphere") out = Sphere();
    else if (name == "Plane") out = Plane();
    else if (name == "Wheel") out = Wheel();
    else if (name == "Ramp") out = Ramp();
    else if (name == "RoundedBox") out = BevelBox({1, 1, 1}, 0.14f);
    else return false;
    return true;
}

bool IsPrimitiveName(std::string_view name) {
    return name == "Box" || name == "Cylinder" || name == "Sphere" || name == "Plane" || name == "Wheel" ||
           name == "Ramp" || name == "RoundedBox";
}

}  // namespace kora::Primitives
