#pragma once
// The rewarded-video continue offer of the game-over canvas. Each time the canvas appears it shows
// its button only when the properties asset allows continues and at least coolDownTimeForSecondAd
// game seconds have passed since the last continue. Pressing the button plays a rewarded video;
// when the video pays out, the play resumes: the gameplay handler's ContinueToGame, the play's time
// scale back, the audio pause cleared, and the gameplay canvas shown instead of the game-over one.
//
// The rewarded video is a local stand-in for now that pays out at once.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;

class Kora_ContinueOffer : public Component {
public:
    Handle<SceneObject> button;  // the offer's button (scene-set); empty: only the rules apply

    static void Fields(FieldVisitor& f, Kora_ContinueOffer& c);

    // Whether a continue may be offered now.
    static bool Allowed();
    // Bound to the button.
    void WatchVideoToContinue();
    // What a paid-out video does.
    void Continue();

    void OnEnabled() override;
};

}  // namespace kora
