#pragma once
// The level games' screen in the menu: Play (an interstitial, then a short loading transition to
// `nextPanel`), the settings dialog with the sound and vibration toggles, links, and an exit dialog
// that quits. "sound" and "vibration" count the other way from their names: 0 means on.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class SceneObject;
class Slider;
class Text;

class MainMenuScript : public Component {
public:
    Handle<SceneObject> MainMenuPanel;    // not used by the operations
    Handle<SceneObject> nextPanel;        // what Play opens
    Handle<SceneObject> loading;          // cover while the transition runs
    Handle<SceneObject> exitDialogue, settingsDialogue;
    Handle<SceneObject> audioLine, vibrateLine;  // strike-through marks, shown while that output is off
    Handle<Slider> loadingbar;
    Handle<Text> loadingPercentageText;   // " 100 %" once the bar is full
    int isMusicOn = 0;                    // not used by the operations
    float timeToLoad = 0;                 // seconds of game time for the transition

    static inline Handle<MainMenuScript> instance;  // the last created

    static void Fields(FieldVisitor& f, MainMenuScript& c);

    void OnCreated() override;
    void OnStart() override;

    // --- button operations ---
    void PlayButton();
    void DoLoadingAnimation(Handle<SceneObject> target);
    void SettingsButton();
    void SettingsCloseButton();
    void SoundButton();
    void VibrateButton();
    void OpenURL(const std::string& url);
    void Exitbtn();
    void YesButton();
    void NoButton();

private:
    Routine Transition(Handle<SceneObject> target);
};

}  // namespace kora
