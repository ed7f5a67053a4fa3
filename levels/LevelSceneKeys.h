#pragma once
// The keyboard's way through the level scenes and their result screen, beside the buttons. In a
// level: the "Pause" keys (Escape, P) pause, resume, or answer "no" to the skip question. On the
// result screen: Enter plays the next level (Restart when there is none), Escape goes to the menu.
// Nothing happens once the loading cover is up: the scene is on its way out.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;
class FinalGameOver;

class LevelSceneKeys final : public Component {
public:
    Handle<SceneObject> skipDialog;  // the level's skip question; empty on the result screen

    static void Fields(FieldVisitor& f, LevelSceneKeys& c);

    void OnStart() override;
    void OnFrame() override;

private:
    bool PausePressed() const;
    void LevelKeys();
    void ResultKeys(FinalGameOver& result);
    Handle<FinalGameOver> result_;
};

}  // namespace kora
