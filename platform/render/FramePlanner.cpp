#include "platform/render/FramePlanner.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/BakedLightmaps.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderScene.h"

namespace kora {

namespace {

// View-volume planes (normalised), inside where a*x + b*y + c*z + d >= 0.
struct Frustum {
    float p[6][4];
    explicit Frustum(const Matrix4& vp) {
        for (int i = 0; i < 6; ++i) {
            int row = i / 2;
            float sign = (i % 2) ? -1.0f : 1.0f;
            float n = 0;
            for (int c = 0; c < 4; ++c) {
                p[i][c] = vp.At(3, c) + sign * vp.At(row, c);
                if (c < 3) n += p[i][c] * p[i][c];
            }
            n = std::sqrt(n);
            if (n > 0)
                for (float& v : p[i]) v /= n;
        }
    }
    bool Visible(const MeshBounds& b) const {
        for (const auto& pl : p) {
            float x = pl[0] > 0 ? b.max.x : b.min.x;
            float y = pl[1] > 0 ? b.max.y : b.min.y;
            float z = pl[2] > 0 ? b.max.z : b.min.z;
            if (pl[0] * x + pl[1] * y + pl[2] * z + pl[3] < 0) return false;
        }
        return true;
    }
    bool Visible(Vector3 c, float radius) const {
        for (const auto& pl : p)
            if (pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] < -radius) return false;
        return true;
    }
};

void SetRows(InstanceData& d, const Matrix4& m) {
    for (int c = 0; c < 4; ++c) {
        d.row0[c] = m.At(0, c);
        d.row1[c] = m.At(1, c);
        d.row2[c] = m.At(2, c);
    }
}

InstanceData InstanceOf(const Matrix4& m, const MeshRenderer& r) {
    InstanceData d{};
    SetRows(d, m);
    float a = r.transparent ? r.color.a * Mathf::Clamp01(r.alpha) : 1.0f;
    d.color[0] = r.color.r, d.color[1] = r.color.g, d.color[2] = r.color.b, d.color[3] = a;
    d.emissive[0] = r.emissiveColor.r, d.emissive[1] = r.emissiveColor.g, d.emissive[2] = r.emissiveColor.b;
    d.emissive[3] = r.receiveShadows ? 1.0f : 0.0f;
    d.surface[0] = Mathf::Clamp01(r.gloss), d.surface[1] = Mathf::Clamp01(r.metallic);
    d.surface[2] = r.tilingU, d.surface[3] = r.tilingV;
    return d;
}

// The one instance of a merged static cell: identity, white, and "take shadow receipt from the
// vertices" (emissive.a < 0).
InstanceData MergedInstance() {
    InstanceData d{};
    SetRows(d, Matrix4{});
    for (float& c : d.color) c = 1;
    d.emissive[3] = -1;
    d.surface[2] = d.surface[3] = 1;
    return d;
}

uint32_t PackRgba(Color c) {
    auto b = [](float f) { return static_cast<uint32_t>(Mathf::Clamp01(f) * 255.0f + 0.5f); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

void AtlasCell(SpriteShape s, float& u0, float& v0, float& u1, float& v1) {
    int i = static_cast<int>(s);
    u0 = static_cast<float>(i % 4) * 0.25f, v0 = static_cast<float>(i / 4) * 0.5f;
    // A texel in, so filtering never reads the neighbour cell (atlas 512 x 256).
    const float insetU = 1.0f / 512.0f, insetV = 1.0f / 256.0f;
    u1 = u0 + 0.25f - insetU, v1 = v0 + 0.5f - insetV;
    u0 += insetU, v0 += insetV;
}

void PushQuad(std::vector<SpriteVertex>& out, Vector3 a, Vector3 b, Vector3 c, Vector3 d, SpriteShape shape,
              uint32_t rgba) {
    float u0, v0, u1, v1;
    AtlasCell(shape, u0, v0, u1, v1);
    out.push_back({a.x, a.y, a.z, u0, v0, rgba});
    out.push_back({b.x, b.y, b.z, u1, v0, rgba});
    out.push_back({c.x, c.y, c.z, u1, v1, rgba});
    out.push_back({d.x, d.y, d.z, u0, v1, rgba});
}

// The sun's box around the camera, half its side, and the map's texels across it. Medium keeps
// 7.8 cm a texel, so a car's shadow is drawn exactly as sharp as in a wider box, but reaches
// 40 m ahead and not 64: the shadows it leaves out lie where a shadow is a few pixels, and the
// road beyond the box draws with the cheaper unshadowed shader. Fewer receivers and casters fall
// into the box; the map's own size costs next to nothing.
float ShadowRadius(const QualityLevel& q) { return q.antiAliasing >= 2 ? 55.0f : 25.0f; }
int ShadowMapSize(const QualityLevel& q) { return q.antiAliasing >= 2 ? 2048 : 640; }

// Round shapes far from the camera (trees, bushes, hills, posts, the wheels of distant cars) take
// a coarser copy of their primitive: a third of the triangles or less. Two things make a shape far
// enough. Its distance, a share of the level's draw distance (48 m on Low, 90 m on Medium). Or its
// size on the screen: twelve segments stray from the true outline by 3.4 % of the radius, under
// a pixel while the shape is at most kCoarseRadiusPixels across its radius, so a tree's crown 30 m
// off or a traffic car's wheel 10 m off looks the same from either copy. Twelve segments keep the
// bounds exactly those of the full shape, so the lightmap layout does not move.
float LowDetailMetres(const QualityLevel& q) { return (q.drawDistance > 0 ? q.drawDistance : 300.0f) * 0.3f; }
constexpr float kCoarseRadiusPixels = 24;

// Pixels on the 3D view per metre at one metre's distance: divided by the distance, how large a
// metre looks there.
float PixelsPerMetre(const FramePlan& plan, const FramePlanner::Inputs& in) {
    const float viewHeight = static_cast<float>(in.screenHeight) * std::max(in.quality.resolutionScale, 0.0f);
    return plan.projection.At(1, 1) * viewHeight * 0.5f;
}

const Mesh* LowDetail(const MeshRenderer& r, const Mesh* full, const MeshBounds& world, float distance,
                      float lowDetailMetres, float pixelsPerMetre) {
    if (r.HasMeshOverride()) return full;
    if (distance < lowDetailMetres) {
        Vector3 e = world.Extents();
        float radiusPixels = std::max(e.x, std::max(e.y, e.z)) * pixelsPerMetre / std::max(distance, 1e-3f);
        if (radiusPixels >= kCoarseRadiusPixels) return full;
    }
    static const Mesh sphere = Primitives::Sphere(12, 6);
    static const Mesh cylinder = Primitives::Cylinder(12);
    static const Mesh wheel = Primitives::Wheel(12);
    if (r.mesh == "Sphere") return &sphere;
    if (r.mesh == "Cylinder") return &cylinder;
    if (r.mesh == "Wheel") return &wheel;
    return full;
}

// The shadow map keeps only outlines, at several centimetres a texel: a round shape casts the same
// shadow from its coarse copy at any distance, and the shadow pass sends the driver far fewer
// triangles (trees and wheels were most of them).
const Mesh* ShadowDetail(const MeshRenderer& r, const Mesh* full) { return LowDetail(r, full, {}, 0, 0, 0); }

}  // namespace

void FramePlanner::Reset() {
    batcher_.Clear();
    flareFade_.clear();
}

void FramePlanner::BeginFrame(World& world) {
    RenderScene* scene = RenderScene::Find(world);
    static const std::vector<MeshRenderer*> none;
    batcher_.Update(scene ? scene->renderers : none);
}

void FramePlanner::Plan(World& world, const Inputs& in, FramePlan& out) {
    out.Clear();
    if (!in.camera) return;
    const Camera& cam = *in.camera;
    const Transform& ct = cam.GetTransform();
    out.camera = &cam;
    out.view = cam.ViewMatrix();
    out.projection = cam.ProjectionMatrix();
    out.viewProjection = out.projection * out.view;
    out.cameraPosition = ct.Position();
    out.cameraForward = ct.Forward();
    out.farClip = cam.farClip;
    out.clearMode = static_cast<int>(cam.clearFlags);
    out.clearColor = cam.clearColor;
    out.quality = in.quality;
    out.look = SceneLook::Current(world);

    RenderScene* scene = RenderScene::Find(world);
    static const RenderScene empty{};
    const RenderScene& s = scene ? *scene : empty;

    // The sun: the first directional light, else the scene look's.
    out.sunDirection = out.look.sunDirection.Normalized();
    out.sunColor = out.look.sunColor;
    out.sunIntensity = out.look.sunIntensity;
    for (const Light* l : s.lights)
        if (l->type == Light::Type::Directional) {
            out.sunDirection = l->Direction().Normalized();
            out.sunColor = l->color;
            out.sunIntensity = l->intensity;
            break;
        }

    // The lightmaps stand in for the static lamps' per-pixel light. A level that lights per vertex
    // has no per-pixel work to save, and its vertex light matches the baked look, so it keeps that.
    if (!s.lightmaps.empty() && in.quality.perPixelLighting)
        for (const BakedLightmaps::Map& m : s.lightmaps.back()->Maps()) out.lightmaps.push_back(m.texture);
    CollectLights(s, in, out);
    // The shadow map first: the batches then know which receivers it reaches.
    if (in.quality.shadows && out.sunIntensity > 0 && out.sunDirection.y < -0.05f) {
        out.shadowMode = FramePlan::ShadowMode::Map;
        AddShadowCasters(s, out);
    } else {
        out.shadowMode = FramePlan::ShadowMode::Blob;
    }
    AddMeshBatches(s, in, out);
    AddBlobShadows(s, out);
    AddParticles(s, out);
    AddFlares(s, in, out);
}

void FramePlanner::CollectLights(const RenderScene& s, const Inputs& in, FramePlan& out) {
    const Camera& cam = *in.camera;
    Frustum fr(out.viewProjection);
    float cullDistance = std::min(cam.farClip, in.quality.drawDistance > 0 ? in.quality.drawDistance : cam.farClip);
    bool sunTaken = false;
    struct Candidate {
        FrameLight light;
        float distance;
    };
    std::vector<Candidate> found;
    for (const Light* l : s.lights) {
        if (l->intensity <= 0) continue;
        FrameLight f;
        f.color = l->color;
        f.intensity = l->intensity;
        f.cullingMask = static_cast<unsigned>(l->cullingMask);
        f.perVertex = l->renderMode == Light::RenderMode::PerVertex || !in.quality.perPixelLighting;
        f.baked = l->baked && !out.lightmaps.empty();
        f.direction = l->Direction().Normalized();
        float distance = 0;
        if (l->type == Light::Type::Directional) {
            if (!sunTaken) {
                sunTaken = true;  // drawn as the sun
                continue;
            }
            f.kind = FrameLight::Kind::Directional;
        } else {
            f.kind = l->type == Light::Type::Spot ? FrameLight::Kind::Spot : FrameLight::Kind::Point;
            f.position = l->Position();
            f.range = std::max(l->range, 0.01f);
            distance = Vector3::Distance(f.position, out.cameraPosition);
            if (distance - f.range > cullDistance || !fr.Visible(f.position, f.range)) continue;
            if (f.kind == FrameLight::Kind::Spot) {
                float half = Mathf::Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad;
                f.cosOuter = std::cos(half);
                f.cosInner = std::cos(half * 0.7f);
            }
        }
        found.push_back({f, distance});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    for (size_t i = 0; i < found.size() && i < static_cast<size_t>(kMaxFrameLights); ++i)
        out.lights.push_back(found[i].light);
}

void FramePlanner::PickLights(const FramePlan& plan, const MeshBounds& b, int layer, uint8_t* out,
                              bool lightmapped) const {
    std::fill(out, out + kLightsPerObject, kNoLight);
    std::pair<float, int> best[kMaxFrameLights];
    int n = 0;
    Vector3 center = b.Center();
    float radius = b.Extents().Magnitude();
    for (int i = 0; i < static_cast<int>(plan.lights.size()); ++i) {
        const FrameLight& l = plan.lights[static_cast<size_t>(i)];
        if (!((l.cullingMask >> (layer & 31)) & 1u) || (lightmapped && l.baked)) continue;
        float score;
        if (l.kind == FrameLight::Kind::Directional) {
            score = 1e9f;
        } else {
            float d2 = b.SqrDistance(l.position);
            float r2 = l.range * l.range;
            if (d2 >= r2) continue;
            if (l.kind == FrameLight::Kind::Spot && !b.Contains(l.position)) {
                // Skip boxes wholly behind or beside the cone.
                Vector3 to = center - l.position;
                float dist = to.Magnitude();
                float cosToCenter = dist > 0 ? Vector3::Dot(to / dist, l.direction) : 1;
                float angle = std::acos(Mathf::Clamp(cosToCenter, -1.0f, 1.0f));
                float spread = std::acos(Mathf::Clamp(l.cosOuter, -1.0f, 1.0f)) + std::atan2(radius, dist);
                if (angle > spread) continue;
            }
            score = l.intensity * (1 - d2 / r2);
        }
        best[n++] = {score, i};
    }
    int take = std::min(n, kLightsPerObject);
    std::partial_sort(best, best + take, best + n, [](const auto& a, const auto& c) { return a.first > c.first; });
    for (int i = 0; i < take; ++i) out[i] = static_cast<uint8_t>(best[i].second);
}

namespace {
// Whether any light an instance takes is lit per pixel.
bool TakesPerPixelLight(const FramePlan& plan, const InstanceData& inst) {
    for (uint8_t i : inst.lights)
        if (i != kNoLight && i < plan.lights.size() && !plan.lights[i].perVertex) return true;
    return false;
}

// The per-pixel lights an instance takes, in its order; how many.
int PixelLights(const FramePlan& plan, const InstanceData& inst, uint8_t* out) {
    int n = 0;
    for (uint8_t i : inst.lights)
        if (i != kNoLight && i < plan.lights.size() && !plan.lights[i].perVertex) out[n++] = i;
    return n;
}

// Lets the back end hand a batch its lights as uniforms of the draw's own. Instances under
// different lamps (traffic cars, mostly) cannot share them: below High they take them at their
// vertices, where the list by object costs a few thousand vertices a loop instead of every pixel a
// loop and a gather of each lamp's values. Splitting the instances by lamps instead costs more
// draws than it saves. High keeps the lamps' highlights on every surface.
void SetDrawLights(const FramePlan& plan, DrawBatch& b) {
    b.drawLightCount = 0;
    b.lightsAtVertices = false;
    if (!b.perPixelLights || b.instanceCount == 0) return;
    const bool high = plan.quality.antiAliasing >= 2;
    uint8_t first[kLightsPerObject];
    const int n = PixelLights(plan, plan.instances[b.firstInstance], first);
    for (uint32_t k = 1; k < b.instanceCount; ++k) {
        uint8_t other[kLightsPerObject];
        if (PixelLights(plan, plan.instances[b.firstInstance + k], other) != n ||
            !std::equal(first, first + n, other)) {
            b.lightsAtVertices = !high;
            return;
        }
    }
    std::copy(first, first + n, b.drawLights);
    b.drawLightCount = n;
    b.lightsAtVertices = n > 3 && !high;
}
}  // namespace

void FramePlanner::AddMeshBatches(const RenderScene& s, const Inputs& in, FramePlan& out) {
    const Camera& cam = *in.camera;
    Frustum fr(out.viewProjection);
    // What lies outside the shadow map's box, or takes no per-pixel light, is drawn with the
    // shader variant that leaves that work out: a software rasteriser pays for it on every pixel.
    const bool mapped = out.shadow.enabled;
    Frustum shadowBox(mapped ? out.shadow.lightViewProj : Matrix4{});
    float cullDistance = std::min(cam.farClip, in.quality.drawDistance > 0 ? in.quality.drawDistance : cam.farClip);
    float cull2 = cullDistance * cullDistance;
    const float lowDetailMetres = LowDetailMetres(in.quality), pixelsPerMetre = PixelsPerMetre(out, in);
    occluders_.clear();

    for (const auto& [key, cell] : batcher_.Cells()) {
        if (!cam.Draws(key.layer)) continue;
        if (cell.bounds.SqrDistance(out.cameraPosition) > cull2 || !fr.Visible(cell.bounds)) {
            out.culledObjects += cell.memberCount;
            continue;
        }
        InstanceData inst = MergedInstance();
        PickLights(out, cell.bounds, key.layer, inst.lights);
        DrawBatch b;
        b.mesh = &cell.mesh;
        b.texture = key.texture;
        b.merged = true;
        b.perPixelLights = TakesPerPixelLight(out, inst);
        b.shadowed = mapped && shadowBox.Visible(cell.bounds);
        b.firstInstance = static_cast<uint32_t>(out.instances.size());
        b.instanceCount = 1;
        b.sortDistance = std::sqrt(cell.bounds.SqrDistance(out.cameraPosition));
        out.instances.push_back(inst);
        SetDrawLights(out, b);
        out.opaque.push_back(std::move(b));
        out.visibleObjects += cell.memberCount;
        out.triangles += cell.mesh.TriangleCount();
        out.vertices += cell.mesh.vertices.size();
        occluders_.insert(occluders_.end(), cell.memberBounds.begin(), cell.memberBounds.end());
    }

    // Moving objects: one instanced draw per mesh and texture.
    struct Group {
        std::vector<InstanceData> instances;
        float nearest = 1e30f;
    };
    std::map<std::tuple<const Mesh*, std::string, int, bool, bool>, Group> groups;
    const int lightmapCount = static_cast<int>(out.lightmaps.size());
    for (const MeshRenderer* r : s.renderers) {
        if (batcher_.IsBatched(r)) continue;
        const Mesh* mesh = r->ResolvedMesh();
        if (!mesh || mesh->indices.empty()) continue;
        int layer = r->Owner().layer;
        if (!cam.Draws(layer)) continue;
        Matrix4 m = r->GetTransform().LocalToWorld();
        MeshBounds b = mesh->GetBounds().Transformed(m);
        const float distance2 = b.SqrDistance(out.cameraPosition);
        if (distance2 > cull2 || !fr.Visible(b)) {
            ++out.culledObjects;
            continue;
        }
        mesh = LowDetail(*r, mesh, b, std::sqrt(distance2), lowDetailMetres, pixelsPerMetre);
        ++out.visibleObjects;
        out.triangles += mesh->TriangleCount();
        out.vertices += mesh->vertices.size();
        InstanceData inst = InstanceOf(m, *r);
        const int lightmap = !r->transparent && r->lightmapIndex >= 0 && r->lightmapIndex < lightmapCount ? r->lightmapIndex : -1;
        if (lightmap >= 0) {
            inst.lightmap[0] = r->lightmapScaleU, inst.lightmap[1] = r->lightmapScaleV;
            inst.lightmap[2] = r->lightmapOffsetU, inst.lightmap[3] = r->lightmapOffsetV;
        }
        PickLights(out, b, layer, inst.lights, lightmap >= 0);
        const bool perPixel = TakesPerPixelLight(out, inst);
        const bool shadowed = mapped && r->receiveShadows && shadowBox.Visible(b);
        if (r->transparent) {
            DrawBatch t;
            t.perPixelLights = perPixel;
            t.shadowed = shadowed;
            t.mesh = mesh;
            t.texture = r->texture;
            t.transparent = true;
            t.firstInstance = static_cast<uint32_t>(out.instances.size());
            t.instanceCount = 1;
            t.sortDistance = Vector3::Distance(b.Center(), out.cameraPosition);
            out.instances.push_back(inst);
            SetDrawLights(out, t);
            out.transparent.push_back(std::move(t));
            continue;
        }
        occluders_.push_back(b);
        Group& g = groups[{mesh, r->texture, lightmap, perPixel, shadowed}];
        g.instances.push_back(inst);
        g.nearest = std::min(g.nearest, std::sqrt(b.SqrDistance(out.cameraPosition)));
    }
    for (auto& [key, g] : groups) {
        DrawBatch b;
        b.mesh = std::get<0>(key);
        b.texture = std::get<1>(key);
        b.lightmap = std::get<2>(key);
        b.perPixelLights = std::get<3>(key);
        b.shadowed = std::get<4>(key);
        b.firstInstance = static_cast<uint32_t>(out.instances.size());
        b.instanceCount = static_cast<uint32_t>(g.instances.size());
        b.sortDistance = g.nearest;
        out.instances.insert(out.instances.end(), g.instances.begin(), g.instances.end());
        SetDrawLights(out, b);
        out.opaque.push_back(std::move(b));
    }
    // Front to back: the near road and cars fill the depth buffer first, so the pixels of what lies
    // behind them fail the depth test before any shading (a software rasteriser's biggest cost).
    std::stable_sort(out.opaque.begin(), out.opaque.end(),
                     [](const DrawBatch& a, const DrawBatch& b) { return a.sortDistance < b.sortDistance; });
    std::stable_sort(out.transparent.begin(), out.transparent.end(),
                     [](const DrawBatch& a, const DrawBatch& b) { return a.sortDistance > b.sortDistance; });
}

void FramePlanner::AddShadowCasters(const RenderScene& s, FramePlan& out) {
    const float radius = ShadowRadius(out.quality);
    ShadowPlan& sp = out.shadow;
    sp.enabled = true;
    sp.mapSize = ShadowMapSize(out.quality);
    sp.softFilter = out.quality.antiAliasing >= 2;

    // A box of the map's size ahead of the camera, seen from the sun; snapped to whole texels so the
    // edges do not crawl as the camera moves.
    Vector3 flatForward{out.cameraForward.x, 0, out.cameraForward.z};
    flatForward = flatForward.SqrMagnitude() > 1e-6f ? flatForward.Normalized() : Vector3::Forward();
    Vector3 focus = out.cameraPosition + flatForward * (radius * 0.6f);
    Quaternion rot = Quaternion::LookRotation(out.sunDirection,
                                              std::abs(out.sunDirection.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    const float backDistance = 80;
    Matrix4 atOrigin = Matrix4::View(Vector3::Zero(), rot);
    Vector3 fl = atOrigin.MultiplyPoint(focus);
    float texel = 2 * radius / static_cast<float>(sp.mapSize);
    fl.x = std::floor(fl.x / texel) * texel;
    fl.y = std::floor(fl.y / texel) * texel;
    Vector3 snapped = rot * Vector3{fl.x, fl.y, fl.z};
    Matrix4 view = Matrix4::View(snapped - out.sunDirection * backDistance, rot);
    Matrix4 proj = Matrix4::Orthographic(-radius, radius, -radius, radius, 0.5f, backDistance + radius * 2);
    sp.lightViewProj = proj * view;

    Frustum fr(sp.lightViewProj);
    for (const auto& [key, cell] : batcher_.Cells()) {
        if (!key.castShadows || !fr.Visible(cell.bounds)) continue;
        DrawBatch b;
        b.mesh = &cell.mesh;
        b.merged = true;
        b.firstInstance = static_cast<uint32_t>(out.instances.size());
        b.instanceCount = 1;
        out.instances.push_back(MergedInstance());
        out.shadowCasters.push_back(std::move(b));
        out.shadowTriangles += cell.mesh.TriangleCount();
    }
    std::map<const Mesh*, std::vector<InstanceData>> groups;
    for (const MeshRenderer* r : s.renderers) {
        if (!r->castShadows || r->transparent || batcher_.IsBatched(r)) continue;
        const Mesh* mesh = r->ResolvedMesh();
        if (!mesh || mesh->indices.empty()) continue;
        Matrix4 m = r->GetTransform().LocalToWorld();
        MeshBounds wb = mesh->GetBounds().Transformed(m);
        if (!fr.Visible(wb)) continue;
        mesh = ShadowDetail(*r, mesh);
        InstanceData d{};
        SetRows(d, m);
        groups[mesh].push_back(d);
        out.shadowTriangles += mesh->TriangleCount();
    }
    for (auto& [mesh, list] : groups) {
        DrawBatch b;
        b.mesh = mesh;
        b.firstInstance = static_cast<uint32_t>(out.instances.size());
        b.instanceCount = static_cast<uint32_t>(list.size());
        out.instances.insert(out.instances.end(), list.begin(), list.end());
        out.shadowCasters.push_back(std::move(b));
    }
}

void FramePlanner::AddBlobShadows(const RenderScene& s, FramePlan& out) {
    const auto first = static_cast<uint32_t>(out.sprites.size());
    for (const BlobShadow* blob : s.blobs) {
        if (out.shadowMode == FramePlan::ShadowMode::Map && !blob->alwaysShow) continue;
        SceneObject& o = blob->Owner();
        if (out.camera && !out.camera->Draws(o.layer)) continue;
        const Transform& t = o.GetTransform();
        MeshBounds local, world;
        for (const MeshRenderer* r : o.GetComponentsInChildren<MeshRenderer>()) {
            const Mesh* mesh = r->ResolvedMesh();
            if (!mesh || !r->castShadows) continue;
            MeshBounds wb = mesh->GetBounds().Transformed(r->GetTransform().LocalToWorld());
            world.Encapsulate(wb);
            for (int i = 0; i < 8; ++i)
                local.Encapsulate(t.InverseTransformPoint({(i & 1) ? wb.max.x : wb.min.x, (i & 2) ? wb.max.y : wb.min.y,
                                                           (i & 4) ? wb.max.z : wb.min.z}));
        }
        Vector3 scale = t.LossyScale();
        float w = blob->width > 0 ? blob->width : (local.IsEmpty() ? 1.0f : local.Size().x * scale.x * 0.8f);
        float l = blob->length > 0 ? blob->length : (local.IsEmpty() ? 1.0f : local.Size().z * scale.z * 0.8f);
        Vector3 c = local.IsEmpty() ? t.Position() : t.TransformPoint(local.Center());
        float y = world.IsEmpty() ? t.Position().y : world.min.y;
        c.y = y + 0.03f;
        Vector3 fwd = t.Forward();
        fwd.y = 0;
        fwd = fwd.SqrMagnitude() > 1e-6f ? fwd.Normalized() : Vector3::Forward();
        Vector3 right{fwd.z, 0, -fwd.x};
        // The blob sprite is solid to 60% of its radius, so the patch reaches a little past the body.
        Vector3 hx = right * (w * 0.68f), hz = fwd * (l * 0.64f);
        uint32_t rgba = PackRgba({0, 0, 0, Mathf::Clamp01(blob->opacity)});
        PushQuad(out.sprites, c - hx - hz, c + hx - hz, c + hx + hz, c - hx + hz, SpriteShape::Blob, rgba);
    }
    auto quads = static_cast<uint32_t>((out.sprites.size() - first) / 4);
    if (quads) out.spriteBatches.push_back({SpriteBatch::Blend::Alpha, false, first, quads});
}

void FramePlanner::AddParticles(const RenderScene& s, FramePlan& out) {
    if (!out.camera) return;
    const Transform& ct = out.camera->GetTransform();
    Quaternion rot = ct.Rotation();
    Vector3 right = rot * Vector3::Right(), up = rot * Vector3::Up(), viewDir = rot * Vector3::Forward();
    // Kept between frames, so a steady count of particles costs no allocation.
    std::vector<SpriteQuad>& alpha = alphaQuads_;
    std::vector<SpriteVertex>& additive = additiveVertices_;
    std::vector<SpriteVertex>& tmp = quadVertices_;
    alpha.clear();
    additive.clear();
    for (const ParticleSystem* ps : s.particles) {
        if (ps->ParticleCount() == 0 || !out.camera->Draws(ps->Owner().layer)) continue;
        const Transform& pt = ps->GetTransform();
        auto shape = static_cast<SpriteShape>(static_cast<int>(ps->sprite));
        for (const auto& p : ps->Particles()) {
            Vector3 pos = ps->worldSpace ? p.position : pt.TransformPoint(p.position);
            Vector3 vel = ps->worldSpace ? p.velocity : pt.TransformDirection(p.velocity);
            float size = ps->SizeOf(p) * 0.5f;
            Vector3 ax = right * size, ay = up * size;
            if (ps->facing == ParticleSystem::Facing::Ground) {
                // Flat on the road, long along the way it was moving (the world's forward when still).
                Vector3 along{vel.x, 0, vel.z};
                along = along.SqrMagnitude() > 1e-12f ? along.Normalized() : Vector3::Forward();
                ax = Vector3{along.z, 0, -along.x} * size;
                ay = along * (size * std::max(ps->groundLength, 0.0f));
            } else if (shape == SpriteShape::Spark) {
                Vector3 along = vel - viewDir * Vector3::Dot(vel, viewDir);
                float speed = along.Magnitude();
                if (speed > 1e-3f) {
                    Vector3 dir = along / speed;
                    ay = dir * (size * (1 + speed * 0.08f));
                    ax = Vector3::Cross(viewDir, dir).Normalized() * (size * 0.35f);
                }
            }
            // Wholly behind the camera (a skid trail left behind): nothing to draw.
            const float depth = Vector3::Dot(pos - out.cameraPosition, viewDir);
            if (depth < -(ax.Magnitude() + ay.Magnitude())) continue;
            tmp.clear();
            PushQuad(tmp, pos - ax - ay, pos + ax - ay, pos + ax + ay, pos - ax + ay, shape, PackRgba(ps->ColorOf(p)));
            if (ps->additive) {
                additive.insert(additive.end(), tmp.begin(), tmp.end());
            } else {
                SpriteQuad q;
                q.depth = depth;
                std::copy(tmp.begin(), tmp.end(), q.v);
                alpha.push_back(q);
            }
        }
    }
    std::sort(alpha.begin(), alpha.end(), [](const SpriteQuad& a, const SpriteQuad& b) { return a.depth > b.depth; });
    if (!alpha.empty()) {
        auto first = static_cast<uint32_t>(out.sprites.size());
        for (const SpriteQuad& q : alpha) out.sprites.insert(out.sprites.end(), q.v, q.v + 4);
        out.spriteBatches.push_back({SpriteBatch::Blend::Alpha, false, first, static_cast<uint32_t>(alpha.size())});
    }
    if (!additive.empty()) {
        auto first = static_cast<uint32_t>(out.sprites.size());
        out.sprites.insert(out.sprites.end(), additive.begin(), additive.end());
        out.spriteBatches.push_back(
            {SpriteBatch::Blend::Additive, false, first, static_cast<uint32_t>(additive.size() / 4)});
    }
}

float FlareGhostSkyFactor(const Camera& camera, float viewportX, float viewportY) {
    constexpr float kFadeRise = 0.06f;  // sine of the angle above the horizon where a ghost is whole
    float rise = camera.ViewportPointToRay({viewportX, viewportY, 0}).direction.y;
    return Mathf::Clamp01(rise / kFadeRise);
}

void FramePlanner::AddFlares(const RenderScene& s, const Inputs& in, FramePlan& out) {
    const Camera& cam = *in.camera;
    if (!cam.flareLayerEnabled) {
        flareFade_.clear();
        return;
    }
    const float w = static_cast<float>(in.screenWidth), h = static_cast<float>(in.screenHeight);
    const auto first = static_cast<uint32_t>(out.sprites.size());
    std::unordered_map<uint64_t, float> kept;
    for (const Light* l : s.lights) {
        if (!l->flare || l->intensity <= 0 || !cam.Draws(l->Owner().layer)) continue;
        bool directional = l->type == Light::Type::Directional;
        Vector3 p = directional ? out.cameraPosition - l->Direction().Normalized() * (cam.farClip * 0.5f) : l->Position();
        Vector3 vp = cam.WorldToViewportPoint(p);
        bool visible = vp.z > cam.nearClip && vp.x > -0.02f && vp.x < 1.02f && vp.y > -0.02f && vp.y < 1.02f;
        if (visible && l->type == Light::Type::Spot) {
            // A headlight flares only when it points roughly at the camera.
            Vector3 toCam = (out.cameraPosition - p).Normalized();
            visible = Vector3::Dot(toCam, l->Direction().Normalized()) > 0.2f;
        }
        float distance = Vector3::Distance(p, out.cameraPosition);
        if (visible && !directional && distance > l->range * 8) visible = false;
        if (visible) {
            Vector3 dir = (p - out.cameraPosition) / std::max(distance, 1e-4f);
            MeshBounds lamp = MeshBounds::FromCenterExtents(p, {0.05f, 0.05f, 0.05f});
            for (const MeshBounds& b : occluders_) {
                if (b.Intersects(lamp) || b.Contains(out.cameraPosition)) continue;
                float hit = b.RayHit(out.cameraPosition, dir, distance);
                if (hit >= 0 && hit < distance - 0.1f) {
                    visible = false;
                    break;
                }
            }
        }
        float& fade = flareFade_[l->InstanceId()];
        fade = Mathf::MoveTowards(fade, visible ? 1.0f : 0.0f, in.deltaSeconds * 6);
        kept[l->InstanceId()] = fade;
        if (fade <= 0) continue;

        float sx = vp.x * w, sy = (1 - vp.y) * h;
        float cx = w * 0.5f, cy = h * 0.5f;
        float nearness = directional ? 1.0f : Mathf::Clamp(10.0f / (distance + 6.0f), 0.2f, 1.0f);
        float base = h * 0.16f * std::max(l->flareSize, 0.0f) * nearness;
        Color c = l->color;
        struct Element {
            float t, size, alpha;
            SpriteShape shape;
        };
        const Element elements[] = {{0, 1.0f, 0.55f, SpriteShape::Soft}, {0, 0.35f, 0.9f, SpriteShape::Soft},
                                    {0.45f, 0.25f, 0.18f, SpriteShape::Ring}, {0.9f, 0.12f, 0.2f, SpriteShape::Soft},
                                    {1.35f, 0.4f, 0.12f, SpriteShape::Ring}, {1.8f, 0.18f, 0.15f, SpriteShape::Soft}};
        for (const Element& e : elements) {
            if (!out.look.night && e.t > 0) continue;  // by day only the glow, no ghosts across the screen
            float ex = sx + (cx - sx) * e.t, ey = sy + (cy - sy) * e.t;
            float r = base * e.size;
            // Flares belong to the night; by day they only hint.
            float a = e.alpha * fade * Mathf::Clamp01(l->intensity) * (out.look.night ? 1.0f : 0.5f);
            // The ghosts mirror a high street lamp through the screen centre, which puts them on the
            // road, where they read as rings painted on the tarmac. A ghost fades out as its spot on
            // the screen looks below the horizon, so it only ever crosses the sky.
            if (e.t > 0) a *= FlareGhostSkyFactor(cam, ex / w, 1 - ey / h);
            if (a <= 0) continue;
            uint32_t rgba = PackRgba({c.r * a, c.g * a, c.b * a, 1});  // additive: colour carries strength
            PushQuad(out.sprites, {ex - r, ey - r, 0}, {ex + r, ey - r, 0}, {ex + r, ey + r, 0}, {ex - r, ey + r, 0},
                     e.shape, rgba);
        }
    }
    flareFade_ = std::move(kept);
    auto quads = static_cast<uint32_t>((out.sprites.size() - first) / 4);
    if (quads) out.spriteBatches.push_back({SpriteBatch::Blend::Additive, true, first, quads});
}

}  // namespace kora
