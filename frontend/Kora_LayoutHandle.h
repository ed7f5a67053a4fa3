#pragma once
// One button's box in the touch layout editor: a press and drag moves it, a press on its lower-
// right corner (the outer third each way) resizes it. The editor keeps the layout; this only
// passes the pointer on.

#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/ui/Selectable.h"

namespace kora {

class Kora_ControlsSettings;

class Kora_LayoutHandle final : public Selectable {
public:
    int button = 0;                        // TouchLayout::Button
    Handle<Kora_ControlsSettings> editor;  // empty: the first one above this object

    static void Fields(FieldVisitor& f, Kora_LayoutHandle& c);

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

private:
    Kora_ControlsSettings* Editor();
};

}  // namespace kora
