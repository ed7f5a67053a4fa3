#pragma once
// The score pop-up of the gameplay canvas: flashes the coins just earned over the player's car.
// It projects the car into the screen, moves itself there within the canvas, sets its number and
// replays its animation from the start (a new pop-up cuts the running one short).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class Camera;
class RectTransform;
class SceneObject;
class SimpleAnimation;
class Text;

class Kora_Viewport : public Component {
public:
    // All found by the component; none scene-set.
    Handle<Camera> mainCamera;       // the camera under the chase camera rig
    Handle<SceneObject> player;      // the object of the scene's Kora_PlayerHandler
    Handle<RectTransform> wsRT;      // rectangle of the in-game menu's gameplay canvas
    Handle<Text> text;               // the number shown
    Handle<SimpleAnimation> anim;    // the pop-up's animation

    static void Fields(FieldVisitor& f, Kora_Viewport& c);

    // The scene's first pop-up, cached; looked up again once the cached one is gone.
    static Kora_Viewport* Instance();

    void ShowPoints(int points);

    // Local position within a canvas of size (width, height) that centres the pop-up on a viewport
    // point (0..1 from the left and the bottom; its depth is ignored).
    static Vector3 CanvasPosition(Vector3 viewportPoint, float width, float height);

    void OnStart() override;

private:
    void FindMissing();
};

}  // namespace kora
