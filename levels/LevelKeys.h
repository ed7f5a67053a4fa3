#pragma once
// The keyboard's way through a level of the one-scene game, beside the on-screen buttons: the
// "Pause" keys (Escape, P) pause and resume, R resets the car, and Enter presses the first button
// of the end panel that is up (Next on the completion panel, Restart on the failure panel).

#include "platform/core/Component.h"

namespace kora {

class LevelKeys final : public Component {
public:
    static void Fields(FieldVisitor&, LevelKeys&) {}

    void OnFrame() override;

private:
    bool PausePressed() const;
};

}  // namespace kora
