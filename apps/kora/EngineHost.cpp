#include "apps/kora/EngineHost.h"

#include "apps/kora/RunWatcher.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"

#ifdef HAS_KORA_PHYSICS
#include "platform/physics/PhysicsWorld.h"
#endif
#ifdef HAS_KORA_AUDIO
#include "platform/audio/AudioSystem.h"
#endif
#ifdef HAS_KORA_ANIM
#include "platform/anim/Tween.h"
#include "platform/anim/TweenRunner.h"
#endif
#ifdef HAS_KORA_GAMEPLAY
#include "gameplay/Kora_PlayerHandler.h"
#endif
#ifdef HAS_KORA_HIGHWAY
#include "highway/Kora_TrafficPooling.h"
#endif

namespace kora::app {

EngineHost::EngineHost(const Options& options, bool headless) : options_(options), headless_(headless) {}

// The world owns its systems and lets them go after its objects.
EngineHost::~EngineHost() = default;

bool EngineHost::Start(std::string& error) {
    StoredSettings::Open(options_.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options_.dataDir));
    auto settings = Content::LoadProjectSettings(error);
    if (!settings) return false;
    if (settings->buildList.empty()) {
        error = Content::Dir() + "/project.json: the build list is empty";
        return false;
    }
    world_ = std::make_unique<World>(*settings, Content::Dir());
    World& world = *world_;
    world.random.Seed(options_.seed);
    world.time.timeScale = 1;

    // Benchmark switches, before anything is created.
#ifdef HAS_KORA_GAMEPLAY
    Kora_PlayerHandler::drainDisabled = options_.noDrain;
#endif
#ifdef HAS_KORA_HIGHWAY
    Kora_TrafficPooling::countOverride = options_.traffic;
#endif

    // Systems, in the order their phases need: input and UI pointer routing first, then physics,
    // sound and tweens after the frame's logic.
#ifdef HAS_KORA_PHYSICS
    PhysicsWorld::Install(world);
#endif
#ifdef HAS_KORA_AUDIO
    world.OwnSystem(AudioSystem::Install(world, headless_));
#endif
#ifdef HAS_KORA_ANIM
    world.OwnSystem(Tweens::Install(world));
#endif
    world.OwnSystem(std::make_unique<RunWatcher>(options_.autopilot));

    const std::string scene = options_.scene.empty() ? settings->buildList.front() : options_.scene;
    return world.LoadSceneNow(scene, &error);
}

bool EngineHost::ScriptFinished(int&) const { return false; }

}  // namespace kora::app
