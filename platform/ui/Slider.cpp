/*
 * Keeps a number within a range, shows it by moving the anchors of a fill and a handle, and sets
 * it from the pointer. Values set through its methods pass through Sanitize, and SetValue then
 * notifies if the result differs from the last value announced. FollowPointer goes the other way,
 * from a screen position to a fraction of the drag area.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiSystem.h"

namespace kora {

KORA_REGISTER_COMPONENT(Slider);
KORA_UI_ACTION(Slider, SetValue);

void Slider::Fields(FieldVisitor& f, Slider& s) {
    SelectableFields(f, s);
    f("minValue", s.minValue);
    f("maxValue", s.maxValue);
    f("value", s.value);
    f("wholeNumbers", s.wholeNumbers);
    f("direction", s.direction);
    f("fillRect", s.fillRect);
    f("handleRect", s.handleRect);
    f("onValueChanged", s.onValueChanged);
}

// Accepts the limits in either order. A limit that is not finite gives 0, and a value that is not
// finite becomes the lower limit.
float Slider::Sanitize(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return 0;
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        // Rounding must not leave the range: with 0.5 to 3.2 the whole values are 1 to 3. A range
        // with no whole number in it, such as 0.2 to 0.8, keeps the unrounded value.
        float a = std::ceil(lo), b = std::floor(hi);
        if (a <= b) v = std::clamp(std::round(v), a, b);
    }
    return v;
}

float Slider::Value() const { return Sanitize(value); }

float Slider::NormalizedValue() const {
    // Avoids dividing by zero or by an overflowed span. Reversed limits work: from 10 to 0, a
    // value of 7.5 gives -2.5 / -10 = 0.25.
    if (maxValue == minValue || !std::isfinite(maxValue - minValue)) return 0;
    return Mathf::Clamp01((Value() - minValue) / (maxValue - minValue));
}

void Slider::SetValueWithoutNotify(float v) {
    value = Sanitize(v);
    notified_ = value;
    notifiedSet_ = true;
}

void Slider::SetValue(float v) {
    value = Sanitize(v);
    // Compares with the last announced value, not the previous field, so a value written directly
    // to the field is still announced when set here.
    if (notifiedSet_ && value == notified_) return;
    Notify();
}

void Slider::Notify() {
    // Recorded before the calls, so a handler that sets the same value again does not start
    // another round. The lists are copied because a handler may change them.
    notified_ = value;
    notifiedSet_ = true;
    std::vector<UiCall> calls = onValueChanged;
    for (size_t i = 0; i < calls.size(); ++i) {
        std::string error;
        if (!calls[i].Invoke(value, &error))
            Logf("Slider %s onValueChanged[%zu] %s: %s", Owner().Path().c_str(), i, calls[i].Describe().c_str(),
                 error.c_str());
    }
    auto listeners = onValueChangedListeners;
    for (auto& l : listeners)
        if (l) l(value);
}

void Slider::OnStart() {
    if (!notifiedSet_) {  // the authored value is the starting point, not a change
        value = Sanitize(value);
        notified_ = value;
        notifiedSet_ = true;
    }
    for (size_t i = 0; i < onValueChanged.size(); ++i) {
        std::string error;
        if (!onValueChanged[i].Check(&error))
            Logf("Slider %s onValueChanged[%zu] %s: %s", Owner().Path().c_str(), i,
                 onValueChanged[i].Describe().c_str(), error.c_str());
    }
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        // Refers to the one edge that moves. At 0.25, left to right fills 0 to 0.25, and right to
        // left fills 0.75 to 1.
        float& a = horizontal ? (reversed ? lo.x : hi.x) : (reversed ? lo.y : hi.y);
        a = reversed ? 1 - t : t;
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.Get()) {
        float at = reversed ? 1 - t : t;
        if (horizontal)
            handle->SetAnchors({at, 0}, {at, 1});
        else
            handle->SetAnchors({0, at}, {1, at});
    }
}

UiRect Slider::DragArea() const {
    UiSystem* ui = UiSystem::Of(GetWorld());
    UiRect r;
    auto parentRect = [&](RectTransform* rt) {
        return rt && rt->Owner().Parent() && ui && ui->ScreenRectOf(*rt->Owner().Parent(), r);
    };
    // The handle's parent is preferred, then the fill's, then the slider itself. With none of them
    // the area is empty and FollowPointer uses 0.
    if (parentRect(handleRect.Get()) || parentRect(fillRect.Get())) return r;
    if (ui && ui->ScreenRectOf(Owner(), r)) return r;
    return {};
}

void Slider::FollowPointer(const PointerEvent& e) {
    if (!IsInteractable()) return;
    UiRect area = DragArea();
    float t = 0;
    switch (direction) {
        case Direction::LeftToRight: t = area.w > 0 ? (e.position.x - area.x) / area.w : 0; break;
        case Direction::RightToLeft: t = area.w > 0 ? (area.Right() - e.position.x) / area.w : 0; break;
        // Screen y grows downwards, so the distance is measured up from the bottom edge.
        case Direction::BottomToTop: t = area.h > 0 ? (area.Bottom() - e.position.y) / area.h : 0; break;
        case Direction::TopToBottom: t = area.h > 0 ? (e.position.y - area.y) / area.h : 0; break;
    }
    SetNormalizedValue(Mathf::Clamp01(t));
}

}  // namespace kora
