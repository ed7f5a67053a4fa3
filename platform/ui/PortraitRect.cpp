/*
 * Registers the upright-screen placement and its fields, and gets its box from RectTransform's own
 * arithmetic, so both layouts follow the same rules.
 */
#include "platform/ui/PortraitRect.h"

#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Field.h"

namespace kora {

KORA_REGISTER_COMPONENT(PortraitRect);

void PortraitRect::Fields(FieldVisitor& f, PortraitRect& r) {
    f("anchorMin", r.anchorMin);
    f("anchorMax", r.anchorMax);
    f("pivot", r.pivot);
    f("anchoredPosition", r.anchoredPosition);
    f("sizeDelta", r.sizeDelta);
    f("scale", r.scale);
}

float PortraitRect::EffectiveScale() const {
    // Infinity passes the > 0 test, hence the finite check.
    return std::isfinite(scale) && scale > 0 ? scale : 1.0f;
}

// `scale` is not applied here; the caller must already have put it into ownScale.
RectTransform::Box PortraitRect::Place(const RectTransform::Box& parent, Vector2 parentScale,
                                       Vector2 ownScale) const {
    return RectTransform::PlaceBox(anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, parent, parentScale,
                                   ownScale);
}

}  // namespace kora
