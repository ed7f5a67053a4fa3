#pragma once
// Runs the arena: opponents hunt the player's car on a raised platform, and whoever falls into the
// dead zone below is out. While the intro camera flies over the arena the handler places the
// opponents at shuffled spawn points and counts down; then it releases every car and hands the view
// to the chase camera. When the last opponent is out it plays a short winning shot on the intro
// camera (the platform's "PlatformEngaged", the camera's "Win") and gives the car back: the win does
// not end the play, a later fall still does.
//
// The gameplay handler of the scene spawns the player's car and sets `playerVehicle` before this
// handler's first frame (it runs earlier in the frame order). Opponents are counted out by their
// own cars: entering a "DeadZone" volume adds one to `diedAICars` and deactivates the opponent.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class Camera;
class Kora_VehicleCamera;
class SceneObject;
class Text;
class Transform;

class Kora_ArenaHandler : public Component {
public:
    static constexpr int kExecutionOrder = 0;           // after the gameplay handler's spawn
    static constexpr float kWinShotSeconds = 3.5f;      // game seconds of the winning shot

    Handle<SceneObject> playerVehicle;                  // set by the gameplay handler
    std::vector<Handle<SceneObject>> aiCars;            // scene-set: one opponent per template
    std::vector<Handle<Transform>> aiSpawnPositions;    // scene-set: at least as many as aiCars
    Handle<Camera> introCamera;                         // scene-set; its Animator has the bool "Win"
    Handle<Kora_VehicleCamera> vehicleCamera;           // found at creation
    Handle<SceneObject> gameplayCanvas;                 // scene-set: hidden during the intro
    Handle<SceneObject> platform;                       // scene-set; its Animator has "PlatformEngaged"
    Handle<SceneObject> skipUIButton;                   // scene-set: calls SkipIntro
    int countDownTimer = 5;                             // seconds of game time
    Handle<Text> countDownLabel;                        // optional: shows the seconds left, then "GO!"
    std::vector<Handle<SceneObject>> allAiCars;         // the created opponents, in creation order
    int diedAICars = 0;                                 // opponents knocked out so far
    bool gameOver = false;                              // the win has been reached

    static void Fields(FieldVisitor& f, Kora_ArenaHandler& c);

    // The scene's first arena handler, cached.
    static Kora_ArenaHandler* Instance();

    // Shuffles in place; every order is equally likely (the engine's random source).
    void ReShuffle(std::vector<Handle<Transform>>& trans);
    // Creates one opponent per template at the shuffled spawn points, held still, hunting the player.
    void SpawnAI();
    // Bound to the skip button: releases the cars and shows the chase camera at once.
    void SkipIntro();

    // How many times the winning shot was started (once per play).
    int WinSequencesStarted() const { return winsStarted_; }
    // Whether the opponents have been let go (by the count-down or the skip).
    bool Released() const { return released_; }

    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;

private:
    Routine CountDown();
    Routine GameWin();
    void Release();
    void ShowCountDown(const char* text);
    void SetIntroView(bool intro);

    int winsStarted_ = 0;
    bool released_ = false;
};

}  // namespace kora
