#pragma once
// The panel of the game-over canvas: the outcome's title, the reason under it and the play's coins.
// Its buttons are stacked from the top in the places the scene gives them; a hidden one (the
// continue offer after a recent continue) gives its place to the next, and the panel shrinks by
// the places left empty, so no gap shows.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class SceneObject;
class Text;

class Kora_GameOverPanel : public Component {
public:
    Handle<Text> titleText;                 // scene-set
    Handle<Text> scoreText;                 // scene-set
    Handle<Text> reasonText;                // scene-set; the line under the title (may be unset)
    std::vector<Handle<SceneObject>> buttons;  // scene-set, top to bottom; their scene places are the slots

    static void Fields(FieldVisitor& f, Kora_GameOverPanel& c);

    // The scene's first active panel; searched again while none is active (the game-over canvas
    // is shown only when the play ends).
    static Kora_GameOverPanel* Instance();

    // titleText ← text, scoreText ← score in decimal, reasonText ← reason; then the buttons are laid out.
    void Show(const std::string& text, int score, const std::string& reason = "");
    // Stacks the active buttons into the first slots and fits the panel's height to them.
    void LayOutButtons();

    void OnEnabled() override;

private:
    void RememberSlots();

    bool slotsKnown_ = false;
    std::vector<float> slotY_;  // each button's anchored Y as the scene placed it
    float fullHeight_ = 0;      // the panel's height with every button shown
};

}  // namespace kora
