#pragma once
// Issues a FramePlan with OpenGL: the shadow pass, the sky, instanced and merged opaque batches,
// transparent objects, world sprites, then (on the window) lens flares and the 2D overlay.

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/ProjectSettings.h"
#include "platform/render/FramePlan.h"
#include "platform/render/detail/GlMeshCache.h"
#include "platform/render/detail/GlProgram.h"
#include "platform/render/detail/GlTargets.h"

namespace kora {
struct FramePlan;
struct DrawBatch;
class DrawList2D;
}  // namespace kora

namespace kora::detail {

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // With the context current and the GL functions loaded; false (error set) when a shader fails.
    // Without a depth buffer in the window the 3D view always has a target of its own.
    bool Init(bool windowHasDepth, std::string& error);
    void BeginFrame(int windowWidth, int windowHeight, const QualityLevel& quality, const std::string& contentDir);
    // Clears the scene to a colour (no camera in the scene).
    void ClearScene(Color color);
    void DrawCamera(const FramePlan& plan, bool firstCamera);
    void EndScene();
    void DrawScreenSprites(const FramePlan& plan);
    void DrawOverlay(const DrawList2D& list);
    // The window's pixels, RGBA rows top to bottom.
    bool ReadWindow(std::vector<uint8_t>& rgba, int& width, int& height);

    // The GL error flag (0 when none); logged the first few times it is set.
    unsigned CheckErrors(const char* where);
    size_t DrawCalls() const { return drawCalls_; }
    size_t ShadowDrawCalls() const { return shadowDrawCalls_; }
    int SceneWidth() const { return targets_.SceneWidth(); }
    int SceneHeight() const { return targets_.SceneHeight(); }

private:
    void DrawShadowMap(const FramePlan& plan);
    // Counts a draw and hands the queued work to the rasteriser every few draws.
    void SubmittedDraw();
    void DrawSky(const FramePlan& plan);
    void SetLitUniforms(const FramePlan& plan);
    void SetLitUniformsOn(GlProgram& lit, const FramePlan& plan);
    void DrawBatches(const FramePlan& plan, bool transparent);
    void DrawSprites(const FramePlan& plan, bool screen);
    void UploadInstances(const FramePlan& plan);
    void EnsureQuadIndices(size_t quads);
    // The 3D view's texture onto the whole window: one rectangle, which a software rasteriser
    // fills on its fast path for flat layers (the window has no depth buffer).
    void DrawView(unsigned texture);
    void Release();

    // The lit program in variants, by bit: 1 per-pixel lights, 2 shadow map, 4 lightmap, 8 a flat
    // mesh's lightmap (its cell position worked out per vertex), 16 the shadow map's soft filter
    // (with 2), 32 no texture (white: nothing to fetch), 64 and 128 the count (1 to 3) of lights
    // the draw hands in as uniforms of its own in place of bit 1's list by object, 256 in place
    // of that list the per-pixel lights summed at the vertices (DrawBatch::lightsAtVertices);
    // with no bit but 32 set, all of the light
    // (ambient, sun, highlights, lamps) is summed at the vertices and a pixel only fetches its
    // texture and fogs. A software
    // rasteriser runs every branch of the shader for every pixel, so a frame that needs neither
    // costs half as much with its own variant.
    // Built on first use (each costs the driver memory); one that fails to build falls back to the
    // full variant, built at start.
    GlProgram litVariants_[512];
    int litState_[512] = {};  // 0 not built yet, 1 built, -1 failed
    GlProgram& LitVariant(int bits);
    GlProgram depth_, sky_, skyNight_, sprite_, plain2d_, view_;
    GlProgram& BatchProgram(const DrawBatch& b);  // the variant a batch needs, its uniforms set
    const FramePlan* litPlan_ = nullptr;  // the camera whose uniforms the variants take
    int cameraBits_ = 3;                  // the most this camera's batches can need (bits 1, 2 and 16)
    std::bitset<512> litReady_;           // variants (by bit) whose uniforms are set for this camera
    // This camera's lights as the shaders take them (uLightPos, uLightColor, uLightDir, uLightCone).
    float lightPos_[kMaxFrameLights * 4] = {}, lightColor_[kMaxFrameLights * 4] = {},
          lightDir_[kMaxFrameLights * 4] = {}, lightCone_[kMaxFrameLights * 4] = {};
    int lightCount_ = 0;
    void PackLights(const FramePlan& plan);
    void SetDrawLightUniforms(GlProgram& p, const DrawBatch& b);
    GlMeshCache meshes_;
    GlTargets targets_;
    unsigned instanceVbo_ = 0;
    size_t instanceBytes_ = 0;
    unsigned skyVao_ = 0;
    unsigned spriteVao_ = 0, spriteVbo_ = 0, quadIbo_ = 0;
    size_t spriteBytes_ = 0, quadCapacity_ = 0;
    unsigned overlayVao_ = 0, overlayVbo_ = 0, overlayIbo_ = 0;
    size_t overlayVertexBytes_ = 0, overlayIndexBytes_ = 0;
    int windowW_ = 1, windowH_ = 1;
    std::string contentDir_;
    uint64_t frame_ = 0;
    size_t drawCalls_ = 0, shadowDrawCalls_ = 0;
    int drawsSinceFlush_ = 0;
    // Scene textures filtered within one mip level (bilinear), for levels that light per vertex:
    // blending two levels per pixel is a large share of a software rasteriser's texture cost.
    unsigned bilinearSampler_ = 0;
    unsigned shadowTex_ = 0;  // this frame's map, 0 when none
    int shadowSize_ = 0;
    bool ready_ = false;
    int errorsLogged_ = 0;
};

}  // namespace kora::detail
