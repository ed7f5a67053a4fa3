/*
 * Works out which look a pointer-driven control should have and fades its graphic towards it.
 * SetPointerState supplies the hover and press flags, CurrentState ranks them, and UpdateTint,
 * called once per frame, moves the stored tint and writes it to the target graphic.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace kora {

void Selectable::SelectableFields(FieldVisitor& f, Selectable& s) {
    f("interactable", s.interactable);
    f("targetGraphic", s.targetGraphic);
    f("normalColor", s.normalColor);
    f("highlightedColor", s.highlightedColor);
    f("pressedColor", s.pressedColor);
    f("disabledColor", s.disabledColor);
    f("fadeDuration", s.fadeDuration);
}

// The order is the priority: disabled hides a press, and a press hides hovering.
Selectable::State Selectable::CurrentState() const {
    if (!interactable) return State::Disabled;
    if (pressed_) return State::Pressed;
    if (hovered_) return State::Highlighted;
    return State::Normal;
}

Graphic* Selectable::TargetGraphic() const {
    if (Image* i = targetGraphic.Get()) return i;
    if (Image* i = GetComponent<Image>()) return i;
    return GetComponent<Text>();
}

void Selectable::UpdateTint(float dt) {
    Color want = normalColor;
    switch (CurrentState()) {
        case State::Normal: want = normalColor; break;
        case State::Highlighted: want = highlightedColor; break;
        case State::Pressed: want = pressedColor; break;
        case State::Disabled: want = disabledColor; break;
    }
    // The first update jumps straight to its colour, as there is no earlier look to fade from.
    // After that, 0.02 s of a 0.1 s fade moves each channel by up to 0.2.
    if (!tintStarted_ || fadeDuration <= 0) {
        tint_ = want;
        tintStarted_ = true;
    } else {
        // Each channel moves at a constant rate, so any change of look takes fadeDuration at most.
        float maxStep = std::max(dt, 0.0f) / fadeDuration;
        auto step = [maxStep](float from, float to) { return Mathf::MoveTowards(from, to, maxStep); };
        tint_ = {step(tint_.r, want.r), step(tint_.g, want.g), step(tint_.b, want.b), step(tint_.a, want.a)};
    }
    if (Graphic* g = TargetGraphic()) g->tint = tint_;
}

void Selectable::OnDisabled() {
    hovered_ = pressed_ = false;
    if (Graphic* g = TargetGraphic()) g->tint = Color::White();
    // Makes the next UpdateTint jump to its colour instead of fading from the old one.
    tintStarted_ = false;
}

}  // namespace kora
