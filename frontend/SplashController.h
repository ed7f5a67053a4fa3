#pragma once
// The first screen after the terms: keeps the display awake for the whole run, writes the
// first-launch mark "FirstPlay", and after `timetoLoad` game seconds loads `sceneToLoad` behind a
// loading bar (whole part of progress x 112, so the bar reads 100 while the built scene waits).
//
// The built scene is held back while the connectivity probe is still out, so the menu never
// opens onto a frozen screen, and while the first launch's quality benchmark runs; the bar keeps
// its 100 and frames go on meanwhile.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class Slider;
class Text;

class SplashController : public Component {
public:
    std::string sceneToLoad;               // scene name of the build list
    float timetoLoad = 0;                  // game seconds before the load starts
    Handle<Slider> loadingBar;             // its maximum caps the shown value (100 in our scenes)
    Handle<Text> loadingPercentageText;    // " 42%"

    static void Fields(FieldVisitor& f, SplashController& c);

    void OnStart() override;
    void LoadSplash();

private:
    Routine LoadRoutine();
    void ShowProgress(float progress);
};

}  // namespace kora
