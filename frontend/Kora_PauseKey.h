#pragma once
// The keyboard's way into and out of the pause menu: a key bound to the "Pause" action (the
// project's input bindings; Escape and P by default) steps back through the in-game menu's panels:
// it closes the top one (a dialog over the pause, then the pause itself) or opens the pause during
// a play. Ignored once the game-over canvas is up, where resuming the game's clock would unfreeze
// a finished play.

#include "platform/core/Component.h"

namespace kora {

class Kora_PauseKey : public Component {
public:
    static void Fields(FieldVisitor&, Kora_PauseKey&) {}

    // Whether a pause key went down this frame.
    bool PausePressed() const;
    void OnFrame() override;
};

}  // namespace kora
