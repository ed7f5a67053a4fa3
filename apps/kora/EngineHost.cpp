#include "apps/kora/EngineHost.h"

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"

namespace kora::app {

// The systems plugged into the world; each module adds its own as it joins the build.
struct EngineHost::Systems {};

EngineHost::EngineHost(const Options& options, bool headless) : options_(options), headless_(headless) {}

EngineHost::~EngineHost() {
    world_.reset();  // components leave before the systems they use
    systems_.reset();
}

bool EngineHost::Start(std::string& error) {
    StoredSettings::Open(options_.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options_.dataDir));
    auto settings = Content::LoadProjectSettings(error);
    if (!settings) return false;
    if (settings->buildList.empty()) {
        error = Content::Dir() + "/project.json: the build list is empty";
        return false;
    }
    world_ = std::make_unique<World>(*settings, Content::Dir());
    world_->random.Seed(options_.seed);
    systems_ = std::make_unique<Systems>();

    const std::string scene = options_.scene.empty() ? settings->buildList.front() : options_.scene;
    return world_->LoadSceneNow(scene, &error);
}

bool EngineHost::ScriptFinished(int&) const { return false; }

}  // namespace kora::app
