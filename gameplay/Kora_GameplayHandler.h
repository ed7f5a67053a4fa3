#pragma once
// Runs one play of a driving scene (free roam, highway, arena): sets the play's time scale and the
// lens-flare setting, spawns the chosen car at the spawn point, hands it to the systems of the
// scene's mode, counts the play, and ends it with a delayed game over (panel, time frozen, audio
// paused). One per gameplay scene. Its spawn runs before every other component's first frame (the
// arena handler needs the player's car then), hence its early execution order.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Kora_PlayerHandler;
class Kora_VehicleCamera;
class SceneObject;
class Transform;

class Kora_GameplayHandler : public Component {
public:
    enum class GameType : int { freeRoamMode = 0, highwayMode = 1, arenaMode = 2 };
    enum class DayType : int { day = 0, night = 1 };
    enum class GameOverState : int { OutOfBattery = 0, GameOver = 1, Win = 2 };

    static constexpr int kExecutionOrder = -100;      // before the arena handler and the pools
    static constexpr float kGameOverDelaySeconds = 2;  // game seconds between GameOver and the panel

    Handle<SceneObject> newPlayerVehicle;          // the spawned car
    Handle<Kora_PlayerHandler> playerHandler;      // its player handler
    GameType _gameType = GameType::freeRoamMode;   // scene-set
    DayType _dayType = DayType::day;               // scene-set
    Handle<Transform> spawnPoint;                  // scene-set; also the in-game menu's car reset
    Handle<Kora_VehicleCamera> vehicleCamera;      // found at creation
    bool gameStarted = false;                      // a play runs: spawn/continue until GameOver
    float cooldownTimeForVideoAd = 60;             // game seconds since the last continue

    static void Fields(FieldVisitor& f, Kora_GameplayHandler& c);  // in the .cpp (needs the camera)

    // The scene's first handler, cached; a cached one that died (scene change) is looked up again.
    static Kora_GameplayHandler* Instance();

    // Raised after the spawn with the car's handler, and when the game-over wait has passed.
    static inline Event<Kora_PlayerHandler*> OnPlayerSpawned;
    static inline Event<> OnPlayerDied;

    // Spawns catalogue entry carIndex at spawnPoint and starts the play. An index outside the
    // catalogue falls back to entry 0 (logged once); without any usable template nothing spawns.
    void SpawnPlayer(int carIndex);
    // Ends the play: gameStarted off now, the panel and the freeze after kGameOverDelaySeconds.
    void GameOver(GameOverState state);
    // Resumes after a game over: cancels a waiting one, refills the battery, re-enables the car.
    // Leaves the time scale, the audio pause and the canvases to the caller.
    void ContinueToGame();

    // The panel title of each outcome.
    static const char* TitleOf(GameOverState state);

    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;

private:
    Routine DelayedGameOver(GameOverState state);
    void ApplyLensFlareSetting();
    void HandToHighway(SceneObject& car);
    void HandToCamera(SceneObject& car, bool highway);
    void HandToArena(SceneObject& car);
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Kora_GameplayHandler::GameType, "freeRoamMode", "highwayMode", "arenaMode");
KORA_ENUM_NAMES(kora::Kora_GameplayHandler::DayType, "day", "night");
KORA_ENUM_NAMES(kora::Kora_GameplayHandler::GameOverState, "OutOfBattery", "GameOver", "Win");
