#include "platform/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/FramePlanner.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Window.h"
#include "platform/render/detail/GlApi.h"
#include "platform/render/detail/GlRenderer.h"
#include "platform/render/detail/ImageFiles.h"
#include "platform/render/detail/TextureStore.h"

namespace kora {

namespace {
std::unordered_map<const World*, RenderSystem*>& Installed() {
    static std::unordered_map<const World*, RenderSystem*> systems;
    return systems;
}

double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void* GetProc(const char* name) { return SDL_GL_GetProcAddress(name); }
}  // namespace

struct RenderSystem::Gpu {
    detail::GlRenderer gl;
    FramePlanner planner;
    std::vector<FramePlan> plans;  // one per camera, reused
    size_t mainPlan = 0;
    double frameStart = 0;
    // The interface of the frame whose 3D view the driver is still drawing: it goes onto the
    // window, over the stretched view, when the next frame starts.
    DrawList2D overlay;
};

std::unique_ptr<RenderSystem> RenderSystem::Create(World& world, Window* window) {
    std::unique_ptr<RenderSystem> rs(new RenderSystem(world, window));
    world.AddSystem(rs.get());
    Installed()[&world] = rs.get();
    world.drawsNothing = rs->IsHeadless();
    return rs;
}

RenderSystem* RenderSystem::Of(const World& world) {
    auto it = Installed().find(&world);
    return it == Installed().end() ? nullptr : it->second;
}

RenderSystem::RenderSystem(World& world, Window* window) : world_(&world), window_(window) {
    if (!window) {
        detail::TextureStore::Get().SetHeadless(true);
        return;
    }
    std::string error;
    if (!gl::Load(&GetProc, error)) {
        Logf("Renderer: %s; running without drawing", error.c_str());
        window_ = nullptr;
        return;
    }
    detail::GlProgram::SetEs(window->IsGlEs());
    auto gpu = std::make_unique<Gpu>();
    if (!gpu->gl.Init(window->HasDepthBuffer(), error)) {
        Logf("Renderer: cannot start: %s; running without drawing", error.c_str());
        window_ = nullptr;
        return;
    }
    gpu_ = std::move(gpu);
    detail::TextureStore::Get().AttachGl();
    Logf("Renderer: OpenGL %s on %s", reinterpret_cast<const char*>(gl::GetString(GL_VERSION)),
         reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)));
}

RenderSystem::~RenderSystem() {
    if (world_) {
        world_->RemoveSystem(this);
        Installed().erase(world_);
        world_->drawsNothing = false;
    }
    if (gpu_) {
        gpu_.reset();
        detail::TextureStore::Get().DetachGl();
    }
}

bool RenderSystem::IsHeadless() const { return gpu_ == nullptr; }

void RenderSystem::RequestScreenshot(std::string path) {
    screenshotError_.clear();
    if (!gpu_) {
        screenshotError_ = "no window: the screenshot " + path + " cannot be taken headless";
        Log("Renderer: " + screenshotError_);
        return;
    }
    screenshotPath_ = std::move(path);
}

void RenderSystem::OnRender(World& world) {
    const double now = NowSeconds();
    stats_.frameMs = lastFrameSeconds_ < 0 ? 0 : (now - lastFrameSeconds_) * 1000.0;
    lastFrameSeconds_ = now;
    ++stats_.frames;
    if (!gpu_) return;
    Gpu& g = *gpu_;
    // The last frame is finished and shown now, not when its update ended: its 3D view was handed
    // to the driver at once, and a software rasteriser's threads filled it while the game thread
    // built the interface and ran the next update. Stretching it onto the window then (which has
    // to wait for the view) would have held the game thread in the middle of its frame.
    if (presentPending_) {
        presentPending_ = false;
        PresentLastFrame();
        stats_.gpuWaitMs = (NowSeconds() - now) * 1000.0;
    }
    g.frameStart = NowSeconds();

    const int w = window_->Width(), h = window_->Height();
    Camera::SetScreenSize(w, h);
    QualityLevel quality = QualitySettings::Current();
    if (dynamicOn_) {
        dynamic_.SetTarget(1000.0f / static_cast<float>(std::max(world.time.targetFrameRate, 1)));
        quality.resolutionScale = dynamic_.Update(static_cast<float>(stats_.frameMs));
    }
    double planSeconds = 0;
    double t0 = NowSeconds();
    g.planner.BeginFrame(world);
    planSeconds += NowSeconds() - t0;
    g.gl.BeginFrame(w, h, quality, world.ContentDir());

    std::vector<Camera*> cameras = Camera::AllInDrawOrder(world);
    g.plans.resize(std::max<size_t>(cameras.size(), 1));
    Camera* main = Camera::MainOf(world);
    g.mainPlan = 0;
    if (cameras.empty()) {
        g.plans[0].Clear();
        g.gl.ClearScene(SceneLook::Current(world).skyHorizon);
    }
    for (size_t i = 0; i < cameras.size(); ++i) {
        FramePlanner::Inputs in;
        in.camera = cameras[i];
        in.quality = quality;
        in.screenWidth = w, in.screenHeight = h;
        in.deltaSeconds = world.time.unscaledDeltaTime;
        t0 = NowSeconds();
        g.planner.Plan(world, in, g.plans[i]);
        planSeconds += NowSeconds() - t0;
        g.gl.DrawCamera(g.plans[i], i == 0);
        if (cameras[i] == main) g.mainPlan = i;
    }
    // Sent now, so the rasteriser starts on the view while the interface and the next update run.
    gl::Flush();
    drawnCameras_ = cameras.size();

    stats_.triangles = stats_.vertices = stats_.shadowTriangles = 0;
    stats_.instances = stats_.visibleObjects = stats_.culledObjects = stats_.lights = 0;
    for (size_t i = 0; i < cameras.size(); ++i) {
        const FramePlan& p = g.plans[i];
        stats_.triangles += p.triangles;
        stats_.vertices += p.vertices;
        stats_.shadowTriangles += p.shadowTriangles;
        stats_.instances += p.instances.size();
        stats_.visibleObjects += p.visibleObjects;
        stats_.culledObjects += p.culledObjects;
        stats_.lights = std::max(stats_.lights, p.lights.size());
    }
    stats_.staticCells = g.planner.Batcher().Cells().size();
    stats_.planMs = planSeconds * 1000.0;
    stats_.width = w, stats_.height = h;
    stats_.sceneWidth = g.gl.SceneWidth(), stats_.sceneHeight = g.gl.SceneHeight();
    frameOpen_ = true;
}

