#pragma once
// The panel of the game-over canvas: the outcome's title and the play's coins.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace kora {

class Text;

class Kora_GameOverPanel : public Component {
public:
    Handle<Text> titleText;  // scene-set
    Handle<Text> scoreText;  // scene-set

    static void Fields(FieldVisitor& f, Kora_GameOverPanel& c);

    // The scene's first active panel; searched again while none is active (the game-over canvas
    // is shown only when the play ends).
    static Kora_GameOverPanel* Instance();

    // titleText ← text, scoreText ← score in decimal.
    void Show(const std::string& text, int score);
};

}  // namespace kora
