/*
 * Pops up a number of points at the player's place on the screen. ShowPoints projects the car's
 * world position through the camera, scales it to the canvas and moves this object there before
 * setting the text and starting the animation. The text and the animation come from child objects
 * in OnStart; the camera, the player and the canvas are looked up on demand, since they may not
 * exist yet at that point.
 */
#include "gameplay/Kora_Viewport.h"

#include <string>

#include "gameplay/Kora_MenuHandlerGameplay.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "platform/anim/SimpleAnimation.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#if KORA_WITH_CAMERAS
#include "cameras/Kora_VehicleCamera.h"
#endif

namespace kora {

KORA_REGISTER_COMPONENT(Kora_Viewport);

namespace {
// Width and height of a canvas rectangle in canvas units: as last laid out, else (before any
// layout, headless) the canvas's reference screen, else the rectangle's own size.
Vector2 CanvasSize(const RectTransform& rect) {
    // The screen rectangle is in pixels, so 1920 pixels at 1.5 pixels per unit become 1280 canvas
    // units.
    if (rect.WasLaidOut() && rect.PixelsPerUnit() > 0) {
        const UiRect r = rect.ScreenRect();
        return {r.w / rect.PixelsPerUnit(), r.h / rect.PixelsPerUnit()};
    }
    if (const Canvas* canvas = rect.GetComponent<Canvas>())
        return {canvas->referenceResolution.x, canvas->referenceResolution.y};
    return {rect.sizeDelta.x, rect.sizeDelta.y};
}
}  // namespace

void Kora_Viewport::Fields(FieldVisitor& f, Kora_Viewport& c) {
    f("mainCamera", c.mainCamera);
    f("player", c.player);
    f("wsRT", c.wsRT);
    f("text", c.text);
    f("anim", c.anim);
}

Kora_Viewport* Kora_Viewport::Instance() {
    static Handle<Kora_Viewport> cached;
    return FindCachedInstance(cached);
}

// Viewport coordinates have their middle at 0.5, the canvas at 0: x = 0.75 on a width of 800 gives
// 200, right of the centre. The depth is dropped.
Vector3 Kora_Viewport::CanvasPosition(Vector3 viewportPoint, float width, float height) {
    return {(viewportPoint.x - 0.5f) * width, (viewportPoint.y - 0.5f) * height, 0};
}

void Kora_Viewport::OnStart() {
    text = Owner().GetComponentInChildren<Text>();
    anim = Owner().GetComponentInChildren<SimpleAnimation>();
}

// Only empty handles are filled, so references that are already set take precedence over the
// search.
void Kora_Viewport::FindMissing() {
    World& world = GetWorld();
#if KORA_WITH_CAMERAS
    if (!mainCamera)
        if (auto* rig = world.FindComponent<Kora_VehicleCamera>()) mainCamera = rig->Owner().GetComponentInChildren<Camera>();
#endif
    if (!player)
        if (auto* handler = world.FindComponent<Kora_PlayerHandler>()) player = &handler->Owner();
    if (!wsRT)
        if (auto* menu = Kora_MenuHandlerGameplay::Instance(); menu && menu->gameplayCanvas)
            wsRT = menu->gameplayCanvas->GetComponent<RectTransform>();
}

// Returns without showing anything when the text, camera, player or canvas is missing; the
// animation is optional.
void Kora_Viewport::ShowPoints(int points) {
    if (!text) return;
    FindMissing();
    if (!mainCamera || !player || !wsRT) return;
    const Vector3 p = mainCamera->WorldToViewportPoint(player->GetTransform().Position());
    const Vector2 size = CanvasSize(*wsRT);
    const Vector3 local = CanvasPosition(p, size.x, size.y);
    // On a canvas the rectangle places the pop-up; its anchor point is the parent's centre.
    if (auto* rect = GetComponent<RectTransform>())
        rect->anchoredPosition = local;
    else
        GetTransform().SetLocalPosition(local);
    text->text = std::to_string(points);
    if (anim) {
        // Stopped first so that points arriving during a running pop-up play it anew.
        if (anim->IsPlaying()) anim->Stop();
        anim->Play();
    }
}

}  // namespace kora
