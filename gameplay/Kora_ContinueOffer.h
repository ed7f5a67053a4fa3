#pragma once
// The rewarded-video continue offer of the game-over canvas. Each time the canvas appears it shows
// its button only when the properties asset allows continues and at least coolDownTimeForSecondAd
// game seconds have passed since the last continue. Pressing the button plays a rewarded video;
// when the video pays out, the play resumes: the gameplay handler's ContinueToGame, the play's time
// scale back, the audio pause cleared, and the gameplay canvas shown instead of the game-over one.
//
// The video comes from the ad facade and pays only when watched to the end: closing it early, or a
// video that is not ready, leaves the game over as it was.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;

class Kora_ContinueOffer : public Component {
public:
    Handle<SceneObject> button;      // the offer's button (scene-set); empty: only the rules apply
    Handle<SceneObject> skipButton;  // scene-set, may be empty; hides itself when pressed, back each game over

    static void Fields(FieldVisitor& f, Kora_ContinueOffer& c);

    // Whether a continue may be offered now.
    static bool Allowed();
    // Bound to the button.
    void WatchVideoToContinue();
    // Bound to the offer's skip button: the offer goes, and the panel closes the gap.
    void Decline();
    // What a paid-out video does.
    void Continue();

    void OnEnabled() override;
};

}  // namespace kora
