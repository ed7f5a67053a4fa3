#pragma once
// What one camera draws in one frame, worked out on the CPU without touching the GPU: the lights,
// the instanced and merged batches, the shadow casters, the sprites (particles, blob shadows, lens
// flares). The GL back end only uploads and issues it; tests read it to count draws headless.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/ProjectSettings.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/MeshBounds.h"
#include "platform/render/SceneLook.h"

namespace kora {

class Mesh;
class Camera;

constexpr int kMaxFrameLights = 24;     // point/spot lights uploaded per frame (nearest the camera)
constexpr int kLightsPerObject = 8;     // of those, the strongest on each object
constexpr uint8_t kNoLight = 255;

struct FrameLight {
    enum class Kind { Directional, Point, Spot };
    Kind kind = Kind::Point;
    Vector3 position;
    Vector3 direction{0, 0, 1};  // the way the light travels
    Color color = Color::White();  // sRGB, times intensity in the shader
    float intensity = 1;
    float range = 10;
    float cosOuter = -1, cosInner = -1;  // spot cone
    bool perVertex = false;
    unsigned cullingMask = ~0u;
    bool baked = false;  // in the lightmaps: lightmapped surfaces do not take it
};

// Per-instance data, as uploaded: model matrix rows (affine), colour, emissive + shadow receipt,
// surface (gloss, metallic, tiling u, tiling v), the indices of the lights that reach it, and where
// its lightmap cell lies.
struct InstanceData {
    float row0[4], row1[4], row2[4];
    float color[4];
    float emissive[4];  // rgb, a = 1 receives shadows
    float surface[4];   // gloss, metallic, tiling u, tiling v
    uint8_t lights[kLightsPerObject];
    float lightmap[4];  // scale u, scale v, offset u, offset v (used by lightmapped batches)
};
static_assert(sizeof(InstanceData) == 120, "the GL vertex layout assumes this size");

struct DrawBatch {
    const Mesh* mesh = nullptr;
    std::string texture;  // "" for none
    bool transparent = false;
    bool merged = false;  // a static cell's merged buffer (one instance, identity)
    int lightmap = -1;    // index into FramePlan::lightmaps, -1 lit the ordinary way
    bool perPixelLights = true;  // some instance takes a per-pixel light
    bool shadowed = true;        // some instance lies in the shadow map's box (and receives)
    // The per-pixel lights (indices into FramePlan::lights) when every instance takes the same ones,
    // in the same order; drawLightCount 0 when they differ or there are none.
    uint8_t drawLights[kLightsPerObject] = {};
    int drawLightCount = 0;
    // The instances take different per-pixel lights (or more than three): below High they are
    // summed at the vertices instead, diffuse only, as the shared-lights uniforms cannot carry them.
    bool lightsAtVertices = false;
    uint32_t firstInstance = 0, instanceCount = 0;
    float sortDistance = 0;  // camera distance: opaque batches draw nearest first, transparent farthest first
};

struct SpriteVertex {
    float x, y, z;  // world metres, or screen pixels (origin top-left) for screen sprites
    float u, v;
    uint32_t rgba;  // 0xAABBGGRR
};

struct SpriteBatch {
    enum class Blend { Alpha, Additive };
    Blend blend = Blend::Alpha;
    bool screenSpace = false;
    uint32_t firstVertex = 0, quadCount = 0;
};

// The sprite atlas cells (4 x 2 of 128 px): soft disc, square, spark streak, flare ring, ground blob.
enum class SpriteShape { Soft = 0, Square = 1, Spark = 2, Ring = 3, Blob = 4 };

struct ShadowPlan {
    bool enabled = false;
    Matrix4 lightViewProj;  // world to the shadow map's clip space
    int mapSize = 1024;     // texels
    bool softFilter = false;  // several taps instead of one
};

struct FramePlan {
    const Camera* camera = nullptr;
    Matrix4 view, projection, viewProjection;
    Vector3 cameraPosition, cameraForward;
    float farClip = 1000;
    int clearMode = 0;  // Camera::ClearFlags
    Color clearColor;

    LookValues look;
    Vector3 sunDirection;  // normalised, the way the light travels
    Color sunColor;
    float sunIntensity = 0;

    QualityLevel quality;
    enum class ShadowMode { None, Map, Blob } shadowMode = ShadowMode::None;
    ShadowPlan shadow;

    std::vector<FrameLight> lights;  // at most kMaxFrameLights
    std::vector<TextureId> lightmaps;  // the scene's baked maps, by lightmap index
    std::vector<InstanceData> instances;
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> transparent;  // back to front
    std::vector<DrawBatch> shadowCasters;  // depth only, into the shadow map

    std::vector<SpriteVertex> sprites;  // four per quad
    std::vector<SpriteBatch> spriteBatches;  // world sprites first, then screen ones

    size_t visibleObjects = 0;   // renderers that passed culling (static ones each count)
    size_t culledObjects = 0;
    size_t triangles = 0;        // in the main pass
    size_t vertices = 0;         // run through the vertex shader in the main pass
    size_t shadowTriangles = 0;  // into the shadow map

    void Clear();
    // Draw calls the GL back end will issue for this plan (sky and overlay excluded).
    size_t DrawCalls() const { return opaque.size() + transparent.size() + shadowCasters.size() + spriteBatches.size(); }
};

}  // namespace kora
