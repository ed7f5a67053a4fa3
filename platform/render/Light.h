#pragma once
// A light: the sun (Directional, shining along its object's forward), a bulb (Point) or a headlight /
// street lamp cone (Spot, along forward). Each object is lit by the sun and the few point and spot
// lights that reach it most strongly.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Math.h"

namespace kora {

class Light final : public Component {
public:
    enum class Type { Directional, Point, Spot };
    // Auto follows the quality level (per pixel unless it asks for cheap lighting); PerVertex is
    // cheaper and softer, fine for fill lights.
    enum class RenderMode { Auto, PerPixel, PerVertex };

    Type type = Type::Point;    // "lightType" in scene files ("type" names the component)
    Color color = Color::White();
    float intensity = 1;        // multiplier on colour
    float range = 10;           // metres a point or spot light reaches (falls to zero there)
    float spotAngle = 60;       // degrees, full cone of a spot light
    RenderMode renderMode = RenderMode::Auto;
    int cullingMask = -1;       // layer bits this light shines on (all by default)
    bool flare = false;         // a lens flare on screen toward the light while it is visible
    float flareSize = 1;        // multiplier on the flare's size
    bool baked = false;         // in the lightmaps around it (set by the baker): lightmapped surfaces skip it

    static void Fields(FieldVisitor& f, Light& c);

    Vector3 Position() const;
    Vector3 Direction() const;  // the way the light travels (forward)
    bool Lights(int layer) const { return (static_cast<unsigned>(cullingMask) >> (layer & 31)) & 1u; }

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Light::Type, "Directional", "Point", "Spot");
KORA_ENUM_NAMES(kora::Light::RenderMode, "Auto", "PerPixel", "PerVertex");
