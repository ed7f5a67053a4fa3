#include "apps/kora/EngineHost.h"

#include <algorithm>

#include "apps/kora/RunWatcher.h"
#include "platform/core/Content.h"
#include "platform/core/ContentWatcher.h"
#include "platform/core/Log.h"
#include "platform/storage/DataAsset.h"
#include "platform/storage/StoredSettings.h"

#ifdef HAS_KORA_PHYSICS
#include "platform/physics/PhysicsWorld.h"
#endif
#ifdef HAS_KORA_AUDIO
#include "platform/audio/AudioSystem.h"
#endif
#ifdef HAS_KORA_GAMEPLAY
#include "gameplay/GameAudio.h"
#endif
#ifdef HAS_KORA_ANIM
#include "platform/anim/Tween.h"
#include "platform/anim/TweenRunner.h"
#endif
#ifdef HAS_KORA_RENDER
#include "platform/render/LightmapBaker.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#endif
#ifdef HAS_KORA_UI
#include "platform/ui/GuiSystem.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UiSystem.h"
#endif
#ifdef HAS_KORA_SERVICES
#include "platform/services/Device.h"
#endif
#ifdef HAS_KORA_GAMEPLAY
#include "gameplay/Kora_DailyRun.h"
#include "gameplay/Kora_PlayerHandler.h"
#endif
#ifdef HAS_KORA_HIGHWAY
#include "highway/Kora_TrafficPooling.h"
#endif
#ifdef HAS_KORA_FRONTEND
#include "frontend/Kora_SaveNotice.h"
#endif

namespace kora::app {

EngineHost::EngineHost(const Options& options, bool headless) : options_(options), headless_(headless) {}

EngineHost::~EngineHost() {
    world_.reset();
    renderer_.reset();
#ifdef HAS_KORA_SERVICES
    Device::AttachWindow(nullptr);
#endif
    window_.reset();
}

bool EngineHost::Start(std::string& error) {
#ifdef HAS_KORA_UI
    // A script that cannot be read is a bad command line: refused before anything opens.
    UiScript script;
    if (!options_.script.empty()) {
        if (!UiScript::Load(options_.script, script, error)) {
            error = "--script: " + error;
            return false;
        }
        script.fileName = options_.script;
    }
#endif
    const std::filesystem::path dataDir =
        options_.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options_.dataDir);
    StoredSettings::Open(dataDir);
#ifdef HAS_KORA_RENDER
    LightmapBaker::SetCacheDirectory(dataDir / "lightmaps");
#endif
    auto settings = Content::LoadProjectSettings(error);
    if (!settings) return false;
    if (settings->buildList.empty()) {
        error = Content::Dir() + "/project.json: the build list is empty";
        return false;
    }

#ifdef HAS_KORA_RENDER
    if (!headless_) {
        Window::Options wo;
        // A view fixed at the window's size by the command line is drawn straight into the window;
        // any other is drawn at its own size and then stretched (dynamic resolution, Low's half size).
        float fixedScale = options_.resolutionScale;
        if (fixedScale <= 0 && options_.quality >= 0 && !settings->qualityLevels.empty()) {
            const auto& levels = settings->qualityLevels;
            const size_t level = std::min<size_t>(static_cast<size_t>(options_.quality), levels.size() - 1);
            fixedScale = levels[level].resolutionScale;
        }
        wo.depthBuffer = fixedScale >= 1;
        std::string windowError;
        window_ = Window::Create("Kora RC", options_.width, options_.height, wo, &windowError);
        if (!window_) {
            Log("No display (" + windowError + "): running headless");
            headless_ = true;
        }
    }
#else
    headless_ = true;
#endif

    world_ = std::make_unique<World>(*settings, Content::Dir());
    World& world = *world_;
    world.random.Seed(options_.seed);

    // Benchmark switches, before anything is created.
#ifdef HAS_KORA_GAMEPLAY
    Kora_PlayerHandler::drainDisabled = options_.noDrain;
    Kora_PlayerHandler::crashDisabled = options_.noCrash;
#endif
#ifdef HAS_KORA_HIGHWAY
    Kora_TrafficPooling::countOverride = options_.traffic;
#endif
#ifdef HAS_KORA_SERVICES
    Device::SetHeadless(headless_);
    Device::SetScreenSize(options_.width, options_.height);
    if (!headless_) Device::SetNeverSleep(true);
#endif

