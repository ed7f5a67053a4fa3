#pragma once
// On the scene-per-level selection's loading object: when shown, it stores the car chosen in the
// car carousel as "Vehicle" (the level scenes' cameras and cars read it) and loads "Level" + the
// stored "Level" behind the loading bar. The selection's Back shows the same object as its cover;
// then nothing is loaded.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class Levelselection;
class Slider;
class Text;

class LevelSceneLoader : public Component {
public:
    Handle<Levelselection> selection;   // whose Back must not start a level
    Handle<Slider> loadingBar;
    Handle<Text> loadingPercentageText;  // " 42%"

    static void Fields(FieldVisitor& f, LevelSceneLoader& c);

    void OnEnabled() override;

private:
    Routine Load();
};

}  // namespace kora
