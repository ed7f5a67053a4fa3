/*
 * Computes a UI object's box from its parent's box. The arithmetic is in the static PlaceBox,
 * which takes plain values so that another component can supply its own. It fixes the pivot point
 * first, then lays the size out around it.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Field.h"

namespace kora {

KORA_REGISTER_COMPONENT(RectTransform);

void RectTransform::Fields(FieldVisitor& f, RectTransform& r) {
    f("anchorMin", r.anchorMin);
    f("anchorMax", r.anchorMax);
    f("pivot", r.pivot);
    f("anchoredPosition", r.anchoredPosition);
    f("sizeDelta", r.sizeDelta);
}

RectTransform::Box RectTransform::Place(const Box& parent, Vector2 parentScale, Vector2 ownScale) const {
    return PlaceBox(anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, parent, parentScale, ownScale);
}

RectTransform::Box RectTransform::PlaceBox(Vector3 anchorMin, Vector3 anchorMax, Vector3 pivot,
                                           Vector3 anchoredPosition, Vector3 sizeDelta, const Box& parent,
                                           Vector2 parentScale, Vector2 ownScale) {
    const float pw = parent.Width(), ph = parent.Height();
    const float ax0 = parent.minX + pw * anchorMin.x, ay0 = parent.minY + ph * anchorMin.y;
    const float spanX = pw * (anchorMax.x - anchorMin.x), spanY = ph * (anchorMax.y - anchorMin.y);
    // Parent 0 to 1000, both anchors 0.5, pivot 0, position 20, size 100, parentScale 2, ownScale
    // 1: the pivot lands at 540 and the box spans 540 to 740.
    const float pivotX = ax0 + spanX * pivot.x + anchoredPosition.x * parentScale.x;
    const float pivotY = ay0 + spanY * pivot.y + anchoredPosition.y * parentScale.y;
    // A negative size (anchors closer than a negative sizeDelta) collapses to zero at the pivot.
    float w = (spanX + sizeDelta.x * parentScale.x) * ownScale.x;
    float h = (spanY + sizeDelta.y * parentScale.y) * ownScale.y;
    // Written as a negated test so that NaN also becomes zero.
    if (!(w > 0)) w = 0;
    if (!(h > 0)) h = 0;
    Box b;
    // ownScale changes only the size, so the box grows or shrinks about its pivot.
    b.minX = pivotX - w * pivot.x;
    b.minY = pivotY - h * pivot.y;
    b.maxX = b.minX + w;
    b.maxY = b.minY + h;
    return b;
}

void RectTransform::Stretch(float inset) {
    anchorMin = {0, 0, 0};
    anchorMax = {1, 1, 0};
    anchoredPosition = {};
    // With a centred pivot, inset 10 in a 200 wide parent at scale 1 gives 180, from 10 to 190.
    sizeDelta = {-2 * inset, -2 * inset, 0};
}

}  // namespace kora
