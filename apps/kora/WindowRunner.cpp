// `kora`: the game in a window, paced by the display; real frame times, capped so a stall (a
// breakpoint, a dragged window) does not turn into one huge step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "apps/kora/EngineHost.h"
#include "apps/kora/Programs.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"

#ifdef HAS_KORA_RENDER
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#endif
#ifdef HAS_KORA_SERVICES
#include "platform/services/Device.h"
#endif

namespace kora::app {
namespace {
// The play's ending once it has frozen (the game-over panel shows and the time scale is 0), as the
// gameplay handler reports it ("OutOfBattery", "GameOver", "Win"); empty while a play runs, is
// paused, or the scene has no play at all.
std::string GameOverState(const World& world) {
    if (world.time.timeScale != 0) return "";
    auto it = RunReport::All().find("gameOver");
    if (it == RunReport::All().end()) return "";
    const auto* state = std::get_if<std::string>(&it->second);
    return state ? *state : "";
}
}  // namespace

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
    Clock::time_point firstFrameAt = started;
    bool screenshotAsked = false;
    int exitCode = 0;
    long long frames = 0;
    // What the frames cost, for the exit line: CPU (planning and issuing) and waiting for the GPU.
    double cpuMsSum = 0, gpuWaitMsSum = 0;
    std::vector<float> frameMs;
    for (;;) {
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (firstFrame) dt = 1.0 / 60;
        world.Tick(std::min(dt, 0.1));
        ++frames;
        if (!firstFrame) frameMs.push_back(static_cast<float>(dt * 1000.0));
        cpuMsSum += renderer.Stats().cpuMs;
        gpuWaitMsSum += renderer.Stats().gpuWaitMs;
        if (firstFrame) {
            firstFrameAt = Clock::now();
            Logf("First frame after %.0f ms since the program started",
                 std::chrono::duration<double, std::milli>(firstFrameAt - ProgramStart()).count());
            firstFrame = false;
        }
        if (window.QuitRequested()) break;
#ifdef HAS_KORA_SERVICES
        if (Device::QuitRequested()) break;
#endif
        if (host.ScriptFinished(exitCode)) break;
        if (!o.screenshot.empty()) {
            // Real time, not game time: game time stands still once a play is over, and a play
            // may end long before --at. The game-over panel is then what there is to see.
            const double realSeconds = std::chrono::duration<double>(Clock::now() - firstFrameAt).count();
            const std::string over = GameOverState(world);
            if (!screenshotAsked && (realSeconds >= o.screenshotAt || !over.empty())) {
                if (realSeconds >= o.screenshotAt)
                    Logf("Screenshot at %.1f s of real time since the first frame", realSeconds);
                else
                    Logf("Screenshot at the game over (%s), %.1f s of real time since the first frame",
                         over.c_str(), realSeconds);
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
    const RenderStats& st = renderer.Stats();
    float p99 = 0;
    if (!frameMs.empty()) {
        auto at = frameMs.begin() + static_cast<std::ptrdiff_t>((frameMs.size() - 1) * 99 / 100);
        std::nth_element(frameMs.begin(), at, frameMs.end());
        p99 = *at;
    }
    const double perFrame = frames > 0 ? 1.0 / static_cast<double>(frames) : 0.0;
    Logf("Window: %lld frames in %.1f s (%.1f fps), %zu draw calls in the last frame, %zu triangles, %zu vertices "
         "(%zu triangles into the shadow map), CPU %.2f ms and GPU wait %.2f ms per frame, p99 frame %.1f ms, "
         "3D view %dx%d of %dx%d",
         frames, seconds, seconds > 0 ? frames / seconds : 0.0, st.drawCalls, st.triangles, st.vertices,
         st.shadowTriangles, cpuMsSum * perFrame, gpuWaitMsSum * perFrame, static_cast<double>(p99), st.sceneWidth,
         st.sceneHeight, st.width, st.height);
    return exitCode;
#endif
}

}  // namespace kora::app