void RenderSystem::OnGuiEnd(World&) {
    if (frameOpen_) {
        FinishFrame();
    } else {
        FrameOverlay().Clear();  // headless: the UI's list is filled and dropped
        if (frameFinished_) frameFinished_();
    }
}

void RenderSystem::FinishFrame() {
    frameOpen_ = false;
    Gpu& g = *gpu_;
    // The interface's list is kept for the present at the next frame's start; the UI fills a fresh
    // one meanwhile (the vectors trade places, so both keep their capacity).
    std::swap(g.overlay.vertices, FrameOverlay().vertices);
    std::swap(g.overlay.indices, FrameOverlay().indices);
    std::swap(g.overlay.commands, FrameOverlay().commands);
    FrameOverlay().Clear();
    // A screenshot asked for by now is of this frame; it is read just before the swap.
    if (!screenshotPath_.empty()) {
        framePath_ = std::move(screenshotPath_);
        screenshotPath_.clear();
    }
    stats_.cpuMs = (NowSeconds() - g.frameStart) * 1000.0;
    presentPending_ = true;
    if (frameFinished_) frameFinished_();
}

void RenderSystem::PresentLastFrame() {
    Gpu& g = *gpu_;
    g.gl.EndScene();
    for (size_t i = 0; i < std::min(drawnCameras_, g.plans.size()); ++i) g.gl.DrawScreenSprites(g.plans[i]);
    g.gl.DrawOverlay(g.overlay);
    g.overlay.Clear();
    // Checked now and then: reading the error flag can stall a phone's driver.
    if (stats_.frames % 120 == 1) g.gl.CheckErrors("while drawing the scene and overlay");
    if (gui_) gui_();
    stats_.drawCalls = g.gl.DrawCalls();
    stats_.shadowDrawCalls = g.gl.ShadowDrawCalls();
    if (!framePath_.empty()) {
        std::string path = std::move(framePath_);
        framePath_.clear();
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        if (!g.gl.ReadWindow(pixels, w, h))
            screenshotError_ = "cannot read the window's pixels for " + path;
        else if (!detail::WritePng(path, w, h, pixels.data(), screenshotError_))
            ;
        else
            screenshotError_.clear();
        if (screenshotError_.empty())
            Logf("Renderer: screenshot %s (%dx%d)", path.c_str(), w, h);
        else
            Log("Renderer: screenshot failed: " + screenshotError_);
    }
    window_->SwapBuffers();
}

void RenderSystem::SetDynamicResolution(bool on) {
    if (on && !dynamicOn_) dynamic_.Reset(QualitySettings::Current().resolutionScale);
    dynamicOn_ = on;
}

void RenderSystem::OnSceneLoaded(World& world) {
    if (!gpu_) return;
    gpu_->planner.Reset();
    // The built-in textures are painted on the CPU when first drawn: about a tenth of a second for
    // the night highway's set on two cores, which made the scene's first frame its longest. They are
    // made with the scene's load instead (once per run; they are kept).
    detail::TextureStore& textures = detail::TextureStore::Get();
    for (const auto& root : world.Roots())
        for (const MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>())
            if (!r->texture.empty()) textures.Named(r->texture, world.ContentDir());
}

void RenderSystem::OnWorldDestroyed(World& world) {
    Installed().erase(&world);
    world_ = nullptr;
}

const FramePlan& RenderSystem::LastPlan() const {
    static const FramePlan empty;
    if (!gpu_ || gpu_->plans.empty()) return empty;
    return gpu_->plans[gpu_->mainPlan];
}

}  // namespace kora
