#pragma once
// State of one immediate-mode GUI pass, shared by GuiSystem (which opens and closes the pass) and
// the Gui:: calls made inside it.

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/UiRect.h"

namespace kora::detail {

struct GuiButtonRecord {
    std::string label;
    UiRect rect;
};

struct GuiPass {
    Color tint = Color::White();
    float screenWidth = 0, screenHeight = 0;
    std::vector<GuiButtonRecord> buttons;  // every Gui::Button of this pass, in call order
    bool itemHovered = false;              // the mouse is over a Gui:: element
    // Headless, ImGui's frame begins at the first Gui:: call that draws; most frames make none.
    bool open = false;                     // ImGui's frame for this pass has begun
    void (*begin)(void* system) = nullptr;  // begins it
    void* system = nullptr;
    static GuiPass* current;               // set between OnGuiBegin and OnGuiEnd

    // The current pass, its ImGui frame begun, for a call that draws; nullptr outside a pass.
    static GuiPass* Drawing() {
        GuiPass* p = current;
        if (p && !p->open) {
            p->open = true;
            p->begin(p->system);
        }
        return p;
    }
};

}  // namespace kora::detail
