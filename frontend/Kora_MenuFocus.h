#pragma once
// Menus without a pointer: the arrow keys or the gamepad's d-pad move a focus frame between the
// buttons a player can press right now, Enter (or Space, or the gamepad's A) presses the focused
// one, and Escape (the gamepad's B, the phone's back button) runs the scene-bound onBack calls,
// usually the menu handler's Back.
//
// A button counts when it is interactable, shown, and the pointer would hit it at its centre, so
// the buttons under an open dialog are out of reach for the focus as they are for the mouse. The
// frame goes to the nearest button in the pressed direction (distance along it, plus twice the
// distance across; buttons more than 56 degrees off that direction count only when nothing lies
// within it). A mouse or touch press hides the frame until the next key.
//
// A panel that answers the keys itself (the vehicle shop steps its cars with the arrows and goes
// back with Escape) is listed in `keysTakenBy`: while one of them is shown, the focus leaves every
// key to it, so one press never does two things.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/ui/UiCall.h"

namespace kora {

class Button;
class SceneObject;

class Kora_MenuFocus : public Component {
public:
    std::vector<UiCall> onBack;     // run by Escape / B
    Color frameColor{1, 0.86f, 0.3f, 0.55f};  // the focus frame's wash over the button
    float frameMargin = 8;          // canvas units around the button
    std::vector<Handle<SceneObject>> keysTakenBy;  // panels with keys of their own

    static void Fields(FieldVisitor& f, Kora_MenuFocus& c);

    Button* Focused() const { return focused_.Get(); }
    // The buttons the focus can reach now, in reading order (top to bottom, left to right).
    std::vector<Button*> Reachable() const;
    // Moves the focus; (1, 0) is right, (0, 1) down. With no focus it takes the first button.
    void Move(int dx, int dy);
    void Press();
    void Back();

    void OnFrame() override;

private:
    bool KeysTaken() const;
    bool AnyDown(std::initializer_list<const char*> keys) const;
    void FocusOn(Button* button);
    void HideFrame();

    Handle<Button> focused_;
    Handle<SceneObject> frame_;
};

}  // namespace kora
