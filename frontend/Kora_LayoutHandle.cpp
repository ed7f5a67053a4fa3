/*
 * Each pointer event goes to the editor with this box's button number, in the order BeginDrag,
 * Drag, EndDrag. Editor() finds the editor on first need and keeps it in the field.
 */
#include "frontend/Kora_LayoutHandle.h"

#include "frontend/Kora_ControlsSettings.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_LayoutHandle);

void Kora_LayoutHandle::Fields(FieldVisitor& f, Kora_LayoutHandle& c) {
    SelectableFields(f, c);
    f("button", c.button);
    f("editor", c.editor);
}

Kora_ControlsSettings* Kora_LayoutHandle::Editor() {
    if (!editor) editor = Owner().GetComponentInParent<Kora_ControlsSettings>();
    return editor.Get();
}

void Kora_LayoutHandle::OnPointerDown(const PointerEvent& e) {
    // With no editor above this object, the event is dropped.
    if (Kora_ControlsSettings* ed = Editor()) ed->BeginDrag(button, e.position);
}

void Kora_LayoutHandle::OnDrag(const PointerEvent& e) {
    if (Kora_ControlsSettings* ed = Editor()) ed->Drag(button, e.position);
}

void Kora_LayoutHandle::OnPointerUp(const PointerEvent&) {
    if (Kora_ControlsSettings* ed = Editor()) ed->EndDrag(button);
}

}  // namespace kora
