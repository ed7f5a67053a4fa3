#pragma once
// Runs one play of a driving scene (free roam, highway, arena): sets the play's time scale and the
// lens-flare setting, spawns the chosen car at the spawn point, hands it to the systems of the
// scene's mode, counts the play, and ends it with a delayed game over (panel, time frozen, audio
// paused). One per gameplay scene. Its spawn runs before every other component's first frame (the
// arena handler needs the player's car then), hence its early execution order.
//
// What the player sees of an ending: a crash into traffic is a crash moment (a crunch, a shake of
// the camera, half a second of slow motion) inside the wait before the panel, and the panel names
// the reason under its title. After a continue on the highway the car is put back in the middle of
// its lane, the traffic around it is moved away, and for kGraceSeconds traffic passes through it
// while it blinks.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Kora_PlayerHandler;
class Kora_VehicleCamera;
class MeshRenderer;
class SceneObject;
class Transform;

class Kora_GameplayHandler : public Component {
public:
    enum class GameType : int { freeRoamMode = 0, highwayMode = 1, arenaMode = 2 };
    enum class DayType : int { day = 0, night = 1 };
    enum class GameOverState : int { OutOfBattery = 0, GameOver = 1, Win = 2 };
    // Why a play ended, as the panel says it; GameOverState::GameOver covers two of them.
    enum class EndReason : int { None = 0, CrashedIntoTraffic, OutOfBattery, FellOff, Won };

    static constexpr int kExecutionOrder = -100;      // before the arena handler and the pools
    static constexpr float kGameOverDelaySeconds = 2;  // game seconds between GameOver and the panel
    static constexpr float kSlowMotionRealSeconds = 0.5f;  // of the crash moment, inside that wait
    static constexpr float kSlowMotionShare = 0.3f;    // of the play's time scale during it
    static constexpr float kCrashShakeMetres = 0.35f;
    static constexpr float kCrashShakeSeconds = 0.6f;  // real seconds
    static constexpr float kCrashVolume = 1;
    static constexpr const char* kCrashClip = "Crunch";
    static constexpr float kGraceSeconds = 3;          // game seconds after a continue
    static constexpr float kGraceBlinkSeconds = 0.12f; // game seconds between blinks
    static constexpr const char* kGraceLayerName = "PlayerGrace";  // a layer that passes through traffic
    static constexpr float kClearBehindMetres = 15;    // traffic moved away around a continued car
    static constexpr float kClearAheadMetres = 50;

    Handle<SceneObject> newPlayerVehicle;          // the spawned car
    Handle<Kora_PlayerHandler> playerHandler;      // its player handler
    GameType _gameType = GameType::freeRoamMode;   // scene-set
    DayType _dayType = DayType::day;               // scene-set
    Handle<Transform> spawnPoint;                  // scene-set; also the in-game menu's car reset
    Handle<Kora_VehicleCamera> vehicleCamera;      // found at creation
    bool gameStarted = false;                      // a play runs: spawn/continue until GameOver
    float cooldownTimeForVideoAd = 60;             // game seconds since the last continue
    EndReason endReason = EndReason::None;         // of the last GameOver; None while playing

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
    // Called by the player's car when a hit on traffic is about to end the play. Returns false
    // while the car is in its grace after a continue (the hit then counts for nothing); otherwise
    // the next GameOver(GameOver) is a crash.
    bool TrafficCrash();
    // Resumes after a game over: cancels a waiting one, refills the battery, re-enables the car,
    // and on the highway puts it in its lane with the traffic moved away and a moment of grace;
    // elsewhere a car that fell off is put back at the spawn point.
    // Leaves the time scale, the audio pause and the canvases to the caller.
    void ContinueToGame();
    // Traffic passes through the player's car (after a continue).
    bool InGrace() const { return graceLeft_ > 0; }
    // The same moment of grace after the road keeper put a stopped car back on the road: it lands
    // on the centre line, often right on a crawling traffic car, and the fall alone is a crash.
    void GraceAfterRoadReset(SceneObject& car) { StartGrace(car); }

    // The panel title of each outcome, and the line under it.
    static const char* TitleOf(GameOverState state);
    static const char* ReasonText(EndReason reason);

    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;

private:
    Routine DelayedGameOver(GameOverState state);
    Routine Grace();
    void CrashMoment();
    void EndSlowMotion();
    void PutInLane(SceneObject& car);
    void BackToSpawn(SceneObject& car);
    void StartGrace(SceneObject& car);
    void EndGrace();
    bool TrafficOverlaps(const SceneObject& car) const;
    void ApplyLensFlareSetting();
    void HandToHighway(SceneObject& car);
    void HandToCamera(SceneObject& car, bool highway);
    void HandToArena(SceneObject& car);

    bool crashPending_ = false;    // TrafficCrash was called; the next GameOver is a crash
    float slowTimeScale_ = 0;      // the crash's slowed time scale while it lasts, else 0
    float graceLeft_ = 0;          // game seconds of grace left
    int graceCarLayer_ = 0;        // the car's own layer, back after the grace
    Handle<SceneObject> graceCar_;
    std::vector<Handle<MeshRenderer>> blinked_;  // renderers the blink hides, shown again after
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Kora_GameplayHandler::GameType, "freeRoamMode", "highwayMode", "arenaMode");
KORA_ENUM_NAMES(kora::Kora_GameplayHandler::DayType, "day", "night");
KORA_ENUM_NAMES(kora::Kora_GameplayHandler::GameOverState, "OutOfBattery", "GameOver", "Win");
KORA_ENUM_NAMES(kora::Kora_GameplayHandler::EndReason, "None", "CrashedIntoTraffic", "OutOfBattery", "FellOff", "Won");
