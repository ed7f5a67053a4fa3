#pragma once
// A view into the world from its object's position, looking along its forward (+Z). Cameras draw in
// order of depth (lowest first); each clears to the sky, a colour, or only depth (an overlay camera).
// The projection helpers work headless: the screen size is whatever the window (or a test) set.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Math.h"

namespace kora {

class World;

class Camera final : public Component {
public:
    enum class ClearFlags { Sky, SolidColor, DepthOnly };

    float fieldOfView = 60;       // degrees, vertical
    float nearClip = 0.1f;        // metres
    float farClip = 1000;         // metres
    ClearFlags clearFlags = ClearFlags::Sky;
    Color clearColor{0.45f, 0.7f, 0.95f, 1};  // for SolidColor
    int cullingMask = -1;         // layer bits drawn
    float depth = 0;              // draw order: lower first
    bool flareLayerEnabled = true;  // draws lens flares of lights with `flare` set
    // Degrees; 0 = off. On a narrow (portrait) screen the vertical angle widens so the view is never
    // narrower than this horizontally: a phone held upright still sees every lane.
    float minHorizontalFov = 0;

    static void Fields(FieldVisitor& f, Camera& c);

    // The vertical angle actually drawn with: fieldOfView, widened for minHorizontalFov.
    float EffectiveFieldOfView() const;

    struct Ray {
        Vector3 origin;
        Vector3 direction;  // normalised
    };

    // Viewport: x, y in 0..1 from the bottom-left; z = metres in front of the camera along its
    // forward (negative behind, where x and y come out mirrored).
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // Screen: pixels from the bottom-left, z as above.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The world point at viewport (x, y) and `z` metres in front.
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;

    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix() const;  // for the current screen aspect
    float Aspect() const;
    bool Draws(int layer) const { return (static_cast<unsigned>(cullingMask) >> (layer & 31)) & 1u; }

    // The drawing surface in pixels; the renderer sets it from the window every frame. Headless
    // programs and tests set it themselves (1280x720 until then).
    static void SetScreenSize(int widthPixels, int heightPixels);
    static int ScreenWidth();
    static int ScreenHeight();

    // The enabled camera tagged "MainCamera" in the current world, else the first enabled one.
    static Camera* Main();
    static Camera* MainOf(World& world);
    // Enabled cameras of a world in drawing order.
    static std::vector<Camera*> AllInDrawOrder(World& world);

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Camera::ClearFlags, "Sky", "SolidColor", "DepthOnly");
