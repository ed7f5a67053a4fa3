/*
 * Draws frame plans and 2D lists with OpenGL. BeginFrame sets the frame number, window size and
 * content folder that the later calls read. DrawCamera uploads the plan's instances, then draws
 * the shadow map, opaque batches, sky, transparent batches and world sprites, in that order;
 * EndScene passes on a scene texture if there is one, and screen sprites and the overlay have
 * calls of their own. Lit batches choose a shader by a bit mask, and each variant is built on
 * first use. GL state is global and shared by these methods, so what one switches off it must put
 * back, or the next draws wrongly.
 */
#include "platform/render/detail/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/BakedLightmaps.h"
#include "platform/render/FramePlan.h"
#include "platform/render/LightmapLayout.h"
#include "platform/render/Mesh.h"
#include "platform/render/detail/GlApi.h"
#include "platform/render/detail/Shaders.h"
#include "platform/render/detail/TextureStore.h"

namespace kora::detail {

namespace {
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Lighting works in linear light; colours from files are sRGB (squared here, as the shaders do).
Vector3 Linear(Color c, float scale = 1) { return {c.r * c.r * scale, c.g * c.g * scale, c.b * c.b * scale}; }

// Skips uniforms that the shader variant does not have, whose location is -1.
void Uniform3(int loc, Vector3 v) {
    if (loc >= 0) gl::Uniform3f(loc, v.x, v.y, v.z);
}
void Uniform3(int loc, Color c) {
    if (loc >= 0) gl::Uniform3f(loc, c.r, c.g, c.b);
}

// A software driver only starts rasterising when its queue is flushed, and until then the
// rasteriser threads sit idle while this thread submits. Handing over the work every few draws
// (nearest first, as the opaque batches come) lets them fill pixels while the rest is still being
// sent; on a 6-core run of the night highway that is about a tenth more frames.
constexpr int kDrawsPerFlush = 10;

// Grows a buffer to at least `bytes` (orphaning the old storage) and writes `data` at the start.
void Stream(GLenum target, unsigned buffer, size_t& capacity, const void* data, size_t bytes) {
    gl::BindBuffer(target, buffer);
    if (bytes > capacity) {
        // Growing to at least double keeps reallocation rare: from 1000 bytes, a need of 1500
        // gives 2000 and a need of 5000 gives 5000.
        capacity = std::max(bytes, capacity * 2);
        gl::BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Fresh storage of the same size lets the driver keep the old one for draws still in
        // flight, instead of waiting for them.
        gl::BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);  // orphan
    }
    if (bytes) gl::BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}
}  // namespace

GlRenderer::~GlRenderer() { Release(); }

// Returns the lit shader for a bit mask, building it on first request. Bits: 1 per-pixel lights, 2
// shadow map, 4 lightmap, 8 flat lightmap, 16 soft shadow filter, 32 no texture, 64 and 128
// together a count of 1 to 3 lights chosen for the draw, 256 all lights at the vertices. The
// result may be variant 3 instead of the one asked for, so callers must work out from the returned
// program which one they got.
GlProgram& GlRenderer::LitVariant(int bits) {
    // State 0 is not tried yet, 1 is ready and -1 failed. A failure is remembered, so a broken
    // variant is not compiled again for each batch.
    if (litState_[bits] == 0) {
        std::string defines =
            std::string(bits & 1 ? "#define PER_PIXEL_LIGHTS\n" : "") + (bits & 2 ? "#define SHADOW_MAP\n" : "");
        if (bits & 4)
            defines += "#define LIGHTMAP\n#define LIGHTMAP_RANGE " + std::to_string(kLightmapRange) +
                       "\n#define LIGHTMAP_MARGIN " + std::to_string(kLightmapChartMargin) + "\n";
        if (bits & 8) defines += "#define LIGHTMAP_FLAT\n";
        if (bits & 16) defines += "#define SHADOW_SOFT\n";
        if (bits & 32) defines += "#define UNTEXTURED\n";
        // The count sits in bits 6 and 7: 128 shifted right by 6 is 2, so DRAW_LIGHTS is 2.
        if (bits & 192) defines += "#define DRAW_LIGHTS " + std::to_string((bits >> 6) & 3) + "\n";
        if (bits & 256) defines += "#define ALL_LIGHTS_AT_VERTICES\n";
        // Masks out the texture bit, so both 0 and 32 count as purely vertex lit.
        if ((bits & ~32) == 0) defines += "#define VERTEX_LIT\n";
        GlProgram& p = litVariants_[bits];
        bool ok = p.Build("lit " + std::to_string(bits), defines, Shaders::kLitVertex, Shaders::kLitFragment);
        litState_[bits] = ok ? 1 : -1;
        if (litState_[bits] == 1) {
            // Texture units never change for a program, so they are set once here: 0 surface
            // texture, 1 shadow map, 2 lightmap. Uniform calls act on the program in use, hence
            // Use first.
            p.Use();
            gl::Uniform1i(p.Uniform("uTexture"), 0);
            gl::Uniform1i(p.Uniform("uShadowMap"), 1);
            gl::Uniform1i(p.Uniform("uLightmap"), 2);
        }
    }
    if (litState_[bits] == 1) return litVariants_[bits];
    return bits == 3 ? litVariants_[3] : LitVariant(3);  // a failed lightmap variant draws lit the old way
}

