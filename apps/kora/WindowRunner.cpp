// `kora`: the game in a window, paced by the display; real frame times, capped so a stall (a
// breakpoint, a dragged window) does not turn into one huge step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/kora/EngineHost.h"
#include "apps/kora/Programs.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/storage/StoredSettings.h"

#ifdef HAS_KORA_RENDER
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#endif
#ifdef HAS_KORA_SERVICES
#include "platform/services/Device.h"
#endif
#ifdef HAS_KORA_UI
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#endif

namespace {
// The game's line on request: the page asks every few seconds (its frame-rate label, and what
// the browser smoke test reads from the console). Empty until a window runs.
std::function<void()> gReportLine;
}  // namespace

extern "C" void kora_web_report() {
    if (gReportLine) gReportLine();
}

// Where an active object of the interface is on screen, for a page that drives the game with real
// taps (the browser smoke test): {"found":true,"x":..,"y":..,"w":..,"h":..,"clickable":..} in window
// pixels from the top-left ("clickable": a press at its centre would reach its own button, nothing
// covers it), or {"found":false}.
extern "C" const char* kora_web_locate(const char* path) {
    static std::string answer;
    nlohmann::json line;
    line["found"] = false;
#ifdef HAS_KORA_UI
    if (kora::World* world = kora::World::CurrentOrNull(); world && path) {
        kora::SceneObject* object = world->Find(path);
        kora::UiRect r;
        if (kora::UiSystem* ui = kora::UiSystem::Of(*world); ui && object && object->ActiveInHierarchy() &&
                                                           ui->ScreenRectOf(*object, r)) {
            line["found"] = true;
            line["x"] = r.x, line["y"] = r.y, line["w"] = r.w, line["h"] = r.h;
            const kora::Selectable* own = object->GetComponent<kora::Selectable>();
            line["clickable"] = own && ui->HitTest(r.Center()).selectable == own;
        }
    }
#endif
    answer = line.dump();
    return answer.c_str();
}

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

#ifdef HAS_KORA_RENDER
namespace {
using Clock = std::chrono::steady_clock;

// Everything the frames share. On the heap and held by the frame callbacks: in a browser the page
// calls the frames after RunWindow's stack is gone.
struct WindowLoop {
    explicit WindowLoop(const Options& options) : o(options), host(o, false) {}
    Options o;
    EngineHost host;
    Clock::time_point last, started, firstFrameAt;
    bool firstFrame = true;
    bool screenshotAsked = false;
    int exitCode = 0;
    long long frames = 0;
    // What the frames cost, for the exit line: CPU (planning and issuing) and waiting for the GPU.
    double cpuMsSum = 0, gpuWaitMsSum = 0;
    std::vector<float> frameMs;
    long long reportedFrames = 0;  // at the last report line
    Clock::time_point reportedAt;

    // One frame; false once the window should close.
    bool Frame() {
        World& world = host.GetWorld();
        Window& window = *host.GetWindow();
        RenderSystem& renderer = *host.GetRenderer();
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
        if (window.QuitRequested()) return false;
#ifdef HAS_KORA_SERVICES
        if (Device::QuitRequested()) return false;
#endif
        // A script's last screenshot is written when its frame is swapped in, a frame later.
        if (host.ScriptFinished(exitCode) && !renderer.ScreenshotPending()) return false;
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
                    exitCode = 1;
                    return false;
                }
                Logf("Screenshot written: %s", o.screenshot.c_str());
                return false;
            }
        }
        return true;
    }

    // The exit line.
    void Done() {
        const RenderSystem& renderer = *host.GetRenderer();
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
    }

    // The line the page asks for: frames, the frame rate since the last line, the run's report.
    void ReportLine() {
        const auto now = Clock::now();
        const double span = std::chrono::duration<double>(now - reportedAt).count();
        nlohmann::json line;
        line["frames"] = frames;
        line["fps"] = span > 0 ? static_cast<double>(frames - reportedFrames) / span : 0.0;
        line["wallSeconds"] = std::chrono::duration<double>(now - started).count();
        line["scene"] = host.GetWorld().ActiveSceneName();
        line["width"] = host.GetWindow()->Width();
        line["height"] = host.GetWindow()->Height();
        for (const auto& entry : RunReport::All())  // not a structured binding: lambdas capture it portably
            std::visit([&](const auto& v) { line[entry.first] = v; }, entry.second);
        // The banked balance the menu shows, as stored (what a reload must find again).
        line["storedPlayerCoins"] = StoredSettings::Current().GetInt("PlayerCoins");
        line["storeSaved"] = StoredSettings::Current().Saved();
        std::printf("%s\n", line.dump().c_str());
        std::fflush(stdout);
        reportedFrames = frames;
        reportedAt = now;
    }
};
}  // namespace
#endif

int RunWindow(const Options& o) {
#ifndef HAS_KORA_RENDER
    Log("This build has no window: running headless");
    return RunHeadless(o);
#else
    auto loop = std::make_shared<WindowLoop>(o);
    std::string error;
    if (!loop->host.Start(error)) {
        std::fprintf(stderr, "kora: %s\n", error.c_str());
        return 2;
    }
    if (loop->host.IsHeadless()) {
        if (!o.screenshot.empty()) {
            std::fprintf(stderr, "kora: --screenshot needs a display (try xvfb-run)\n");
            return 2;
        }
        return RunHeadless(o);
    }
    loop->last = loop->started = loop->firstFrameAt = loop->reportedAt = Clock::now();
    gReportLine = [loop] { loop->ReportLine(); };
    RunFrameLoop([loop] { return loop->Frame(); },
                 [loop] {
                     gReportLine = nullptr;
                     loop->Done();
                 });
    return loop->exitCode;
#endif
}

}  // namespace kora::app
