#pragma once
// Everything a run needs around the World: project settings, the stored settings, the engine systems
// (physics, audio, UI, tweens, scripts) and the first scene. The window and the headless runner
// share it; only the window adds a renderer.

#include <memory>
#include <string>

#include "apps/kora/CommandLine.h"
#include "platform/core/World.h"

namespace kora::app {

class EngineHost {
public:
    explicit EngineHost(const Options& options, bool headless);
    ~EngineHost();

    // False (with the message logged) when the project or the first scene cannot be loaded.
    bool Start(std::string& error);
    World& GetWorld() { return *world_; }
    const Options& GetOptions() const { return options_; }
    // Set when a script finished: its exit code.
    bool ScriptFinished(int& exitCode) const;

private:
    Options options_;
    bool headless_;
    std::unique_ptr<World> world_;
};

}  // namespace kora::app