// Frees the GL objects once; clearing ready_ makes a second call, such as the one from the
// destructor, do nothing. The GL context has to be current still. The shader programs are not
// touched here, as each deletes itself.
void GlRenderer::Release() {
    if (!ready_ || !gl::Loaded()) return;
    meshes_.Clear();
    targets_.Release();
    unsigned buffers[] = {instanceVbo_, spriteVbo_, quadIbo_, overlayVbo_, overlayIbo_};
    gl::DeleteBuffers(5, buffers);
    unsigned arrays[] = {skyVao_, spriteVao_, overlayVao_};
    gl::DeleteVertexArrays(3, arrays);
    if (bilinearSampler_) gl::DeleteSamplers(1, &bilinearSampler_);
    bilinearSampler_ = 0;
    ready_ = false;
}

// Needs a current context and a successful gl::Load. The shaders are built before any buffer is
// created, so a failed build returns with none to free.
bool GlRenderer::Init(bool windowHasDepth, std::string& error) {
    targets_.SetWindowDepth(windowHasDepth);
    LitVariant(3);  // the full one, which every other falls back to
    bool built = litState_[3] == 1;
    // The chain stops at the first program that fails, so the log names that one and not those
    // after it.
    if (!built || !depth_.Build("depth", "", Shaders::kDepthVertex, Shaders::kDepthFragment) ||
        !sky_.Build("sky", "", Shaders::kSkyVertex, Shaders::kSkyFragment) ||
        !skyNight_.Build("night sky", "#define NIGHT\n", Shaders::kSkyVertex, Shaders::kSkyFragment) ||
        !sprite_.Build("sprite", "", Shaders::kSpriteVertex, Shaders::kSpriteFragment) ||
        !plain2d_.Build("plain 2D", "#define PLAIN\n", Shaders::kSpriteVertex, Shaders::kSpriteFragment) ||
        !view_.Build("view", "", Shaders::kDoubleVertex, Shaders::kDoubleFragment)) {
        error = "a shader failed to build (see the log)";
        return false;
    }
    gl::GenBuffers(1, &instanceVbo_);
    gl::GenVertexArrays(1, &skyVao_);

    gl::GenVertexArrays(1, &spriteVao_);
    gl::GenBuffers(1, &spriteVbo_);
    gl::GenBuffers(1, &quadIbo_);
    // With the vertex array bound, it records the index buffer and the attribute layout below, so
    // drawing later needs only this one bind.
    gl::BindVertexArray(spriteVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), Offset(offsetof(SpriteVertex, x)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), Offset(offsetof(SpriteVertex, u)));
    gl::EnableVertexAttribArray(2);
    // The four colour bytes are normalised to 0..1 for the shader.
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), Offset(offsetof(SpriteVertex, rgba)));

    gl::GenVertexArrays(1, &overlayVao_);
    gl::GenBuffers(1, &overlayVbo_);
    gl::GenBuffers(1, &overlayIbo_);
    gl::BindVertexArray(overlayVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, x)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, u)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, rgba)));
    // Unbound so that later index buffer binds cannot change the overlay's vertex array.
    gl::BindVertexArray(0);

    // The scene's named textures all repeat and carry mipmaps; this takes the nearer level only.
    gl::GenSamplers(1, &bilinearSampler_);
    gl::SamplerParameteri(bilinearSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    gl::SamplerParameteri(bilinearSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::SamplerParameteri(bilinearSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl::SamplerParameteri(bilinearSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);

    // This program also draws the textured overlay commands, so both uses read unit 0.
    sprite_.Use();
    gl::Uniform1i(sprite_.Uniform("uTexture"), 0);
    view_.Use();
    gl::Uniform1i(view_.Uniform("uTexture"), 0);
    gl::UseProgram(0);
    gl::FrontFace(GL_CCW);
    ready_ = true;
    return true;
}

void GlRenderer::BeginFrame(int w, int h, const QualityLevel& q, const std::string& contentDir) {
    ++frame_;
    drawCalls_ = shadowDrawCalls_ = 0;
    // At least 1 by 1, so a minimised window gives no zero sizes to the targets and projections.
    windowW_ = std::max(1, w), windowH_ = std::max(1, h);
    contentDir_ = contentDir;
    targets_.BeginScene(windowW_, windowH_, q.resolutionScale, q.antiAliasing);
    // GL clears obey the write masks and the scissor box, so leftovers from the last frame are
    // undone before anything is cleared.
    gl::DepthMask(GL_TRUE);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::Disable(GL_SCISSOR_TEST);
    // Sweeping once in 60 frames is enough, since a mesh copy has to be unused for more than 240
    // frames before it goes.
    if (frame_ % 60 == 0) meshes_.Sweep(frame_);
}

void GlRenderer::ClearScene(Color c) {
    gl::ClearColor(c.r, c.g, c.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// One buffer holds the instances of the whole plan. Shadow, opaque and transparent batches all
// read from it by their firstInstance, so it is filled before any of them draw.
void GlRenderer::UploadInstances(const FramePlan& plan) {
    Stream(GL_ARRAY_BUFFER, instanceVbo_, instanceBytes_, plan.instances.data(),
           plan.instances.size() * sizeof(InstanceData));
}

// Draws one camera's view into the scene target. `first` matters only for clear mode 2, where the
// first camera clears the colour and later ones draw over what is already there.
void GlRenderer::DrawCamera(const FramePlan& plan, bool first) {
    UploadInstances(plan);
    // Zero stands for no shadows. It must be settled before SetLitUniforms, which picks the shadow
    // bits from it.
    shadowTex_ = 0;
    if (plan.shadow.enabled && !plan.shadowCasters.empty()) DrawShadowMap(plan);

    // The shadow pass may have left its own target bound, so the scene target is bound again.
    targets_.BindScene();
    gl::DepthMask(GL_TRUE);
    // Depth is cleared for each camera, so one view cannot hide the next. Mode 0 leaves the colour
    // alone, as the sky later fills the pixels that no opaque batch covered.
    GLbitfield clear = GL_DEPTH_BUFFER_BIT;
    if (plan.clearMode == 1 || (first && plan.clearMode == 2)) {
        Color c = plan.clearColor;
        gl::ClearColor(c.r, c.g, c.b, 1);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    gl::Clear(clear);

    SetLitUniforms(plan);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    const bool bilinear = !plan.quality.perPixelLighting;
    // A sampler object overrides the filter settings of the texture bound to the same unit. It has
    // to come off again before the sprites, whose atlas would otherwise be sampled with repeat and
    // these filters.
    if (bilinear) gl::BindSampler(0, bilinearSampler_);
    DrawBatches(plan, false);
    // The sky after the opaque scene, at the far plane: only the pixels nothing covered are shaded.
    if (plan.clearMode == 0) DrawSky(plan);

    // Transparent surfaces are tested against the opaque depth but do not write their own, so one
    // cannot cut away another drawn after it. Nothing is sorted here: the order is the plan's.
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    DrawBatches(plan, true);
    if (bilinear) gl::BindSampler(0, 0);
    DrawSprites(plan, false);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(0);
}

// Renders the casters' depth as seen from the light. If no map can be had, shadowTex_ stays 0 and
// the camera is drawn without shadows.
void GlRenderer::DrawShadowMap(const FramePlan& plan) {
    shadowSize_ = plan.shadow.mapSize;
    shadowTex_ = targets_.ShadowMap(shadowSize_);
    if (!shadowTex_) return;
    targets_.BindShadowTarget(shadowSize_);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, so that lit surfaces do not shadow
    // themselves in speckles.
    gl::PolygonOffset(1.5f, 3.0f);
    // Only depth is wanted. The mask must be opened again after the loop, or the scene's colours
    // would not be written.
    gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    depth_.Use();
    gl::UniformMatrix4fv(depth_.Uniform("uViewProj"), 1, GL_FALSE, plan.shadow.lightViewProj.m);
    for (const DrawBatch& b : plan.shadowCasters) {
        const GlMeshCache::Entry& e = meshes_.Get(*b.mesh, frame_);
        gl::BindVertexArray(e.vao);
        GlMeshCache::BindInstances(instanceVbo_, b.firstInstance * sizeof(InstanceData));
        gl::DrawElementsInstanced(GL_TRIANGLES, e.indexCount, GL_UNSIGNED_INT, nullptr,
                                  static_cast<GLsizei>(b.instanceCount));
        ++drawCalls_;
        ++shadowDrawCalls_;
        SubmittedDraw();
    }
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    // The map is whole: its pixels can be filled while the scene is being sent.
    gl::Flush();
    drawsSinceFlush_ = 0;
}

// Called after each mesh draw. The tenth since the last flush hands the queue to the driver and
// starts the count again.
void GlRenderer::SubmittedDraw() {
    if (++drawsSinceFlush_ < kDrawsPerFlush) return;
    gl::Flush();
    drawsSinceFlush_ = 0;
}

// Colours the background from a view ray per pixel, built from the camera's axes. It relies on the
// depth buffer already holding the opaque scene, and leaves culling and depth writes on for what
// follows.
void GlRenderer::DrawSky(const FramePlan& plan) {
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    GlProgram& sky = plan.look.night ? skyNight_ : sky_;
    sky.Use();
    // The rows of the view matrix's rotation are the camera's axes in the world.
    const Matrix4& v = plan.view;
    Vector3 right{v.At(0, 0), v.At(0, 1), v.At(0, 2)};
    Vector3 up{v.At(1, 0), v.At(1, 1), v.At(1, 2)};
    Vector3 fwd{v.At(2, 0), v.At(2, 1), v.At(2, 2)};
    // Projection: At(1,1) = 1 / tan(fov/2), At(0,0) = that / aspect.
    float tanHalfY = 1.0f / std::max(plan.projection.At(1, 1), 1e-4f);
    // A vertical view of 90 degrees has At(1,1) = 1, so tanHalfY is 1; at 16:9 At(0,0) is 0.5625
    // and tanHalfX about 1.78. The clamp avoids dividing by zero.
    float tanHalfX = 1.0f / std::max(plan.projection.At(0, 0), 1e-4f);
    Uniform3(sky.Uniform("uForward"), fwd);
    Uniform3(sky.Uniform("uRight"), right * tanHalfX);
    Uniform3(sky.Uniform("uUp"), up * tanHalfY);
    Uniform3(sky.Uniform("uSkyTop"), plan.look.skyTop);
    Uniform3(sky.Uniform("uSkyHorizon"), plan.look.skyHorizon);
    Uniform3(sky.Uniform("uGround"), plan.look.groundColor);
    Uniform3(sky.Uniform("uSunDir"), plan.sunDirection);
    Color sun = plan.sunColor;
    // Night adds 0.6 so that a weak moon still shows: an intensity of 0.3 gives 0.9, and 0.5 is
    // held at 1. Negative intensities count as 0.
    float k = std::min(1.0f, std::max(plan.sunIntensity, 0.0f) + (plan.look.night ? 0.6f : 0.0f));
    Uniform3(sky.Uniform("uSunColor"), Color{sun.r * k, sun.g * k, sun.b * k, 1});
    gl::Uniform1i(sky.Uniform("uSunDisc"), plan.look.sunDisc ? 1 : 0);
    gl::BindVertexArray(skyVao_);
    // Three corners with no vertex data: the vertex array has no attributes enabled.
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    gl::Enable(GL_CULL_FACE);
    gl::DepthMask(GL_TRUE);
}

// Prepares what this camera's batches share but sends no uniforms yet. BatchProgram sends them to
// each variant when a batch first needs it, so variants this view does not use cost nothing. The
// plan is kept by pointer and must outlive the camera's batches.
void GlRenderer::SetLitUniforms(const FramePlan& plan) {
    bool perPixel = false;
    // One light that is not per vertex is enough to allow the per-pixel variants.
    for (const FrameLight& l : plan.lights) perPixel = perPixel || !l.perVertex;
    cameraBits_ = (perPixel ? 1 : 0) | (shadowTex_ ? 2 : 0) | (shadowTex_ && plan.shadow.softFilter ? 16 : 0);
    litPlan_ = &plan;
    // Programs keep their uniforms from the last camera, so each has to be filled again for this
    // one.
    litReady_.reset();
    PackLights(plan);
}

// Starts from the camera's bits and takes away or adds what this batch needs. With camera bits 19
// (per-pixel, shadow, soft), a textured, shadowed batch without a lightmap and with two chosen
// lights becomes 18 + 128 = 146. Any program this makes current is also the one it returns, which
// keeps DrawBatches' record of the current program right.
GlProgram& GlRenderer::BatchProgram(const DrawBatch& b) {
    int bits = cameraBits_;
    if (!b.perPixelLights) bits &= ~1;
    if (!b.shadowed) bits &= ~(2 | 16);
    // Adds 12, the lightmap and flat bits, when the mesh's bounds give a flat axis, otherwise just
    // 4.
    if (b.lightmap >= 0) bits |= LightmapChartSpaceOf(b.mesh->GetBounds()).flatAxis >= 0 ? 12 : 4;
    if (b.texture.empty()) bits |= 32;
    // A short list of chosen lights replaces the full per-pixel loop. As bit 1 is then gone, the
    // vertex-lit choice below no longer applies: chosen lights win.
    if ((bits & 1) && b.drawLightCount >= 1 && b.drawLightCount <= 3) bits = (bits & ~1) | (b.drawLightCount << 6);
    if ((bits & 1) && b.lightsAtVertices) bits = (bits & ~1) | 256;
    GlProgram& p = LitVariant(bits);
    // Taken from the returned program and not from `bits`, because a failed variant comes back as
    // number 3 and must be tracked as that.
    const auto slot = static_cast<size_t>(&p - litVariants_);
    if (!litReady_[slot]) {
        SetLitUniformsOn(p, *litPlan_);
        litReady_[slot] = true;
    }
    // Chosen lights differ from batch to batch, so these are sent each time, unlike the camera's
    // uniforms.
    if (slot & 192) SetDrawLightUniforms(p, b);
    return p;
}

void GlRenderer::SetLitUniformsOn(GlProgram& lit, const FramePlan& plan) {
    lit.Use();
    gl::UniformMatrix4fv(lit.Uniform("uViewProj"), 1, GL_FALSE, plan.viewProjection.m);
    // Into the map's texture space (x, y and depth 0..1) here, once, rather than on every pixel.
    const Matrix4 toTexture = Matrix4::TRS({0.5f, 0.5f, 0.5f}, Quaternion::Identity(), {0.5f, 0.5f, 0.5f});
    // Clip space runs from -1 to 1; halving and adding 0.5 maps -1 to 0, 0 to 0.5 and 1 to 1.
    gl::UniformMatrix4fv(lit.Uniform("uShadowViewProj"), 1, GL_FALSE, (toTexture * plan.shadow.lightViewProj).m);
    Uniform3(lit.Uniform("uCameraPos"), plan.cameraPosition);
    Uniform3(lit.Uniform("uSunDir"), plan.sunDirection);
    Uniform3(lit.Uniform("uSunColor"), Linear(plan.sunColor, std::max(plan.sunIntensity, 0.0f)));
    const LookValues& look = plan.look;
    Uniform3(lit.Uniform("uAmbientSky"), Linear(look.ambientColor, look.ambientIntensity));
    Uniform3(lit.Uniform("uAmbientGround"), Linear(look.ambientGround, look.ambientIntensity));
    Uniform3(lit.Uniform("uFogColor"), Linear(look.fogColor));
    gl::Uniform2f(lit.Uniform("uFogRange"), look.fogStart, look.fogEnd);

    gl::Uniform1f(lit.Uniform("uShadowStrength"), plan.look.night ? 0.55f : 0.88f);  // moonlight casts faint shadows
    // The size of one shadow map pixel in texture space: a 2048 map gives about 0.00049.
    gl::Uniform1f(lit.Uniform("uShadowTexel"), shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_ ? shadowTex_ : targets_.DummyShadowMap());
    // Back to unit 0, because DrawBatches binds the surface textures to whichever unit is active.
    gl::ActiveTexture(GL_TEXTURE0);

    if (lightCount_) {
        gl::Uniform4fv(lit.Uniform("uLightPos"), lightCount_, lightPos_);
        gl::Uniform4fv(lit.Uniform("uLightColor"), lightCount_, lightColor_);
        gl::Uniform4fv(lit.Uniform("uLightDir"), lightCount_, lightDir_);
        gl::Uniform4fv(lit.Uniform("uLightCone"), lightCount_, lightCone_);
    }
}

// Lays the lights out as arrays of four floats each, the form the shader uniforms take. Spare
// slots carry extra values: range beside position, a per-vertex flag beside colour, the outer cone
// beside direction, and the kind beside the inner cone. Lights past kMaxFrameLights are dropped.
void GlRenderer::PackLights(const FramePlan& plan) {
    std::fill(std::begin(lightPos_), std::end(lightPos_), 0.0f);
    std::fill(std::begin(lightColor_), std::end(lightColor_), 0.0f);
    std::fill(std::begin(lightDir_), std::end(lightDir_), 0.0f);
    std::fill(std::begin(lightCone_), std::end(lightCone_), 0.0f);
    size_t n = std::min(plan.lights.size(), static_cast<size_t>(kMaxFrameLights));
    lightCount_ = static_cast<int>(n);
    for (size_t i = 0; i < n; ++i) {
        const FrameLight& l = plan.lights[i];
        float* p = lightPos_ + i * 4;
        float* c = lightColor_ + i * 4;
        float* d = lightDir_ + i * 4;
        float* k = lightCone_ + i * 4;
        // The range is kept above zero, so a division by it stays finite.
        p[0] = l.position.x, p[1] = l.position.y, p[2] = l.position.z, p[3] = std::max(l.range, 0.01f);
        // Lamps and headlights at intensity 1 should pool visibly on dark asphalt.
        const float lampScale = l.kind == FrameLight::Kind::Directional ? 1.0f : 2.5f;
        // A point light of grey 0.5 at intensity 2 becomes 0.25 x 2 x 2.5 = 1.25 per channel.
        Vector3 lc = Linear(l.color, std::max(l.intensity, 0.0f) * lampScale);
        c[0] = lc.x, c[1] = lc.y, c[2] = lc.z, c[3] = l.perVertex ? 1.0f : 0.0f;
        d[0] = l.direction.x, d[1] = l.direction.y, d[2] = l.direction.z, d[3] = l.cosOuter;
        k[0] = l.cosInner;
        // The kind as a number for the shader: 0 directional, 1 point, 2 for the rest.
        k[1] = l.kind == FrameLight::Kind::Directional ? 0.0f : l.kind == FrameLight::Kind::Point ? 1.0f : 2.0f;
    }
}

// Copies the batch's one to three chosen lights out of the packed arrays, so PackLights must have
// run for this camera.
void GlRenderer::SetDrawLightUniforms(GlProgram& p, const DrawBatch& b) {
    constexpr int kMost = 3;  // the variants' DRAW_LIGHTS
    float pos[kMost * 4], col[kMost * 4], dir[kMost * 4], cone[kMost * 4];
    const int n = std::min(b.drawLightCount, kMost);
    for (int k = 0; k < n; ++k) {
        // Indices count in the plan's order, and one beyond the packed lights is pulled back to
        // the last. There is at least one light here, because a draw-light variant needs the
        // per-pixel bit, which comes from a light.
        const int i = std::min<int>(b.drawLights[k], lightCount_ - 1);
        std::memcpy(pos + k * 4, lightPos_ + i * 4, 4 * sizeof(float));
        std::memcpy(col + k * 4, lightColor_ + i * 4, 4 * sizeof(float));
        std::memcpy(dir + k * 4, lightDir_ + i * 4, 4 * sizeof(float));
        std::memcpy(cone + k * 4, lightCone_ + i * 4, 4 * sizeof(float));
    }
    p.Use();
    gl::Uniform4fv(p.Uniform("uDrawLightPos"), n, pos);
    gl::Uniform4fv(p.Uniform("uDrawLightColor"), n, col);
    gl::Uniform4fv(p.Uniform("uDrawLightDir"), n, dir);
    gl::Uniform4fv(p.Uniform("uDrawLightCone"), n, cone);
}

// Draws one list in the order given, changing program, lightmap or texture only when the next
// batch differs. Lists with like batches side by side therefore cost fewer state changes.
void GlRenderer::DrawBatches(const FramePlan& plan, bool transparent) {
    const auto& batches = transparent ? plan.transparent : plan.opaque;
    if (batches.empty()) return;
    GlProgram* current = nullptr;
    TextureStore& textures = TextureStore::Get();
    std::string bound = "\x01";  // nothing bound yet
    int boundLightmap = -1;
    for (const DrawBatch& b : batches) {
        GlProgram* want = &BatchProgram(b);
        if (want != current) {
            current = want;
            current->Use();
        }
        // The fallback program has no lightmap uniforms, and then the lightmap setup is skipped
        // altogether.
        if (b.lightmap >= 0 && current->Uniform("uLmMin") >= 0) {
            if (b.lightmap != boundLightmap) {
                gl::ActiveTexture(GL_TEXTURE2);
                gl::BindTexture(GL_TEXTURE_2D, textures.GlName(plan.lightmaps[static_cast<size_t>(b.lightmap)]));
                gl::ActiveTexture(GL_TEXTURE0);
                boundLightmap = b.lightmap;
            }
            // Depends on the mesh's bounds, so it is sent for each batch even when the lightmap
            // texture stays the same.
            LightmapChartSpace cs = LightmapChartSpaceOf(b.mesh->GetBounds());
            Uniform3(current->Uniform("uLmMin"), cs.min);
            Uniform3(current->Uniform("uLmInvSize"), cs.invSize);
            gl::Uniform1i(current->Uniform("uLmFlatAxis"), cs.flatAxis);
        }
        if (b.texture != bound) {
            gl::BindTexture(GL_TEXTURE_2D, textures.Named(b.texture, contentDir_));
            bound = b.texture;
        }
        // Get may upload the mesh and leave no vertex array bound, so it must come before the
        // bind. BindInstances then edits the array that is bound.
        const GlMeshCache::Entry& e = meshes_.Get(*b.mesh, frame_);
        gl::BindVertexArray(e.vao);
        GlMeshCache::BindInstances(instanceVbo_, b.firstInstance * sizeof(InstanceData));
        gl::DrawElementsInstanced(GL_TRIANGLES, e.indexCount, GL_UNSIGNED_INT, nullptr,
                                  static_cast<GLsizei>(b.instanceCount));
        ++drawCalls_;
        SubmittedDraw();
    }
}

// Keeps an index pattern long enough for `quads` quads. It depends only on the quad number, so it
// is rebuilt only to grow: asking for 1500 at first makes 2048 quads, or 12288 indices.
void GlRenderer::EnsureQuadIndices(size_t quads) {
    if (quads <= quadCapacity_) return;
    size_t cap = std::max<size_t>(1024, quadCapacity_ * 2);
    while (cap < quads) cap *= 2;
    std::vector<uint32_t> idx(cap * 6);
    for (size_t q = 0; q < cap; ++q) {
        // Two triangles over four corners: quad 1 has vertices 4 to 7 and indices 4, 5, 6, 4, 6,
        // 7.
        auto b = static_cast<uint32_t>(q * 4);
        uint32_t* p = &idx[q * 6];
        p[0] = b, p[1] = b + 1, p[2] = b + 2, p[3] = b, p[4] = b + 2, p[5] = b + 3;
    }
    // Binding an index buffer alters the bound vertex array, so the sprite one has to be bound
    // first.
    gl::BindVertexArray(spriteVao_);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                   GL_STATIC_DRAW);
    quadCapacity_ = cap;
}

// Draws either the world sprites or the screen sprites. With none of the wanted kind it returns
// without touching any state. Otherwise blending stays on and depth writes stay off at the end,
// and the caller resets them.
void GlRenderer::DrawSprites(const FramePlan& plan, bool screen) {
    bool any = false;
    for (const SpriteBatch& b : plan.spriteBatches) any = any || b.screenSpace == screen;
    if (!any) return;
    // World sprites come first in the list, screen ones after; upload once, on the world pass (or
    // the screen pass when there were no world sprites).
    size_t quads = plan.sprites.size() / 4;
    EnsureQuadIndices(quads);
    gl::BindVertexArray(spriteVao_);
    // Sends the full sprite list, both kinds, so a batch's firstVertex is valid in either pass.
    Stream(GL_ARRAY_BUFFER, spriteVbo_, spriteBytes_, plan.sprites.data(), plan.sprites.size() * sizeof(SpriteVertex));
    sprite_.Use();
    // Screen sprites are placed in window pixels with y = 0 at the top. The matrix is set on each
    // pass because DrawOverlay shares this program and changes it.
    Matrix4 m = screen ? Matrix4::Orthographic(0, static_cast<float>(windowW_), static_cast<float>(windowH_), 0, -1, 1)
                       : plan.viewProjection;
    gl::UniformMatrix4fv(sprite_.Uniform("uViewProj"), 1, GL_FALSE, m.m);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, TextureStore::Get().SpriteAtlas());
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    if (screen) gl::Disable(GL_DEPTH_TEST);
    for (const SpriteBatch& b : plan.spriteBatches) {
        if (b.screenSpace != screen) continue;
        if (b.blend == SpriteBatch::Blend::Additive)
            gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Turns a first vertex into a byte offset in the index buffer: vertex 8 is quad 2, index
        // 12, byte 48.
        gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                         Offset(static_cast<size_t>(b.firstVertex / 4) * 6 * sizeof(uint32_t)));
        ++drawCalls_;
    }
    gl::Enable(GL_DEPTH_TEST);
    gl::Enable(GL_CULL_FACE);
}

void GlRenderer::EndScene() {
    // A texture of 0 means there is nothing left to draw to the window.
    if (unsigned texture = targets_.EndScene()) DrawView(texture);
}

// Draws the finished scene texture over the whole view with two triangles. Depth, culling and
// blending are off, so each pixel is simply replaced.
void GlRenderer::DrawView(unsigned texture) {
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    view_.Use();
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    gl::BindVertexArray(skyVao_);  // no attributes: the corners come from the vertex index
    gl::DrawArrays(GL_TRIANGLES, 0, 6);
    gl::BindTexture(GL_TEXTURE_2D, 0);  // the next frame draws into it
    gl::BindVertexArray(0);
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_DEPTH_TEST);
    gl::Enable(GL_CULL_FACE);
}

// Ends the blending that DrawSprites leaves on and turns depth writes back on, which the next
// depth clear needs.
void GlRenderer::DrawScreenSprites(const FramePlan& plan) {
    DrawSprites(plan, true);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    gl::BindVertexArray(0);
}

// Draws the 2D list over everything else, straight into the window at its full size. Commands are
// drawn in list order, so later ones cover earlier ones.
void GlRenderer::DrawOverlay(const DrawList2D& list) {
    if (list.commands.empty() || list.indices.empty()) return;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, windowW_, windowH_);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::BindVertexArray(overlayVao_);
    Stream(GL_ARRAY_BUFFER, overlayVbo_, overlayVertexBytes_, list.vertices.data(),
           list.vertices.size() * sizeof(Vertex2D));
    // The overlay's vertex array must be bound at this point, since the index buffer binding
    // belongs to it.
    Stream(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_, overlayIndexBytes_, list.indices.data(),
           list.indices.size() * sizeof(uint32_t));
    Matrix4 m = Matrix4::Orthographic(0, static_cast<float>(windowW_), static_cast<float>(windowH_), 0, -1, 1);
    // Both programs get the matrix up front. sprite_ comes last and stays in use, which is why
    // `plain` can start as false below.
    for (GlProgram* p : {&plain2d_, &sprite_}) {
        p->Use();
        gl::UniformMatrix4fv(p->Uniform("uViewProj"), 1, GL_FALSE, m.m);
    }
    gl::ActiveTexture(GL_TEXTURE0);
    TextureStore& textures = TextureStore::Get();
    bool plain = false;
    const auto indexCount = static_cast<uint32_t>(list.indices.size());
    for (const DrawCommand2D& c : list.commands) {
        // Skipping a start past the end also keeps the unsigned subtraction from wrapping. A
        // command that runs over is cut short: start 90 and count 20 of 100 indices draws 10.
        if (c.indexCount == 0 || c.firstIndex >= indexCount) continue;
        uint32_t count = std::min(c.indexCount, indexCount - c.firstIndex);
        if (c.clipW > 0 && c.clipH > 0) {
            gl::Enable(GL_SCISSOR_TEST);
            // GL counts scissor rows from the bottom. In a window 720 high, a clip at y 100 with
            // height 50 starts at 720 - 150 = 570.
            gl::Scissor(c.clipX, windowH_ - (c.clipY + c.clipH), c.clipW, c.clipH);
        } else {
            gl::Disable(GL_SCISSOR_TEST);
        }
        // Plain colour (the white texture) needs no texture read at all.
        if ((c.texture.value == 0) != plain) {
            plain = !plain;
            (plain ? plain2d_ : sprite_).Use();
        }
        if (!plain) gl::BindTexture(GL_TEXTURE_2D, textures.GlName(c.texture));
        gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                         Offset(static_cast<size_t>(c.firstIndex) * sizeof(uint32_t)));
        ++drawCalls_;
    }
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_DEPTH_TEST);
    gl::BindVertexArray(0);
}

