/*
 * Loads the next scene behind a progress bar, after an optional delay. OnStart reaches LoadSplash
 * either directly or through a delayed call, and LoadSplash starts LoadRoutine. That routine
 * decides anew each frame whether the finished scene may open, and passes the progress on to
 * ShowProgress.
 */
#include "frontend/SplashController.h"

#include <cmath>

#include "frontend/Kora_QualityBenchmark.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/services/Device.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "services/Kora_CheckInternetConnection.h"

namespace kora {

KORA_REGISTER_COMPONENT(SplashController);

void SplashController::Fields(FieldVisitor& f, SplashController& c) {
    f("sceneToLoad", c.sceneToLoad);
    f("timetoLoad", c.timetoLoad);
    f("loadingBar", c.loadingBar);
    f("loadingPercentageText", c.loadingPercentageText);
}

void SplashController::OnStart() {
    Device::SetNeverSleep(true);
    // A delayed call fires in a later frame at the earliest; no delay means this first frame.
    if (timetoLoad > 0)
        Invoke("LoadSplash", timetoLoad, [this] { LoadSplash(); });
    else
        LoadSplash();
    StoredSettings& settings = StoredSettings::Current();
    // Written only while it still reads 0, so later launches leave the store alone.
    if (settings.GetInt("FirstPlay", 0) == 0) settings.SetInt("FirstPlay", 1);
}

void SplashController::LoadSplash() { StartRoutine("LoadSplash", LoadRoutine()); }

Routine SplashController::LoadRoutine() {
    World& world = GetWorld();
    world.time.timeScale = 1;
    auto load = world.LoadSceneAsync(sceneToLoad);
    while (!load->isDone) {
        load->allowSceneActivation = !Kora_CheckInternetConnection::Probing() && !Kora_QualityBenchmark::Running();
        ShowProgress(load->progress);
        co_await WaitFrame();
    }
}

void SplashController::ShowProgress(float progress) {
    if (!loadingBar) return;
    // Progress 0.5 gives 56, and 0.9 gives 100.8, cut to 100. The text reads the value back from
    // the slider, so it shows the capped number: 100 and not 112 at full progress.
    loadingBar->SetValue(std::floor(progress * 112.0f));
    if (loadingPercentageText)
        loadingPercentageText->text = " " + std::to_string(static_cast<int>(loadingBar->Value())) + "%";
}

}  // namespace kora
