#pragma once
// Works out a FramePlan for a camera: culling against the view and the draw distance, light choice,
// static cells, instancing of moving objects by mesh and texture, transparent ordering, shadow
// casters or blob shadows, particle and lens-flare sprites. No GPU; keeps the static cells and the
// flare fades between frames.

#include <unordered_map>

#include "platform/render/FramePlan.h"
#include "platform/render/StaticBatcher.h"

namespace kora {

class World;
class RenderScene;

class FramePlanner {
public:
    struct Inputs {
        const Camera* camera = nullptr;
        QualityLevel quality;
        int screenWidth = 1280, screenHeight = 720;  // pixels, for screen sprites
        float deltaSeconds = 1.0f / 60;              // real time, for flare fades
    };

    // Refreshes the static cells from the world's renderers; call once per frame before Plan.
    void BeginFrame(World& world);
    void Plan(World& world, const Inputs& in, FramePlan& out);
    const StaticBatcher& Batcher() const { return batcher_; }
    void Reset();  // a new scene

private:
    void CollectLights(const RenderScene& scene, const Inputs& in, FramePlan& out);
    // `lightmapped`: the surface has the baked lamps in its lightmap, so they are left out.
    void PickLights(const FramePlan& plan, const MeshBounds& b, int layer, uint8_t* out, bool lightmapped = false) const;
    void AddMeshBatches(const RenderScene& scene, const Inputs& in, FramePlan& out);
    void AddShadowCasters(const RenderScene& scene, FramePlan& out);
    void AddBlobShadows(const RenderScene& scene, FramePlan& out);
    void AddParticles(const RenderScene& scene, FramePlan& out);
    void AddFlares(const RenderScene& scene, const Inputs& in, FramePlan& out);

    StaticBatcher batcher_;
    std::unordered_map<uint64_t, float> flareFade_;  // light instance id -> 0..1
    std::vector<MeshBounds> occluders_;                  // opaque bounds seen this frame
    struct SpriteQuad {
        float depth;  // along the view, for back-to-front order
        SpriteVertex v[4];
    };
    std::vector<SpriteQuad> alphaQuads_;          // particle scratch, reused every frame
    std::vector<SpriteVertex> additiveVertices_;
    std::vector<SpriteVertex> quadVertices_;
};

// 0..1: how much of a lens-flare ghost is drawn at this viewport point (0..1 from the bottom-left)
// of `camera`: whole over the sky, fading to nothing where the point looks at or below the horizon.
float FlareGhostSkyFactor(const Camera& camera, float viewportX, float viewportY);

}  // namespace kora