// Returns the oldest pending GL error, or 0, and empties the rest so that they are not blamed on a
// later step.
unsigned GlRenderer::CheckErrors(const char* where) {
    GLenum first = gl::GetError();
    if (first == GL_NO_ERROR) return 0;
    while (gl::GetError() != GL_NO_ERROR) {
    }
    // A fault that repeats each frame would flood the log, so only the first five are written.
    if (errorsLogged_ < 5) {
        ++errorsLogged_;
        Logf("Renderer: OpenGL error 0x%04X %s (frame %llu)%s", first, where, static_cast<unsigned long long>(frame_),
             errorsLogged_ == 5 ? "; further errors are not logged" : "");
    }
    return first;
}

// Copies the window's back buffer into tightly packed RGBA rows, top row first. Call it before the
// buffers are swapped, as the back buffer's content is undefined afterwards. On false the vector
// has its full size but holds no usable picture.
bool GlRenderer::ReadWindow(std::vector<uint8_t>& rgba, int& width, int& height) {
    CheckErrors("before reading the screenshot");  // an older error must not fail this read
    width = windowW_, height = windowH_;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::ReadBuffer(GL_BACK);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (gl::GetError() != GL_NO_ERROR) return false;
    // GL reads bottom row first; image files start at the top.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in: with 5 rows, 0 trades with 4 and 1 with 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &rgba[static_cast<size_t>(y) * row];
        uint8_t* b = &rgba[static_cast<size_t>(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Blending leaves varying alpha in the window, so it is forced opaque to keep the picture from
    // turning see-through.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace kora::detail