    // Systems in the order their phases need: the window's input first, then a script's input, the
    // UI's pointer routing and the GUI; physics in the physics phase; sound and tweens after the
    // frame's logic; the renderer last.
#ifdef HAS_KORA_RENDER
    if (window_) {
        window_->Attach(world);
#ifdef HAS_KORA_SERVICES
        Device::AttachWindow(static_cast<SDL_Window*>(window_->NativeWindow()));
        window_->onGamepadsChanged = [] { Device::RumbleDevicesChanged(); };
#endif
    }
    QualitySettings::SetFixedByCommandLine(options_.quality >= 0);
    if (options_.quality >= 0)
        QualitySettings::SetQualityLevel(options_.quality);
    else if (StoredSettings::Current().HasKey(QualitySettings::kStoredKey))
        QualitySettings::SetQualityLevel(StoredSettings::Current().GetInt(QualitySettings::kStoredKey, 1));
    if (options_.resolutionScale > 0) QualitySettings::SetResolutionScaleOverride(options_.resolutionScale);
#endif
#ifdef HAS_KORA_UI
    if (!options_.script.empty()) script_ = &ScriptRunner::Install(world, std::move(script));
    UiSystem& ui = UiSystem::Install(world);
    ui.SetDrawing(!headless_);
    GuiSystem& gui = GuiSystem::Install(world);
#ifdef HAS_KORA_RENDER
    if (window_) {
        Window* w = window_.get();
        ui.SetScreenSizeSource([w] { return Vector2(static_cast<float>(w->Width()), static_cast<float>(w->Height())); });
        gui.AttachWindow(*window_);
    } else {
        ui.SetScreenSize(static_cast<float>(options_.width), static_cast<float>(options_.height));
    }
#endif
#endif
#ifdef HAS_KORA_PHYSICS
    PhysicsWorld::Install(world);
#endif
#ifdef HAS_KORA_AUDIO
    world.OwnSystem(options_.audioFile.empty() ? AudioSystem::Install(world, headless_)
                                               : AudioSystem::InstallRecording(world, options_.audioFile));
#ifdef HAS_KORA_GAMEPLAY
    GameAudio::InstallSceneSound(world);  // the game's mix, and the stored sound setting in every scene
#endif
#endif
#ifdef HAS_KORA_ANIM
    world.OwnSystem(Tweens::Install(world));
#endif
    world.OwnSystem(std::make_unique<RunWatcher>(options_.autopilot));
    // Content reloads while the game runs: a development build's window, or whoever asks.
#ifdef KORA_DEV_TOOLS
    const bool watchByDefault = !headless_;
#else
    const bool watchByDefault = false;
#endif
    if (options_.watch == 1 || (options_.watch < 0 && watchByDefault)) {
        ContentWatcher::AssetReloader reloadAsset;
#ifdef HAS_KORA_STORAGE
        reloadAsset = [](const std::string& name, std::string* err) { return DataAssets::ReloadByName(name, err); };
#endif
        world.OwnSystem(std::make_unique<ContentWatcher>(world.ContentDir(), std::move(reloadAsset)));
    }
#ifdef HAS_KORA_GAMEPLAY
    Kora_DailyRun& daily = Kora_DailyRun::Install(world, dataDir);
    if (!options_.daily.empty()) {
        const auto day = Kora_DailyRun::ParseDay(options_.daily);
        if (!day) {
            error = "--daily: no such date \"" + options_.daily + "\"";
            return false;
        }
        daily.Request(world, *day);
    }
#endif
#ifdef HAS_KORA_RENDER
    renderer_ = RenderSystem::Create(world, window_.get());
    // The 3D view follows the frame rate unless the command line fixed the quality or the scale
    // (benchmarks compare like with like).
    if (window_) renderer_->SetDynamicResolution(options_.quality < 0 && options_.resolutionScale <= 0);
#ifdef HAS_KORA_UI
    if (window_) renderer_->SetGuiRenderer([&gui] { gui.DrawToWindow(); });
    if (script_ && renderer_) {
        RenderSystem* r = renderer_.get();
        script_->screenshotHook = [r](const std::string& file) {
            if (r->IsHeadless()) return false;
            r->RequestScreenshot(file);
            return true;
        };
    }
#endif
#endif

#ifdef HAS_KORA_FRONTEND
    Kora_SaveNotice::Install(world);  // every scene must be able to say progress was not saved
#endif
    const std::string scene = options_.scene.empty() ? settings->buildList.front() : options_.scene;
    return world.LoadSceneNow(scene, &error);
}

bool EngineHost::ScriptFinished(int& exitCode) const {
#ifdef HAS_KORA_UI
    if (script_ && script_->Finished()) {
        exitCode = script_->ExitCode();
        return true;
    }
#else
    (void)exitCode;
#endif
    return false;
}

}  // namespace kora::app
