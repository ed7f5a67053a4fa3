#pragma once
// Everything a run needs around the World: project settings, the stored settings, the engine systems
// (window, renderer, UI, GUI, scripts, physics, audio, tweens) and the first scene. The window and
// the headless runner share it; only the window adds a display and a renderer.

#include <memory>
#include <string>

#include "apps/kora/CommandLine.h"
#include "platform/core/World.h"

namespace kora {
class Window;
class RenderSystem;
class ScriptRunner;
}  // namespace kora

namespace kora::app {

class EngineHost {
public:
    EngineHost(const Options& options, bool headless);
    ~EngineHost();

    // False (with the message in `error`) when the project or the first scene cannot be loaded.
    // With a display requested but none available it falls back to headless, with a log line.
    bool Start(std::string& error);
    World& GetWorld() { return *world_; }
    Window* GetWindow() { return window_.get(); }
    RenderSystem* GetRenderer() { return renderer_.get(); }
    bool IsHeadless() const { return headless_; }
    // Set when a --script run finished: its exit code.
    bool ScriptFinished(int& exitCode) const;

private:
    Options options_;
    bool headless_;
    // Destroyed bottom-up: the world (and the systems it owns) first, then the renderer, then the
    // window whose GL context they used.
    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderSystem> renderer_;
    std::unique_ptr<World> world_;
    ScriptRunner* script_ = nullptr;
};

}  // namespace kora::app
