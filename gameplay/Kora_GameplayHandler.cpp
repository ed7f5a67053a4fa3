#include "gameplay/Kora_GameplayHandler.h"

#include "gameplay/ComponentFields.h"
#include "gameplay/GameAudio.h"
#include "gameplay/GameProperties.h"
#include "gameplay/Kora_GameOverPanel.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "gameplay/Kora_PlayerVehicles.h"
#include "gameplay/LensFlares.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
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
    // Pushed off the line once; the forward vector is given in the car's own frame, as tuned.
    if (auto* body = car.GetComponent<RigidBody>())
        body->AddRelativeForce(car.GetTransform().Forward() * kHighwayLaunchAcceleration, ForceMode::Acceleration);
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
    const int index = static_cast<int>(state);
    const bool named = index >= 0 && index < EnumNames<GameOverState>::count;
    RunReport::Set("gameOver", std::string(named ? EnumNames<GameOverState>::names[index] : "GameOver"));
    StartRoutine("DelayedGameOver", DelayedGameOver(state));
}

Routine Kora_GameplayHandler::DelayedGameOver(GameOverState state) {
    co_await WaitSeconds(kGameOverDelaySeconds);
    // The died event comes first: it shows the game-over canvas, on which the panel lives.
    if (OnPlayerDied.HasListeners()) OnPlayerDied.Raise();
    if (Kora_GameOverPanel* panel = Kora_GameOverPanel::Instance())
        panel->Show(TitleOf(state), playerHandler ? playerHandler->totalCoins : 0);
    if (state == GameOverState::OutOfBattery && playerHandler) playerHandler->Owner().SendMessage("DisableEngine");
    GetWorld().time.timeScale = 0;
    GameAudio::SetPaused(true);
}

void Kora_GameplayHandler::ContinueToGame() {
    StopRoutine("DelayedGameOver");
    if (auto* player = GetWorld().FindComponent<Kora_PlayerHandler>()) {
        player->totalEnergy = 100;
        player->Owner().SendMessage("EnableController");
    }
    if (playerHandler) playerHandler->Owner().SendMessage("EnableEngine");
    gameStarted = true;
    cooldownTimeForVideoAd = 0;
    RunReport::Set("gameOver", nullptr);
}

}  // namespace kora
