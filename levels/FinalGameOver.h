#pragma once
// The result scene "Game Over" of the level scenes. On arrival it credits the stored "Earning" to
// "TotalEarning" (on every visit, whatever the result: the level decides the amount), shows the
// earning as " $ N" and the banner of the stored "GameOver" result, and unlocks the next level
// after a completion of the highest unlocked level or after a skip of levels 1 to 4. Restart
// replays "Level" + levelNo, Next plays the following level up to level 10, and mainMenu goes back
// to "MainMenu" after 2 game seconds.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class SceneObject;

class FinalGameOver : public Component {
public:
    Handle<SceneObject> crash, timeUp, levelComplete;  // result banners, inactive until chosen
    Handle<SceneObject> loading;                       // the loading cover
    Handle<SceneObject> earningTxt;                    // carries the earning's text label
    int totalEarning = 0;                              // the balance after this visit's credit
    Handle<SceneObject> NextButtonSkip;                // the next-level button
    int levelNo = 0;                                   // the level just played (stored "Level")

    static constexpr int kLastLevel = 10;
    static constexpr int kLastSkipUnlockLevel = 4;  // skips of levels up to this one unlock the next
    static constexpr float kMenuWaitSeconds = 2;

    static void Fields(FieldVisitor& f, FinalGameOver& c);

    // Buttons.
    void Restart();
    void Next();
    void mainMenu();
    void playCrashSound() {}
    void playCompleteSound() {}
    void rateuslater() {}

    void OnCreated() override;
    void OnStart() override;

private:
    void ShowLoading();
    Routine LoadLevel(std::string scene);
    Routine LoadMenu();
};

}  // namespace kora
