#pragma once
// The watch-a-video-to-continue panel of the game-over canvas. It removes itself (component
// disabled, object hidden) when the properties asset switches the continue offer off.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;
class Text;

class Kora_OrlaAdsWatchVideoToContinue : public Component {
public:
    Handle<SceneObject> content;  // the panel's contents (scene-set)
    float counter = 6;            // seconds shown on counterText (scene-set)
    Handle<Text> counterText;

    static void Fields(FieldVisitor& f, Kora_OrlaAdsWatchVideoToContinue& c);

    void OnStart() override;
};

}  // namespace kora
