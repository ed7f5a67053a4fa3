#pragma once
// The HUD of a level scene ("Level1", "Level2", ...): a 3-2-1 count-down that holds back the
// on-screen driving controls, the level clock, the score and its three rating stars, the picked-star
// icons, the gate, and the pause, skip, restart and menu buttons. A play ends by storing its result
// under "GameOver" and its earning under "Earning", and changing to the result scene "Game Over":
// "TimeUp" when the clock runs out and "LevelSkipped" by the skip (both with "Earning" 0, so the
// result screen, which credits "Earning" on every visit, pays nothing for them), "LevelComplete"
// (with "Earning" 300) 3 s after LevelComplete.
//
// The clock runs from the first frame, count-down or not, and stands still at time scale 0. Every
// wait here is in game time, so a pause also holds the count-down and the finish. The checkpoints
// (PlayerTriger) add to `mytime` through `instance`. Reads the car's GetPoints every frame.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class SceneObject;
class Text;
class ParticleSystem;
class Animator;

class HudCameraScript : public Component {
public:
    Handle<SceneObject> pauseMenu;                    // the pause panel
    bool timecheck = false;                           // kept for the designer
    Handle<SceneObject> control;                      // on-screen driving controls; hidden until the count-down ends
    Handle<SceneObject> three, two, one;              // the count-down figures
    Handle<SceneObject> CameraTarget;                 // the object tagged "MainCamera", found by the camera switch
    bool isPause = false;
    bool gameOver = false;                            // set when the clock ran out
    int cameraPosition = 0;                           // camera position counter, 1..3
    bool startPosition = false, endPosition = false;  // kept for the designer
    float timeBarValue = 0, totalTime = 0;            // kept for the designer
    int earning = 0;                                  // kept for the designer
    Handle<Text> timeRemaning;                        // the level clock label
    float mytime = 0;                                 // seconds left; the scene sets the level's limit
    Handle<SceneObject> Loading;                      // cover shown while a scene loads
    Handle<SceneObject> Loader;                       // the object tagged "Player", found at start
    Handle<Text> scoreshow;                           // the score label
    int levelpref = 0;                                // stored "Level": this level's number (restart)
    int scoress = 0;                                  // kept for the designer
    static Handle<HudCameraScript> instance;          // the HUD of the loaded level (the last created)
    std::vector<Handle<SceneObject>> starsPick;       // picked-star icons, one per star pickup
    std::vector<Handle<SceneObject>> stars;           // the three score-rating stars
    std::vector<Handle<ParticleSystem>> starparticles;  // one effect per star, index-matched
    int firstStarScore = 0, secondStarScore = 0, thirdStarScore = 0;
    int s = 0;                                        // stars picked, copied while the star flag is up
    Handle<Animator> gateanim;                        // the level gate's animator
    bool isSkip = false;
    int i = 0;                                        // drawn from 1..3 every frame; read by nothing

    static constexpr float kCountDownFirstSeconds = 1;   // until "3"
    static constexpr float kCountDownStepSeconds = 1.3f; // "3" → "2" → "1" → controls
    static constexpr float kLeaveWaitSeconds = 0.5f;     // restart and menu
    static constexpr float kFinishWaitSeconds = 3;
    static constexpr int kCompletionEarning = 300;
    static constexpr const char* kResultScene = "Game Over";

    static void Fields(FieldVisitor& f, HudCameraScript& c);

    // The clock label for a time left: above 60 s "M:SS", below it whole seconds + "Sec";
    // exactly 60 leaves `current` as it is. Whole seconds are truncated toward zero.
    static std::string ClockText(float secondsLeft, const std::string& current);
    // The start label: " 90 Sec".
    static std::string StartText(float secondsLeft);

    // Buttons.
    void pauseFunction();
    void resumeFunction();
    void skipLevelButtonClick();
    void skipLevelyesButton();
    void skipLevelNoButton();
    void restart();
    void Menu();
    void switchCameraFunction();
    void LevelComplete();
    void ResetCar1() {}
    void playClickSound() {}

    // The run figures' end of this play (levelResult and earning); the first call counts, as the
    // first scene change does.
    void ReportResult(const char* result, int earningReported);

    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;

private:
    void LevelTime();
    void TimeOver();
    void RateScore(int score);
    int ScoreStarsLit() const;
    Routine CountDown();
    Routine LoadAfterWait(std::string scene);
    Routine Finish();

    double playSeconds_ = 0;  // game seconds since the first frame, for the run figures
    bool reported_ = false;   // the play's result went to the run figures
};

}  // namespace kora
