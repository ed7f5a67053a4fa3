#pragma once
// The mood of a scene: sun, ambient light, sky gradient and fog. One per scene (the last enabled
// wins); a scene without one gets the sunny default. `night` switches to the night preset: every
// field still at its day default takes the night value, so a night scene only writes what differs.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace kora {

// The values the renderer uses this frame.
struct LookValues {
    bool night = false;
    Vector3 sunDirection{0.55f, -0.68f, 0.32f};  // the way sunlight travels (normalised when used); from the left, so shadows show
    Color sunColor{1.0f, 0.95f, 0.85f, 1};
    float sunIntensity = 1.25f;
    Color ambientColor{0.62f, 0.72f, 0.9f, 1};     // from the sky side
    Color ambientGround{0.45f, 0.42f, 0.36f, 1};   // from below
    float ambientIntensity = 0.62f;
    Color skyTop{0.16f, 0.42f, 0.92f, 1};
    Color skyHorizon{0.74f, 0.88f, 1.0f, 1};
    Color groundColor{0.55f, 0.62f, 0.55f, 1};     // the sky below the horizon
    Color fogColor{0.75f, 0.87f, 0.98f, 1};
    float fogStart = 80;                           // metres; fogEnd <= fogStart turns fog off
    float fogEnd = 450;
    bool sunDisc = true;                           // the sun (or the moon at night) in the sky

    static LookValues Day() { return {}; }
    static LookValues Night();
};

class SceneLook final : public Component {
public:
    bool night = false;
    Vector3 sunDirection = LookValues{}.sunDirection;
    Color sunColor = LookValues{}.sunColor;
    float sunIntensity = LookValues{}.sunIntensity;
    Color ambientColor = LookValues{}.ambientColor;
    Color ambientGround = LookValues{}.ambientGround;
    float ambientIntensity = LookValues{}.ambientIntensity;
    Color skyTop = LookValues{}.skyTop;
    Color skyHorizon = LookValues{}.skyHorizon;
    Color groundColor = LookValues{}.groundColor;
    Color fogColor = LookValues{}.fogColor;
    float fogStart = LookValues{}.fogStart;
    float fogEnd = LookValues{}.fogEnd;
    bool sunDisc = true;

    static void Fields(FieldVisitor& f, SceneLook& c);

    // This look with the night preset applied where the fields were left at their day defaults.
    LookValues Resolved() const;
    // The look of a world now: its active SceneLook, or the day default.
    static LookValues Current(World& world);

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace kora
