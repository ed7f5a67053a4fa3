/*
 * Carries one play of a level from scene creation to the next scene load. OnCreated applies the
 * stored output settings, OnStart prepares level and car and schedules StartGamePlay, and OnFrame
 * then runs the clock until a pause or an end stops it. The state flags decide which calls are
 * accepted: once the play is completed or failed, neither ending can begin again. Each ending
 * waits before it shows its panel, so the player sees the moment itself first. Restart, Home and
 * Next leave through LoadRoutine, and what must outlive the scene travels in StoredSettings.
 */
#include "levels/GameManager.h"

#include <cmath>
#include <cstdio>

#include "cameras/Kora_VehicleCamera.h"
#include "frontend/AudioScript.h"
#include "frontend/CarSelectionScript.h"
#include "frontend/LoadingDisplay.h"
#include "levels/LevelRunReport.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Tween.h"
#include "platform/audio/Listener.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/Device.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"
#include "platform/vehicle/VehicleController.h"
#include "services/AdsPluginScript.h"

namespace kora {

KORA_REGISTER_COMPONENT(GameManager);
KORA_UI_ACTION(GameManager, PauseButton);
KORA_UI_ACTION(GameManager, ResumeButton);
KORA_UI_ACTION(GameManager, RestartButton);
KORA_UI_ACTION(GameManager, HomeButton);
KORA_UI_ACTION(GameManager, NextButton);
KORA_UI_ACTION(GameManager, ResetCarButton);
KORA_UI_ACTION(GameManager, SoundButton);
KORA_UI_ACTION(GameManager, VibrateButton);
KORA_UI_ACTION(GameManager, RateUsButton);
KORA_UI_ACTION(GameManager, vehicleCameraOn);

Handle<GameManager> GameManager::instance;

namespace {
constexpr int kLastLevel = 10;          // NextButton after this level goes home
constexpr float kResetLiftM = 1.6f;     // a reset car is lifted this far before it drops
constexpr float kCompletionDelay = 2.5f;  // game seconds from the finish to the celebration

// The car stands on its spawn point through the start animation: the clock does not run yet, so
// driving off early would be time for free.
void HoldCar(const Handle<SceneObject>& car, bool hold) {
    // A car without a VehicleController, or no car at all, is passed over, so both OnStart and
    // StartGamePlay can call this unconditionally.
    if (car)
        if (auto* vc = car->GetComponent<VehicleController>()) vc->SetCanControl(!hold);
}
void SetActive(const Handle<SceneObject>& o, bool on) {
    // An unset or expired handle is ignored, so a scene may leave out optional panels and marks
    // without each caller testing for them.
    if (SceneObject* p = o.Get()) p->SetActive(on);
}
StoredSettings& Store() { return StoredSettings::Current(); }
void Click() {
    if (AudioScript* a = AudioScript::instance.Get()) a->PlayClickSound();
}
void Interstitial() {
    if (AdsPluginScript* ads = AdsPluginScript::Instance()) ads->ShowInterstitial();
}
// "{0}:{1:00}": whole minutes, then two-digit seconds.
std::string MinutesSeconds(float seconds) {
    const int whole = static_cast<int>(seconds);  // toward zero
    char text[32];
    // 75.9 seconds is cut to 75 and prints as "1:15"; 65 prints as "1:05" because the seconds are
    // padded to two digits. Minutes are not capped into hours.
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}
}  // namespace

// Hands each listed member to the visitor under its name. drivenSeconds_ is left out: it is
// private running state that starts at 0 with every manager.
void GameManager::Fields(FieldVisitor& f, GameManager& c) {
    f("levels", c.levels);
    f("isGamePaused", c.isGamePaused);
    f("isGameStarted", c.isGameStarted);
    f("isLevelCompleted", c.isLevelCompleted);
    f("isLevelFailed", c.isLevelFailed);
    f("isTimerOn", c.isTimerOn);
    f("isvibrationOn", c.isvibrationOn);
    f("isSoundOn", c.isSoundOn);
    f("cars", c.cars);
    f("levelCompleteObject", c.levelCompleteObject);
    f("vehicleCam", c.vehicleCam);
    f("gamePanel", c.gamePanel);
    f("pausePanel", c.pausePanel);
    f("levelFailedPanel", c.levelFailedPanel);
    f("levelCompletePanel", c.levelCompletePanel);
    f("loadingPanel", c.loadingPanel);
    f("rateUsPanel", c.rateUsPanel);
    f("startAnimator", c.startAnimator);
    f("backGroundMusic", c.backGroundMusic);
    f("soundOffLine", c.soundOffLine);
    f("vibrateOffLine", c.vibrateOffLine);
    f("activeCar", c.activeCar);
    f("earning", c.earning);
    f("coinsCollected", c.coinsCollected);
    f("currentLevelNo", c.currentLevelNo);
    f("currentCarNo", c.currentCarNo);
    f("totalEarning", c.totalEarning);
    f("finalScore", c.finalScore);
    f("timeRemainingText", c.timeRemainingText);
    f("loadingPercentageText", c.loadingPercentageText);
    f("earningText", c.earningText);
    f("finalTime", c.finalTime);
    f("finalScoreText", c.finalScoreText);
    f("totalCoinsCollectedText", c.totalCoinsCollectedText);
    f("coinsCollectedText", c.coinsCollectedText);
    f("levelCompleteTime", c.levelCompleteTime);
    f("levelFailedTime", c.levelFailedTime);
    f("levelTime", c.levelTime);
    f("starsPick", c.starsPick);
    f("starparticles", c.starparticles);
    f("loadingBar", c.loadingBar);
    f("ActiveStar", c.ActiveStar);
}

int GameManager::CarouselVehicleIndex() { return CarSelectionScript::vehicleIndex; }

void GameManager::OnCreated() {
    // Set here rather than in OnStart, so the instance is already in place before this manager's
    // own start work runs.
    instance = this;
    StoredSettings& store = Store();
    // The stored value is inverted: nonzero means muted. With nothing stored the default 0 leaves
    // the sound on.
    if (store.GetInt("sound", 0) != 0) {
        Listener::SetVolume(0);
        isSoundOn = false;
        SetActive(soundOffLine, true);
    } else {
        Listener::SetVolume(1);
        isSoundOn = true;
        SetActive(soundOffLine, false);
    }
    isvibrationOn = store.GetInt("vibration", 0) == 0;
    SetActive(vibrateOffLine, !isvibrationOn);
}

void GameManager::OnStart() {
    StoredSettings& store = Store();
    store.SetText("MenuReturnPanel", "LevelsOneScene");
    LevelRunReport::Begin();
    if (AdsPluginScript* ads = AdsPluginScript::Instance()) ads->RequestBannerTop();

    // Stored levels count from 1 and the vector from 0: stored 3 plays levels[2]. With nothing
    // stored the default 1 gives index 0.
    currentLevelNo = store.GetInt("level", 1) - 1;
    currentCarNo = CarouselVehicleIndex();
    // A stored level or car index the scene does not hold would leave nothing to drive: play the
    // nearest one there is and say so.
    if (levels.empty() || cars.empty()) {
        Logf("GameManager: the scene has %zu levels and %zu cars; nothing to play", levels.size(), cars.size());
        // Leaving here means StartGamePlay is never scheduled by this start, so isGameStarted
        // stays false and OnFrame and the pause button do nothing.
        return;
    }
    if (currentLevelNo < 0 || currentLevelNo >= static_cast<int>(levels.size())) {
        Logf("GameManager: stored level %d is not one of 1..%zu; playing level 1", currentLevelNo + 1,
             levels.size());
        currentLevelNo = 0;
    }
    // The completion reads "level" again (unlocking, the rate-us offer, Next): it must name the
    // level played, also when the scene was started without one stored.
    if (store.GetInt("level", 0) != currentLevelNo + 1) store.SetInt("level", currentLevelNo + 1);
    if (currentCarNo < 0 || currentCarNo >= static_cast<int>(cars.size())) {
        Logf("GameManager: car index %d is not one of 0..%zu; driving car 0", currentCarNo, cars.size() - 1);
        currentCarNo = 0;
    }
    World& world = GetWorld();
    // The previous play may have ended in slow motion (LevelFailed sets 0.3), and the start
    // animation and the delay below should run at normal speed.
    world.time.timeScale = 1;

    const LevelsInfo& info = levels[static_cast<size_t>(currentLevelNo)];
    SetActive(info.level, true);
    SetActive(startAnimator, true);
    SetActive(gamePanel, false);

    activeCar = cars[static_cast<size_t>(currentCarNo)];
    SetActive(activeCar, true);
    // Held before it is placed, and released only in StartGamePlay.
    HoldCar(activeCar, true);
    if (SceneObject* car = activeCar.Get(); car && info.spawnPoint) {
        const Transform& at = info.spawnPoint->GetTransform();
        car->GetTransform().SetPositionAndRotation(at.Position(), at.Rotation());
        // Moving the transform does not stop the body, so any leftover motion is cleared;
        // otherwise the car could drift off the spawn point during the start animation.
        if (auto* body = car->GetComponent<RigidBody>()) {
            body->SetVelocity({});
            body->SetAngularVelocity({});
        }
    }

    // The level's time is loaded now but does not run down until StartGamePlay sets isGameStarted
    // and isTimerOn.
    levelTime = info.levelTime;
    if (Text* t = timeRemainingText.Get()) t->text = " " + std::to_string(static_cast<int>(levelTime)) + "Sec";
    SetActive(backGroundMusic, false);

    // Stays 0 when there is no start animation object or it has no Animator; the play is then
    // scheduled with no delay.
    float introSeconds = 0;
    if (startAnimator)
        if (auto* anim = startAnimator->GetComponent<Animator>()) introSeconds = anim->CurrentClipLength();
    Invoke("StartGamePlay", introSeconds, [this] { StartGamePlay(); });

    // Must follow the choice of activeCar, whose transform becomes the camera's target. Inactive
    // children are searched too, because the camera object may not be switched on until
    // vehicleCameraOn.
    if (vehicleCam && activeCar)
        if (auto* cam = vehicleCam->GetComponentInChildren<Kora_VehicleCamera>(/*includeInactive=*/true))
            cam->_playerCar(&activeCar->GetTransform());
}

// Ends the start phase: swaps the animation for the in-play interface, opens both flags OnFrame
// tests, and gives the player control of the car at the same moment the clock begins.
void GameManager::StartGamePlay() {
    SetActive(startAnimator, false);
    isGameStarted = true;
    GetWorld().time.timeScale = 1;
    SetActive(gamePanel, true);
    SetActive(backGroundMusic, true);
    isTimerOn = true;
    HoldCar(activeCar, false);
    Logf("%g", GetWorld().time.timeScale);
}

void GameManager::OnFrame() {
    // Every flag here stops the countdown. isTimerOn is separate from the others, so the clock can
    // be held without marking the play as paused or ended.
    if (!isGameStarted || isGamePaused || isLevelCompleted || isLevelFailed || !isTimerOn) return;
    // Tested before subtracting, so the frame that takes the clock below zero still shows its time
    // and the next one ends the play. A clock at exactly 0 gets one more frame.
    if (levelTime < 0) {
        TimeOver();
        return;
    }
    const float dt = Time().deltaTime;
    levelTime -= dt;
    // Counts up while levelTime counts down by the same step, so the two always add up to the
    // level's starting time, apart from rounding.
    drivenSeconds_ += dt;
    ShowTime();
    LevelRunReport::Driving(drivenSeconds_, ActiveStar);
}

void GameManager::OnDestroyed() {
    // Another manager may have registered itself before this one is destroyed; clearing the handle
    // then would cut callers off from the newer manager.
    if (instance.Get() == this) instance = nullptr;
}

void GameManager::ShowTime() {
    Text* label = timeRemainingText.Get();
    if (!label) return;
    // At 75.9 the label reads "1:15"; at 59.9 it switches to "0 : 59 ". Truncation toward zero
    // also makes a clock just below zero, such as -0.01, read 0 rather than a negative number.
    if (levelTime >= 60)
        label->text = MinutesSeconds(levelTime);
    else
        label->text = "0 : " + std::to_string(static_cast<int>(levelTime)) + " ";
}

// Gates the pause and car reset buttons: both act only while the player is actually driving, not
// during the start animation, a pause or an ending.
bool GameManager::Running() const {
    return isGameStarted && !isGamePaused && !isLevelCompleted && !isLevelFailed;
}

void GameManager::TimeOver() {
    Store().SetInt("Earning", 0);
    Store().SetText("GameOver", "TimeUp");
    const bool wasOver = isLevelCompleted || isLevelFailed;
    LevelFailed();
    if (!wasOver) ReportEnd("TimeUp");
}

// ---- the end of a play ----

void GameManager::LevelFailed() {
    // A hazard touched after the finish, or a second hazard during slow motion, must not start
    // another ending.
    if (isLevelCompleted || isLevelFailed) return;
    SetActive(gamePanel, false);
    Store().SetText("GameOver", "LevelFailed");
    Store().SetInt("Earning", 0);
    // Slow motion for the crash. It lasts until a leaving button or the next OnStart sets the
    // scale back to 1.
    GetWorld().time.timeScale = 0.3f;
    isLevelFailed = true;
    isTimerOn = false;
    SetActive(backGroundMusic, false);
    if (AudioScript* a = AudioScript::instance.Get()) a->PlayLevelFailedSound();
    ReportEnd("Failed");
    StartRoutine("LevelFailed", FailureRoutine());
}

Routine GameManager::FailureRoutine() {
    // Real seconds, so the slow motion does not stretch the wait: 2 game seconds at scale 0.3
    // would take about 6.7 real ones.
    co_await WaitRealSeconds(levelFailedTime);
    SetActive(levelFailedPanel, true);
}

void GameManager::LevelCompleted() {
    // The finish counts only in a running play. Testing isLevelCompleted also keeps a second entry
    // into the finish volume from drawing a new reward or unlocking twice.
    if (isGamePaused || !isGameStarted || isLevelCompleted || isLevelFailed) return;
    // Set before ReportEnd below, which passes the earning on only when this flag is true.
    isLevelCompleted = true;
    SetActive(gamePanel, false);
    StoredSettings& store = Store();
    store.SetText("GameOver", "LevelComplete");
    earning = GetWorld().random.Range(200, 300);  // 200..299
    // With 12 coins and a draw of 250 the final score is 262. It is added to the stored balance
    // later, in CompletionRoutine.
    finalScore = coinsCollected + earning;
    VibrationControl();
    totalEarning = store.GetInt("TotalEarning", 0) + store.GetInt("Earning", 0);
    store.SetInt("TotalEarning", totalEarning);
    // The delay is in game seconds and the car stays visible through it; LevelCompleteAnimations
    // hides the car and starts the celebration.
    Invoke("LevelCompleteAnimations", kCompletionDelay, [this] { LevelCompleteAnimations(); });
    // Only finishing the newest unlocked level opens another: with 3 unlocked, finishing level 3
    // stores 4, while replaying level 2 changes nothing.
    if (store.GetInt("UnlockedLevel", 0) == store.GetInt("level", 0))
        store.SetInt("UnlockedLevel", store.GetInt("UnlockedLevel", 0) + 1);
    ReportEnd("Complete");
}

// Second stage of the completion: the celebration replaces the car, and the music gives way to the
// completion sound. CompletionRoutine then closes the celebration.
void GameManager::LevelCompleteAnimations() {
    SetActive(levelCompleteObject, true);
    SetActive(activeCar, false);
    if (AudioScript* a = AudioScript::instance.Get()) a->PlayLevelCompleteSound();
    SetActive(backGroundMusic, false);
    StartRoutine("LevelComplete", CompletionRoutine());
}

Routine GameManager::CompletionRoutine() {
    co_await WaitRealSeconds(levelCompleteTime);
    SetActive(levelCompletePanel, true);
    SetActive(levelCompleteObject, false);
    if (Text* t = earningText.Get()) Tweens::Text(*t, " " + std::to_string(earning), 2.5f, true, true);
    if (Text* t = totalCoinsCollectedText.Get())
        Tweens::Text(*t, " " + std::to_string(coinsCollected), 2.5f, true, true);
    if (Text* t = finalScoreText.Get()) Tweens::Text(*t, " " + std::to_string(finalScore), 2.5f, true, true);
    // levelTime stopped when isLevelCompleted was set, so this shows the time that was left at the
    // finish, not the time driven.
    if (Text* t = finalTime.Get()) Tweens::Text(*t, " " + MinutesSeconds(levelTime), 2.0f, true, true);
    StoredSettings& store = Store();
    // The balance is read again rather than taken from totalEarning, so a change stored since
    // LevelCompleted is kept.
    store.SetInt("TotalEarning", store.GetInt("TotalEarning", 0) + finalScore);
    // Offered after levels 3, 6, 9 and so on, until it has been shown once. The flag is stored as
    // soon as the panel opens, so ignoring the panel also counts.
    if (store.GetInt("level", 0) % 3 == 0 && store.GetInt("RateUs", 0) == 0) {
        SetActive(rateUsPanel, true);
        store.SetInt("RateUs", 1);
    }
}

void GameManager::ReportEnd(const char* result) {
    // Earning is reported as 0 for any end but a completion. Callers must therefore set
    // isLevelCompleted and draw the earning first.
    LevelRunReport::End(result, drivenSeconds_, ActiveStar, isLevelCompleted ? earning : 0);
}

void GameManager::StarActivation() {
    // ActiveStar is the index of the next icon to light: the first star lights starsPick[0] and
    // raises the count to 1. Stars beyond the available icons are still counted and reported, but
    // light nothing.
    if (ActiveStar >= 0 && ActiveStar < static_cast<int>(starsPick.size()))
        SetActive(starsPick[static_cast<size_t>(ActiveStar)], true);
    ++ActiveStar;
    LevelRunReport::Driving(drivenSeconds_, ActiveStar);
}

void GameManager::VibrationControl() {
    // Asks the stored setting directly, where 0 means on, so a change made with VibrateButton
    // applies at once.
    if (Store().GetInt("vibration", 0) == 0) Device::Vibrate();
}

void GameManager::vehicleCameraOn() { SetActive(vehicleCam, true); }

// ---- buttons ----

void GameManager::PauseButton() {
    if (!Running()) return;
    isGamePaused = true;
    SetActive(pausePanel, true);
    // Stops game time, so waits counted in game seconds stand still as well. isSoundOn is left
    // alone when the volume drops, so RestoreVolume can tell this mute from the player's own
    // choice.
    GetWorld().time.timeScale = 0;
    Listener::SetVolume(0);
}

void GameManager::RestoreVolume() {
    // A player who switched the sound off must not hear it come back when the pause ends.
    if (isSoundOn) Listener::SetVolume(1);
}

void GameManager::ResumeButton() {
    Interstitial();
    SetActive(pausePanel, false);
    isGamePaused = false;
    GetWorld().time.timeScale = 1;
    // Comes before Click, since the pause had muted the listener and the click would not be heard.
    RestoreVolume();
    Click();
}

void GameManager::RestartButton() {
    Interstitial();
    GetWorld().time.timeScale = 1;
    isGamePaused = false;
    SetActive(loadingPanel, true);
    RestoreVolume();
    Click();
    SetActive(pausePanel, false);
    // The empty name selects loading by index, which reloads the scene being played. The stored
    // level is unchanged, so OnStart sets up the same level.
    StartRoutine("Loading", LoadRoutine("", GetWorld().ActiveSceneIndex()));
}

void GameManager::HomeButton() {
    Interstitial();
    SetActive(loadingPanel, true);
    isGamePaused = false;
    GetWorld().time.timeScale = 1;
    RestoreVolume();
    Click();
    SetActive(pausePanel, false);
    StartRoutine("Loading", LoadRoutine("MainMenu", -1));
}

void GameManager::NextButton() {
    Interstitial();
    SetActive(loadingPanel, true);
    GetWorld().time.timeScale = 1;
    RestoreVolume();
    Click();
    StoredSettings& store = Store();
    // Level 9 stores 10 and loads the game scene again, whose OnStart reads the new number; level
    // 10 goes to the menu and leaves the stored number as it is.
    const int level = store.GetInt("level", 0);
    if (level >= kLastLevel) {
        StartRoutine("Loading", LoadRoutine("MainMenu", -1));
    } else {
        store.SetInt("level", level + 1);
        StartRoutine("Loading", LoadRoutine("GamePlay", -1));
    }
}

void GameManager::ResetCarButton() {
    if (!Running()) return;
    Click();
    ResetCar();
}

// Flips the stored setting, the listener, the flag and the mark together. They must stay in step:
// OnCreated restores from the stored value, and RestoreVolume goes by the flag.
void GameManager::SoundButton() {
    StoredSettings& store = Store();
    if (store.GetInt("sound", 0) != 0) {
        store.SetInt("sound", 0);
        Listener::SetVolume(1);
        isSoundOn = true;
        SetActive(soundOffLine, false);
    } else {
        store.SetInt("sound", 1);
        Listener::SetVolume(0);
        isSoundOn = false;
        SetActive(soundOffLine, true);
    }
}

void GameManager::VibrateButton() {
    StoredSettings& store = Store();
    if (store.GetInt("vibration", 0) != 0) {
        store.SetInt("vibration", 0);
        isvibrationOn = true;
        SetActive(vibrateOffLine, false);
    } else {
        store.SetInt("vibration", 1);
        SetActive(vibrateOffLine, true);
        isvibrationOn = false;
    }
}

void GameManager::RateUsButton(const std::string& url) {
    Click();
    Device::OpenAddress(url);
    // Using the button also settles the offer, so CompletionRoutine does not open the panel again.
    Store().SetInt("RateUs", 1);
    SetActive(rateUsPanel, false);
}

// ---- private steps ----

void GameManager::ResetCar() {
    SceneObject* car = activeCar.Get();
    if (!car) return;
    // The car is switched on even when it has no body to move.
    car->SetActive(true);
    auto* body = car->GetComponent<RigidBody>();
    if (!body) return;
    // Only the heading survives: a car lying on its roof at angles (0, 90, 180) is set upright at
    // (0, 90, 0), still facing the same way.
    const float yaw = car->GetTransform().LocalEulerAngles().y;
    body->MoveRotation(Quaternion::Euler(0, yaw, 0));
    body->MovePosition(car->GetTransform().Position() + Vector3::Up() * kResetLiftM);
    // Without this the car would carry its old speed and spin into the drop.
    body->SetVelocity({});
    body->SetAngularVelocity({});
}

// An empty sceneName means buildIndex is used; otherwise the index is ignored and callers pass -1.
// The name is taken by value because the routine outlives the call that started it.
Routine GameManager::LoadRoutine(std::string sceneName, int buildIndex) {
    World& world = GetWorld();
    auto load = sceneName.empty() ? world.LoadSceneAsync(buildIndex) : world.LoadSceneAsync(sceneName);
    // One progress update per frame until the load reports done. If no load could be started, the
    // loop and the error check are both skipped.
    while (load && !load->isDone) {
        LoadingDisplay::ShowSceneProgress(loadingBar.Get(), loadingPercentageText.Get(), load->progress);
        co_await WaitFrame();
    }
    if (load && !load->error.empty()) Logf("GameManager: %s", load->error.c_str());
}

}  // namespace kora
