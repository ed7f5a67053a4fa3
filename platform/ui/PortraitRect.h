#pragma once
// Where a UI object sits while the screen is taller than wide (a phone held upright). The layout
// pass places the object with these values instead of its RectTransform's whenever the screen is
// portrait, and with the RectTransform's again once it is turned back, so a panel written for the
// 1280x720 landscape screen can stack, move or shrink for an upright one without any code. The
// RectTransform itself is never changed, and components that move it (slides, needles) go on
// moving it; while the portrait placement holds, such an object stays where the placement says
// (its slide is not seen), so put the placement on the container of moving parts: they then move
// within it as a group.
//
// `scale` multiplies the object's own Transform scale (children included), for a panel that only
// needs to be smaller on the narrow screen. The same fields as RectTransform, same meaning.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace kora {

class PortraitRect final : public Component {
public:
    Vector3 anchorMin{0.5f, 0.5f, 0};  // fractions of the parent rect
    Vector3 anchorMax{0.5f, 0.5f, 0};
    Vector3 pivot{0.5f, 0.5f, 0};
    Vector3 anchoredPosition{};        // canvas units, y up
    Vector3 sizeDelta{100, 100, 0};
    float scale = 1;                   // times the object's own scale, while portrait

    static void Fields(FieldVisitor& f, PortraitRect& r);

    static bool IsPortrait(float screenWidth, float screenHeight) { return screenHeight > screenWidth; }
    // `scale`, where a zero, negative or broken value (which would hide the panel) counts as 1.
    float EffectiveScale() const;
    // This object's box inside `parent` on a portrait screen (arguments as RectTransform::Place;
    // `ownScale` already multiplied by EffectiveScale()).
    RectTransform::Box Place(const RectTransform::Box& parent, Vector2 parentScale, Vector2 ownScale) const;
};

}  // namespace kora
