#include "gameplay/Kora_GameplayHandler.h"

#include "gameplay/ComponentFields.h"
#include "gameplay/GameAudio.h"
#include "gameplay/GameProperties.h"
#include "gameplay/Kora_GameOverPanel.h"
#include "gameplay/Kora_InstantReplay.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "gameplay/Kora_PlayerVehicles.h"
#include "gameplay/Kora_VehicleControllerAdditions.h"
#include "gameplay/LensFlares.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/UiActions.h"
#include "platform/vehicle/VehicleController.h"

#if KORA_WITH_CAMERAS
#include "cameras/Kora_VehicleCamera.h"
#endif
#if KORA_WITH_HIGHWAY
#include "highway/Kora_CoinsPooling.h"
#include "highway/Kora_RoadPooling.h"
#include "highway/Kora_TrafficPooling.h"
#endif

namespace kora {

KORA_REGISTER_COMPONENT_ORDER(Kora_GameplayHandler, Kora_GameplayHandler::kExecutionOrder);
KORA_UI_ACTION(Kora_GameplayHandler, ContinueToGame);

namespace {
constexpr float kHighwayLaunchAcceleration = 100;  // m/s² for one physics step, along the car's forward
constexpr float kHighwayHighSpeedSteerAngle = 15;  // degrees
constexpr float kHighwayCameraDistance = 6.5f;     // m
constexpr float kHighwayCameraHeight = 7.5f;       // m
constexpr float kRestartSpeed = 10;               // m/s, a continued car without the road keeper's own
constexpr float kGraceOverlapSeconds = 2;          // the grace waits at most this long for traffic to clear the car

// Adds one to a stored play counter.
void Count(const char* key) {
    StoredSettings& s = StoredSettings::Current();
    s.SetInt(key, s.GetInt(key, 0) + 1);
}
}  // namespace

void Kora_GameplayHandler::Fields(FieldVisitor& f, Kora_GameplayHandler& c) {
    f("newPlayerVehicle", c.newPlayerVehicle);
    f("playerHandler", c.playerHandler);
    f("_gameType", c._gameType);
    f("_dayType", c._dayType);
    f("spawnPoint", c.spawnPoint);
#if KORA_WITH_CAMERAS
    f("vehicleCamera", c.vehicleCamera);
#endif
    f("gameStarted", c.gameStarted);
    f("cooldownTimeForVideoAd", c.cooldownTimeForVideoAd);
}

Kora_GameplayHandler* Kora_GameplayHandler::Instance() {
    static Handle<Kora_GameplayHandler> cached;
    return FindCachedInstance(cached);
}

const char* Kora_GameplayHandler::TitleOf(GameOverState state) {
    switch (state) {
        case GameOverState::Win: return "You Win";
        case GameOverState::GameOver: return "Game Over";
        case GameOverState::OutOfBattery: return "Out Of Battery";
    }
    return "Game Over";
}

const char* Kora_GameplayHandler::ReasonText(EndReason reason) {
    switch (reason) {
        case EndReason::CrashedIntoTraffic: return "Crashed into traffic";
        case EndReason::OutOfBattery: return "Out of battery";
        case EndReason::FellOff: return "Fell off";
        case EndReason::Won: return "You found the magic box!";
        case EndReason::None: break;
    }
    return "";
}

void Kora_GameplayHandler::OnCreated() {
    GetWorld().time.timeScale = GameProperties().timeScale;
#if KORA_WITH_CAMERAS
    vehicleCamera = GetWorld().FindComponent<Kora_VehicleCamera>();
#endif
    if (StoredSettings::Current().GetInt("LensFlares", 1) == 0) LensFlares::RemoveFromScene(GetWorld());
}

void Kora_GameplayHandler::OnStart() { SpawnPlayer(StoredSettings::Current().GetInt("SelectedVehicleIndex", 0)); }

void Kora_GameplayHandler::OnFrame() { cooldownTimeForVideoAd += Time().deltaTime; }

void Kora_GameplayHandler::SpawnPlayer(int carIndex) {
    const Kora_PlayerVehicles* catalogue = Kora_PlayerVehicles::Instance();
    if (!catalogue || catalogue->vehicles.empty()) {
        Log("Kora_GameplayHandler: no vehicle catalogue entries; no car spawned");
        return;
    }
    const int count = static_cast<int>(catalogue->vehicles.size());
    if (carIndex < 0 || carIndex >= count) {
        Logf("Kora_GameplayHandler: stored SelectedVehicleIndex %d is outside the catalogue (0..%d); "
             "spawning car 0",
             carIndex, count - 1);
        carIndex = 0;
    }
    const SceneObject* original = catalogue->vehicles[static_cast<size_t>(carIndex)].vehicle.Get();
    if (!original) {
        Logf("Kora_GameplayHandler: catalogue entry %d has no vehicle template; no car spawned", carIndex);
        return;
    }
    const Transform* at = spawnPoint ? spawnPoint.Get() : &GetTransform();
    if (!spawnPoint) Log("Kora_GameplayHandler: no spawnPoint set; spawning at the handler's own position");

    SceneObject* car = GetWorld().Instantiate(*original, at->Position(), at->Rotation());
    newPlayerVehicle = car;
    RunReport::Set("vehicle", original->name);  // which car the play's figures are for
    car->SendMessage("EnableController");
    if (_dayType == DayType::night) car->SendMessage("EnableLights");

    Kora_PlayerHandler* player = car->GetComponentInChildren<Kora_PlayerHandler>();
    if (!player) Logf("Kora_GameplayHandler: the spawned car \"%s\" has no Kora_PlayerHandler", car->name.c_str());
    // Listeners take the player's transform: they are told only about a car that has a handler.
    if (player && OnPlayerSpawned.HasListeners()) OnPlayerSpawned.Raise(player);
    playerHandler = player;

    const char* counter = nullptr;
    switch (_gameType) {
        case GameType::arenaMode:
            HandToArena(*car);
            counter = "TotalArenaPlays";
            break;
        case GameType::highwayMode:
            HandToHighway(*car);
            counter = "TotalHighwayPlays";
            break;
        case GameType::freeRoamMode:
            HandToCamera(*car, false);
            counter = "FreeRoamPlays";
            break;
    }
    if (counter) {
        Count(counter);
        gameStarted = true;
    }
    Count("TotalPlays");

    RunReport::Set("coins", 0LL);
    RunReport::Set("nearMisses", 0LL);
    RunReport::Set("maxCombo", 0LL);
    RunReport::Set("gameOver", nullptr);
    RunReport::Set("endReason", nullptr);
}

void Kora_GameplayHandler::HandToArena(SceneObject& car) {
    // The arena folder builds on this one, so it is reached by its registered name.
    if (Component* arena = ComponentFields::Find(GetWorld(), "Kora_ArenaHandler"))
        ComponentFields::SetRef(*arena, "playerVehicle", &car);
}

void Kora_GameplayHandler::HandToHighway(SceneObject& car) {
#if KORA_WITH_HIGHWAY
    if (auto* road = GetWorld().FindComponent<Kora_RoadPooling>()) road->reference = &car.GetTransform();
    if (auto* traffic = GetWorld().FindComponent<Kora_TrafficPooling>())
        traffic->playerVehicle = &car.GetTransform();
    if (auto* coins = GetWorld().FindComponent<Kora_CoinsPooling>()) coins->playerVehicle = &car.GetTransform();
#endif
#if KORA_WITH_HIGHWAY
    // The car starts in the middle of the lane nearest the spawn point, not on a lane line.
    if (const auto* traffic = GetWorld().FindComponent<Kora_TrafficPooling>()) {
        Vector3 p = car.GetTransform().Position();
        p.x = traffic->NearestLaneX(p.x);
        car.GetTransform().SetPosition(p);
    }
#endif
    // Pushed off the line once: the speed one physics step of the push gives (the forward vector is
    // taken in the car's own frame, as tuned), given at once. Left to the first step, a first frame
    // without one would find the car standing, and the road keeper puts a standing car on the centre
    // line.
    if (auto* body = car.GetComponent<RigidBody>()) {
        const Vector3 push = car.GetTransform().TransformDirection(car.GetTransform().Forward()) *
                             (kHighwayLaunchAcceleration * GetWorld().time.fixedDeltaTime);
        body->SetVelocity(body->Velocity() + push);
    }
    if (auto* controller = car.GetComponent<VehicleController>())
        controller->highSpeedSteerAngle = kHighwayHighSpeedSteerAngle;
    HandToCamera(car, true);
}

void Kora_GameplayHandler::HandToCamera(SceneObject& car, bool highway) {
#if KORA_WITH_CAMERAS
    if (!vehicleCamera) return;
    vehicleCamera->SetPlayerCar(&car);
    if (highway) {
        // The highway view is the same for every car, whatever the car's own camera settings say.
        vehicleCamera->distance = kHighwayCameraDistance;
        vehicleCamera->height = kHighwayCameraHeight;
        vehicleCamera->reverseCam = false;
    }
#else
    (void)car;
    (void)highway;
#endif
}

void Kora_GameplayHandler::GameOver(GameOverState state) {
    gameStarted = false;
    switch (state) {
        case GameOverState::OutOfBattery: endReason = EndReason::OutOfBattery; break;
        case GameOverState::Win: endReason = EndReason::Won; break;
        default: endReason = crashPending_ ? EndReason::CrashedIntoTraffic : EndReason::FellOff; break;
    }
    crashPending_ = false;
    EndGrace();
    const int index = static_cast<int>(state);
    const bool named = index >= 0 && index < EnumNames<GameOverState>::count;
    RunReport::Set("gameOver", std::string(named ? EnumNames<GameOverState>::names[index] : "GameOver"));
    RunReport::Set("endReason", std::string(EnumNames<EndReason>::names[static_cast<int>(endReason)]));
    if (endReason == EndReason::CrashedIntoTraffic) CrashMoment();
    StartRoutine("DelayedGameOver", DelayedGameOver(state));
}

bool Kora_GameplayHandler::TrafficCrash() {
    if (InGrace()) return false;
    crashPending_ = true;
    return true;
}

void Kora_GameplayHandler::CrashMoment() {
    if (playerHandler) GameAudio::PlayOneShot(playerHandler->Owner(), kCrashClip, kCrashVolume);
#if KORA_WITH_CAMERAS
    if (vehicleCamera) vehicleCamera->Shake(kCrashShakeMetres, kCrashShakeSeconds);
#endif
    const float scale = GetWorld().time.timeScale;
    if (scale <= 0) return;
    slowTimeScale_ = scale * kSlowMotionShare;
    GetWorld().time.timeScale = slowTimeScale_;
}

void Kora_GameplayHandler::EndSlowMotion() {
    if (slowTimeScale_ <= 0) return;
    // Only the crash's own slowing is undone: a pause taken meanwhile owns the time scale now.
    if (GetWorld().time.timeScale == slowTimeScale_) GetWorld().time.timeScale = GameProperties().timeScale;
    slowTimeScale_ = 0;
}

Routine Kora_GameplayHandler::DelayedGameOver(GameOverState state) {
    // The slow motion is part of the wait, which stays kGameOverDelaySeconds of game time.
    double waited = 0;
    if (slowTimeScale_ > 0) {
        waited = kSlowMotionRealSeconds * slowTimeScale_;
        co_await WaitSeconds(waited);
        EndSlowMotion();
    }
    co_await WaitSeconds(kGameOverDelaySeconds - waited);
    // The died event comes first: it shows the game-over canvas, on which the panel lives.
    if (OnPlayerDied.HasListeners()) OnPlayerDied.Raise();
    if (Kora_GameOverPanel* panel = Kora_GameOverPanel::Instance())
        panel->Show(TitleOf(state), playerHandler ? playerHandler->totalCoins : 0, ReasonText(endReason));
    if (state == GameOverState::OutOfBattery && playerHandler) playerHandler->Owner().SendMessage("DisableEngine");
    GetWorld().time.timeScale = 0;
    GameAudio::SetPaused(true);
    // A crash is shown again at once, over the stopped play; the panel waits underneath.
    if (endReason == EndReason::CrashedIntoTraffic)
        if (Kora_InstantReplay* replay = Kora_InstantReplay::Instance()) replay->StartReplay();
}

void Kora_GameplayHandler::ContinueToGame() {
    StopRoutine("DelayedGameOver");
    EndSlowMotion();
    if (auto* player = GetWorld().FindComponent<Kora_PlayerHandler>()) {
        player->totalEnergy = 100;
        player->Owner().SendMessage("EnableController");
    }
    if (playerHandler) playerHandler->Owner().SendMessage("EnableEngine");
    gameStarted = true;
    cooldownTimeForVideoAd = 0;
    const EndReason ended = endReason;
    endReason = EndReason::None;
    RunReport::Set("gameOver", nullptr);
    RunReport::Set("endReason", nullptr);
    // The car stands where it ended, often inside the traffic that ended it.
    if (_gameType == GameType::highwayMode && playerHandler) {
        SceneObject& car = playerHandler->Owner();
        PutInLane(car);
#if KORA_WITH_HIGHWAY
        if (auto* traffic = Kora_TrafficPooling::Instance())
            traffic->ClearAround(car.GetTransform().Position().z, kClearBehindMetres, kClearAheadMetres);
#endif
        StartGrace(car);
    } else if (ended == EndReason::FellOff && playerHandler) {
        // Off the arena's platform or into a free-roam pit the car is still falling: a continue
        // that left it there would go on with a car nobody can drive again.
        BackToSpawn(playerHandler->Owner());
    }
}

void Kora_GameplayHandler::BackToSpawn(SceneObject& car) {
    const Transform* at = spawnPoint ? spawnPoint.Get() : &GetTransform();
    car.GetTransform().SetPositionAndRotation(at->Position(), at->Rotation());
    if (auto* body = car.GetComponent<RigidBody>()) {
        body->SetVelocity(Vector3::Zero());
        body->SetAngularVelocity(Vector3::Zero());
    }
}

void Kora_GameplayHandler::PutInLane(SceneObject& car) {
    Transform& t = car.GetTransform();
    Vector3 p = t.Position();
#if KORA_WITH_HIGHWAY
    if (const auto* traffic = Kora_TrafficPooling::Instance()) p.x = traffic->NearestLaneX(p.x);
#endif
    // Upright at the spawn height and already rolling at the road keeper's own restart speed, so
    // that the road keeper (which puts a standing car on the centre line) leaves it in its lane.
    p.y = spawnPoint ? spawnPoint->Position().y : p.y;
    t.SetPositionAndRotation(p, Quaternion::Identity());
    if (auto* body = car.GetComponent<RigidBody>()) {
        const auto* additions = car.GetComponent<Kora_VehicleControllerAdditions>();
        const float metresPerSecond = additions ? additions->minimumSpeed * 0.5f : kRestartSpeed;
        body->SetAngularVelocity(Vector3::Zero());
        body->SetVelocity({0, 0, metresPerSecond});
    }
}

void Kora_GameplayHandler::StartGrace(SceneObject& car) {
    EndGrace();
    graceCar_ = &car;
    graceCarLayer_ = car.layer;
    const int ghost = GetWorld().settings.LayerIndex(kGraceLayerName);
    if (ghost >= 0)
        car.layer = ghost;  // the body collides on its own object's layer
    else
        Logf("Kora_GameplayHandler: no layer \"%s\" in the project; traffic bumps the car during its grace",
             kGraceLayerName);
    for (MeshRenderer* r : car.GetComponentsInChildren<MeshRenderer>())
        if (r->IsEnabled()) blinked_.emplace_back(r);
    graceLeft_ = kGraceSeconds;
    StartRoutine("Grace", Grace());
}

Routine Kora_GameplayHandler::Grace() {
    bool shown = true;
    float overtime = 0;
    for (;;) {
        co_await WaitSeconds(kGraceBlinkSeconds);
        graceLeft_ -= kGraceBlinkSeconds;
        if (graceLeft_ <= 0) {
            // Ending inside a traffic car would throw the two apart: wait for it to pass.
            const SceneObject* car = graceCar_.Get();
            if (!car || !TrafficOverlaps(*car) || overtime >= kGraceOverlapSeconds) break;
            overtime += kGraceBlinkSeconds;
            graceLeft_ = kGraceBlinkSeconds / 2;
        }
        shown = !shown;
        for (const auto& r : blinked_)
            if (MeshRenderer* renderer = r.Get()) renderer->SetEnabled(shown);
    }
    EndGrace();
}

void Kora_GameplayHandler::EndGrace() {
    if (IsRoutineRunning("Grace")) StopRoutine("Grace");
    if (SceneObject* car = graceCar_.Get()) car->layer = graceCarLayer_;
    for (const auto& r : blinked_)
        if (MeshRenderer* renderer = r.Get()) renderer->SetEnabled(true);
    blinked_.clear();
    graceCar_ = nullptr;
    graceLeft_ = 0;
}

bool Kora_GameplayHandler::TrafficOverlaps(const SceneObject& car) const {
    const int traffic = GetWorld().settings.LayerIndex(Kora_PlayerHandler::kCrashLayerName);
    if (traffic < 0) return false;
    for (Collider* own : car.GetComponentsInChildren<Collider>()) {
        if (own->isTrigger) continue;
        const Bounds b = own->WorldBounds();
        if (!Physics::OverlapBox(b.center, b.extents, Quaternion::Identity(), 1u << traffic).empty()) return true;
    }
    return false;
}

}  // namespace kora
