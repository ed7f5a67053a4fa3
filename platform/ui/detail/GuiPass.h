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
    static GuiPass* current;               // set between OnGuiBegin and OnGuiEnd
};

}  // namespace kora::detail
