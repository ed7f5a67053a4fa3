#pragma once
// Runs one play of the one-scene level game. The scene "GamePlay" holds every level's content, one
// inactive drivable copy of each carousel car, the in-play interface and the end panels. At start
// the manager shows the level named by the stored "level" (one-based) and the car picked in the car
// carousel, places the car on the level's spawn point and lets the start animation play; then the
// level's clock counts down. The car's GetPoints reports the finish (LevelCompleted) and hazards
// (LevelFailed); the clock running out fails the play too.
//
// Stored settings: "level", "UnlockedLevel", "GameOver", "Earning", "TotalEarning" (the level games'
// coin balance), "RateUs", and "sound"/"vibration", which read 0 when the output is ON.
// At start it also stores "MenuReturnPanel" = "LevelsOneScene" so the menu reopens the level
// game's screen when the player goes home.

#include <string>
#include <vector>

#include "levels/LevelsInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class ParticleSystem;
class SceneObject;
class Slider;
class Text;

class GameManager : public Component {
public:
    static Handle<GameManager> instance;  // the manager of the loaded scene (the last created)

    std::vector<LevelsInfo> levels;       // element i is level number i + 1
    bool isGamePaused = false;
    bool isGameStarted = false;
    bool isLevelCompleted = false;
    bool isLevelFailed = false;
    bool isTimerOn = false;
    bool isvibrationOn = false;           // mirrors "vibration" == 0
    bool isSoundOn = false;               // mirrors "sound" == 0; restores the volume after a pause
    std::vector<Handle<SceneObject>> cars;  // one inactive car per carousel index
    Handle<SceneObject> levelCompleteObject;  // the celebration before the completion panel
    Handle<SceneObject> vehicleCam;       // carries the chase camera
    Handle<SceneObject> gamePanel;        // the in-play interface
    Handle<SceneObject> pausePanel;
    Handle<SceneObject> levelFailedPanel;
    Handle<SceneObject> levelCompletePanel;
    Handle<SceneObject> loadingPanel;
    Handle<SceneObject> rateUsPanel;
    Handle<SceneObject> startAnimator;    // carries the start animation (an Animator)
    Handle<SceneObject> backGroundMusic;  // active only while driving
    Handle<SceneObject> soundOffLine;     // strike-through marks, shown while that output is off
    Handle<SceneObject> vibrateOffLine;
    Handle<SceneObject> activeCar;        // set at start
    int earning = 0;                      // drawn at completion, 200..299
    int coinsCollected = 0;               // GetPoints adds one per coin
    int currentLevelNo = 0;               // "level" - 1
    int currentCarNo = 0;
    int totalEarning = 0;                 // the balance computed at completion
    int finalScore = 0;                   // coinsCollected + earning
    Handle<Text> timeRemainingText;
    Handle<Text> loadingPercentageText;
    Handle<Text> earningText;
    Handle<Text> finalTime;
    Handle<Text> finalScoreText;
    Handle<Text> totalCoinsCollectedText;
    Handle<Text> coinsCollectedText;      // GetPoints writes it
    float levelCompleteTime = 2;          // real seconds the celebration shows
    float levelFailedTime = 2;            // real seconds before the failure panel
    float levelTime = 0;                  // seconds left
    std::vector<Handle<SceneObject>> starsPick;          // star icons, lit one per star
    std::vector<Handle<ParticleSystem>> starparticles;   // for the designer; nothing plays them
    Handle<Slider> loadingBar;
    int ActiveStar = 0;                   // star icons lit

    static void Fields(FieldVisitor& f, GameManager& c);

    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // Buttons.
    void PauseButton();
    void ResumeButton();
    void RestartButton();
    void HomeButton();
    void NextButton();
    void ResetCarButton();
    void SoundButton();
    void VibrateButton();
    void RateUsButton(const std::string& url);

    // Called by GetPoints and the clock.
    void LevelCompleted();
    void LevelFailed();
    void StarActivation();
    void VibrationControl();

    // Run after a delay by name; public for the start animation and the tests.
    void StartGamePlay();
    void LevelCompleteAnimations();
    void vehicleCameraOn();

    // Game seconds the clock has run since StartGamePlay.
    double DrivenSeconds() const { return drivenSeconds_; }
    // The car index the carousel hands over, read once at start.
    static int CarouselVehicleIndex();

private:
    bool Running() const;
    void TimeOver();
    void ResetCar();
    void RestoreVolume();
    void ShowTime();
    void ReportEnd(const char* result);
    Routine FailureRoutine();
    Routine CompletionRoutine();
    Routine LoadRoutine(std::string sceneName, int buildIndex);

    double drivenSeconds_ = 0;
};

}  // namespace kora
