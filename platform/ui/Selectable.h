#pragma once
// Base of what the pointer can work (Button, Slider): interactable, and the colour "looks" of its
// states tinting a target graphic (by default the Image on the same object, else its Text).
// The UiSystem tells it each frame whether a pointer hovers it or holds it, and sends press,
// drag, release and click events to the topmost one under the pointer.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvent.h"

namespace kora {

class Graphic;
class Image;

class Selectable : public Component {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Handle<Image> targetGraphic;                         // empty: this object's Image or Text
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};      // hovered by the mouse
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;                           // real seconds between looks

    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    bool IsHovered() const { return hovered_; }
    // Held down by a pointer that is still over it (a press sliding off shows as not pressed).
    bool IsPressed() const { return pressed_; }
    State CurrentState() const;

    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}

    // --- UiSystem ---
    void SetPointerState(bool hovered, bool pressed) { hovered_ = hovered, pressed_ = pressed; }
    void UpdateTint(float realDeltaSeconds);
    Graphic* TargetGraphic() const;

    void OnDisabled() override;

protected:
    static void SelectableFields(FieldVisitor& f, Selectable& s);

private:
    bool hovered_ = false, pressed_ = false;
    Color tint_{1, 1, 1, 1};
    bool tintStarted_ = false;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Selectable::State, "normal", "highlighted", "pressed", "disabled");
