#pragma once
// Where a UI object sits inside its parent's rectangle. Values are in canvas units with y UP
// (anchor 0 is the parent's bottom/left edge, 1 its top/right), so a layout written for the
// 1280x720 reference screen reads the same on any screen. Only x and y of each Vector3 are used.
//
//   anchor span = parent size * (anchorMax - anchorMin)
//   size        = anchor span + sizeDelta
//   pivot point = parent min + parent size * anchorMin + span * pivot + anchoredPosition
// The object's Transform local scale (x, y) scales it about its pivot, children included. Rotation
// is ignored. An object under a canvas without a RectTransform fills its parent.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiRect.h"

namespace kora {

class RectTransform final : public Component {
public:
    Vector3 anchorMin{0.5f, 0.5f, 0};  // fractions of the parent rect
    Vector3 anchorMax{0.5f, 0.5f, 0};
    Vector3 pivot{0.5f, 0.5f, 0};      // fraction of this rect that anchoredPosition places
    Vector3 anchoredPosition{};        // canvas units, y up
    Vector3 sizeDelta{100, 100, 0};    // canvas units added to the anchor span

    static void Fields(FieldVisitor& f, RectTransform& r);

    // A rectangle in canvas units, y up, the space layout runs in.
    struct Box {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        float Width() const { return maxX - minX; }
        float Height() const { return maxY - minY; }
    };
    // This object's box inside `parent`, where `parentScale` is the accumulated scale of the parent
    // (offsets grow with it) and `ownScale` this object's own x/y scale.
    Box Place(const Box& parent, Vector2 parentScale, Vector2 ownScale) const;
    // The same placement for any set of values (PortraitRect places with its own).
    static Box PlaceBox(Vector3 anchorMin, Vector3 anchorMax, Vector3 pivot, Vector3 anchoredPosition,
                        Vector3 sizeDelta, const Box& parent, Vector2 parentScale, Vector2 ownScale);

    // Results of the last layout pass (UiSystem runs one each frame, or call UiSystem::UpdateLayout).
    UiRect ScreenRect() const { return screenRect_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }  // canvas scale times accumulated scale
    bool WasLaidOut() const { return laidOutFrame_ >= 0; }

    // Convenience for code-built UI.
    void SetAnchors(Vector2 min, Vector2 max) { anchorMin = {min.x, min.y, 0}, anchorMax = {max.x, max.y, 0}; }
    void Stretch(float inset = 0);  // fill the parent, `inset` canvas units in from every edge

private:
    friend class UiLayout;
    UiRect screenRect_;
    float pixelsPerUnit_ = 1;
    long long laidOutFrame_ = -1;
};

}  // namespace kora
