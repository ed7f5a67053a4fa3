#pragma once
// A value between minValue and maxValue set by dragging. `fillRect` (stretched from the start to
// the value) and `handleRect` (placed at the value) are RectTransforms the slider re-anchors every
// frame; dragging maps the pointer across the handle's parent (else the fill's parent, else the
// slider itself), jumping to where it is pressed. Changes run `onValueChanged` (an empty argument
// passes the new value) and the code listeners.

#include <functional>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"
#include "platform/ui/UiRect.h"

namespace kora {

class RectTransform;

class Slider final : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    std::vector<UiCall> onValueChanged;
    std::vector<std::function<void(float)>> onValueChangedListeners;  // code only

    static void Fields(FieldVisitor& f, Slider& s);

    float Value() const;                 // clamped to the range, whole if wholeNumbers
    float NormalizedValue() const;       // 0..1 along the direction
    void SetValue(float v);              // notifies when the value changes
    void SetValueWithoutNotify(float v);
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

    // Re-anchors the fill and handle (the UiSystem does this before each layout).
    void UpdateVisuals();
    // Window-pixel area the pointer is mapped across.
    UiRect DragArea() const;

    void OnPointerDown(const PointerEvent& e) override { FollowPointer(e); }
    void OnDrag(const PointerEvent& e) override { FollowPointer(e); }
    void OnStart() override;

private:
    float Sanitize(float v) const;
    void FollowPointer(const PointerEvent& e);
    void Notify();
    float notified_ = 0;
    bool notifiedSet_ = false;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Slider::Direction, "leftToRight", "rightToLeft", "bottomToTop", "topToBottom");
