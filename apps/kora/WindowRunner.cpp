// `kora`: the game in a window, paced by the display; real frame times, capped so a stall (a
// breakpoint, a dragged window) does not turn into one huge step.
#include <chrono>
#include <cstdio>

#include "apps/kora/EngineHost.h"
#include "apps/kora/Programs.h"
#include "platform/core/Log.h"

#ifdef HAS_KORA_RENDER
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#endif
#ifdef HAS_KORA_SERVICES
#include "platform/services/Device.h"
#endif

namespace kora::app {

int RunWindow(const Options& o) {
#ifndef HAS_KORA_RENDER
    Log("This build has no window: running headless");
    return RunHeadless(o);
#else
    EngineHost host(o, false);
    std::string error;
    if (!host.Start(error)) {
        std::fprintf(stderr, "kora: %s\n", error.c_str());
        return 2;
    }
    if (host.IsHeadless()) {
        if (!o.screenshot.empty()) {
            std::fprintf(stderr, "kora: --screenshot needs a display (try xvfb-run)\n");
            return 2;
        }
        return RunHeadless(o);
    }
    World& world = host.GetWorld();
    Window& window = *host.GetWindow();
    RenderSystem& renderer = *host.GetRenderer();
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto started = last;
    bool firstFrame = true;
    bool screenshotAsked = false;
    int exitCode = 0;
    long long frames = 0;
    for (;;) {
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (firstFrame) dt = 1.0 / 60;
        world.Tick(std::min(dt, 0.1));
        ++frames;
        if (firstFrame) {
            Logf("First frame after %.0f ms",
                 std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            firstFrame = false;
        }
        if (window.QuitRequested()) break;
#ifdef HAS_KORA_SERVICES
        if (Device::QuitRequested()) break;
#endif
        if (host.ScriptFinished(exitCode)) break;
        if (!o.screenshot.empty()) {
            if (!screenshotAsked && world.time.time >= o.screenshotAt) {
                renderer.RequestScreenshot(o.screenshot);
                screenshotAsked = true;
            } else if (screenshotAsked && !renderer.ScreenshotPending()) {
                if (!renderer.LastScreenshotError().empty()) {
                    std::fprintf(stderr, "kora: %s\n", renderer.LastScreenshotError().c_str());
                    return 1;
                }
                Logf("Screenshot written: %s", o.screenshot.c_str());
                break;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    Logf("Window: %lld frames in %.1f s (%.1f fps), %zu draw calls in the last frame", frames, seconds,
         seconds > 0 ? frames / seconds : 0.0, renderer.Stats().drawCalls);
    return exitCode;
#endif
}

}  // namespace kora::app
