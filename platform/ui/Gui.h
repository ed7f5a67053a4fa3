#pragma once
// The immediate-mode GUI for components' OnGui hook, drawn with Dear ImGui on top of everything:
//     void OnGui() override {
//         if (Gui::Button(40, 40, 240, 72, "Restart", 32)) Restart();
//         Gui::SetColor(Color::Red());
//         Gui::Label(40, 130, 400, 40, "Low battery", 28);
//     }
// Rectangles are window pixels (origin top-left). Buttons use the accent colour and bold DejaVu;
// labels are white with a dark outline. SetColor tints what follows until the next SetColor (each
// pass starts white). Outside the GUI pass (or with no GuiSystem) buttons return false and nothing
// draws. Headless the same logic runs without drawing: a button returns true when a scripted
// click (through world.input) lands on it.

#include <string_view>

#include "platform/core/Math.h"
#include "platform/ui/TextLayout.h"

namespace kora::Gui {

// True on the frame a press that began on the button is released on it.
bool Button(float x, float y, float width, float height, std::string_view text, float fontSize = 28);
// Text in the rectangle, aligned within it (no wrapping).
void Label(float x, float y, float width, float height, std::string_view text, float fontSize = 28,
           TextLayout::Alignment alignment = TextLayout::Alignment::UpperLeft);
// A rounded, translucent dark panel (tinted by the colour).
void Panel(float x, float y, float width, float height);
void SetColor(Color tint);
Color GetColor();
float ScreenWidth();
float ScreenHeight();

}  // namespace kora::Gui
