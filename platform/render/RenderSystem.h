#pragma once
// Draws a world every frame: plugs into its frame as a system. With a window it renders the cameras
// and hands them to the driver at once (OnRender), and keeps the frame's 2D overlay (OnGuiEnd, after
// the components' OnGui). The next frame's OnRender first finishes this one: the 3D view onto the
// window, the overlay, the GUI hook, a requested screenshot, the swap. So the driver draws the 3D
// view while the game builds the interface and runs the next update.
// Without a window it runs in a null mode: nothing is drawn, the overlay list is still emptied each
// frame, and components keep working.
//
//   auto window = Window::Create("Kora RC", 1280, 720, {});
//   window->Attach(world);                                // input
//   auto renderer = RenderSystem::Create(world, window.get());  // adds itself to the world
//   renderer->SetGuiRenderer([] { /* ImGui::Render(); draw its data */ });
//   renderer->RequestScreenshot("out.png");              // the next frame, written as it is swapped in
//   while (!window->QuitRequested()) world.Tick(dt);

#include <functional>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/render/DynamicResolution.h"
#include "platform/render/FramePlan.h"
#include "platform/render/RenderStats.h"

namespace kora {

class Window;

class RenderSystem final : public WorldSystem {
public:
    // Installs a renderer for `world`. A null `window` (or a GL start-up failure, which is logged)
    // gives the null mode.
    static std::unique_ptr<RenderSystem> Create(World& world, Window* window);
    // The renderer installed in `world`, or nullptr.
    static RenderSystem* Of(const World& world);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    bool IsHeadless() const;
    // Writes a PNG of the next finished frame (window pixels, overlay and GUI included), just
    // before that frame is swapped in, when the frame after it starts drawing. A failure is logged;
    // LastScreenshotError tells it.
    void RequestScreenshot(std::string path);
    // True until the PNG is written (or has failed).
    bool ScreenshotPending() const { return !screenshotPath_.empty() || !framePath_.empty(); }
    const std::string& LastScreenshotError() const { return screenshotError_; }
    // Called after the overlay is drawn and before the swap, with the window's framebuffer bound.
    void SetGuiRenderer(std::function<void()> drawGui) { gui_ = std::move(drawGui); }
    // Called once the frame is finished and handed to the driver (it reaches the screen when the
    // next frame starts drawing), or would be, headless: the app's frame pacing, counters.
    void SetFrameFinishedCallback(std::function<void()> f) { frameFinished_ = std::move(f); }

    // Dynamic resolution: the 3D view (not the interface) scales between 50 % and 100 % to hold the
    // world's target frame rate, in place of the quality level's own scale. Off until turned on;
    // the program leaves it off when the command line fixes the quality or the scale.
    void SetDynamicResolution(bool on);
    bool DynamicResolutionOn() const { return dynamicOn_; }

    const RenderStats& Stats() const { return stats_; }
    // The plan of the main camera in the last frame (empty headless).
    const FramePlan& LastPlan() const;

    void OnRender(World& world) override;
    void OnGuiEnd(World& world) override;
    void OnSceneLoaded(World& world) override;
    void OnWorldDestroyed(World& world) override;

private:
    struct Gpu;
    RenderSystem(World& world, Window* window);
    void FinishFrame();
    void PresentLastFrame();

    World* world_;
    Window* window_;
    std::unique_ptr<Gpu> gpu_;
    std::function<void()> gui_;
    std::function<void()> frameFinished_;
    std::string screenshotPath_, screenshotError_;
    std::string framePath_;  // the screenshot of the finished frame that waits to be presented
    RenderStats stats_;
    double lastFrameSeconds_ = -1;
    bool frameOpen_ = false;       // OnRender drew; OnGuiEnd still has to finish the frame
    bool presentPending_ = false;  // a finished frame waits for the next OnRender to be presented
    size_t drawnCameras_ = 0;      // cameras in that frame, whose screen sprites go on with it
    bool dynamicOn_ = false;
    DynamicResolution dynamic_;
};

}  // namespace kora
