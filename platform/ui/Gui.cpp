/*
 * Draws immediate-mode buttons, labels and panels through ImGui at screen coordinates. Button,
 * Label and Panel ask GuiPass::Drawing() for the pass and do nothing without one, while the colour
 * and screen size calls look at GuiPass::current. The pass carries the tint that SetColor leaves
 * for later calls, and collects the button rectangles and whether a button is hovered or held.
 */
#include "platform/ui/Gui.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/ui/UiStyle.h"
#include "platform/ui/detail/GuiFonts.h"
#include "platform/ui/detail/GuiPass.h"

namespace kora::Gui {
namespace {
using detail::GuiPass;

// ImGui tracks a press by this number, so a button that moves or changes its label in mid-press
// counts as a new one.
int Identity(std::string_view text, const UiRect& r) {
    uint32_t h = 2166136261u;  // FNV-1a over the label and the rectangle's bytes
    auto mix = [&h](const void* data, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(data)[i]) * 16777619u;
    };
    mix(text.data(), text.size());
    mix(&r, sizeof r);
    return static_cast<int>(h);
}

ImVec4 Tinted(Color c, Color tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }
ImU32 Packed(Color c, Color tint) { return ImGui::ColorConvertFloat4ToU32(Tinted(c, tint)); }

// Draws text with a dark outline (eight offset copies under it), aligned in the rectangle.
void OutlinedText(ImDrawList* dl, ImFont* font, float size, UiRect r, std::string_view text, Color color, Color tint,
                  TextLayout::Alignment alignment) {
    std::string s(text);
    ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, s.c_str());
    // Alignment counts row by row in threes: value 5 is column 2, row 1, so right-aligned and
    // vertically centred.
    int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float x = r.x + (column == 1 ? (r.w - extent.x) / 2 : column == 2 ? r.w - extent.x : 0);
    float y = r.y + (row == 1 ? (r.h - extent.y) / 2 : row == 2 ? r.h - extent.y : 0);
    float o = std::max(1.0f, size / 16);
    // Only the tint's alpha reaches the outline, so it fades with the text but keeps its own
    // colour.
    ImU32 outline = Packed(UiStyle::kTextOutline, Color{1, 1, 1, tint.a});
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) dl->AddText(font, size, {x + dx * o, y + dy * o}, outline, s.c_str());
    dl->AddText(font, size, {x, y}, Packed(color, tint), s.c_str());
}
}  // namespace

bool Button(float x, float y, float w, float h, std::string_view text, float fontSize) {
    GuiPass* pass = GuiPass::Drawing();
    // Written as !(w > 0) so that NaN is turned away along with zero and negative sizes.
    if (!pass || !(w > 0) || !(h > 0)) return false;
    pass->buttons.push_back({std::string(text), {x, y, w, h}});
    float scale = 1;
    ImFont* font = detail::GuiFonts::Bold(fontSize, scale);
    ImGui::SetCursorScreenPos({x, y});
    ImGui::PushFont(font);
    ImGui::SetWindowFontScale(scale);
    ImGui::PushStyleColor(ImGuiCol_Button, Tinted(UiStyle::kAccent, pass->tint));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, Tinted(Color::Lerp(UiStyle::kAccent, Color::White(), 0.15f), pass->tint));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, Tinted(UiStyle::kAccentPressed, pass->tint));
    ImGui::PushStyleColor(ImGuiCol_Text, Tinted(UiStyle::kText, pass->tint));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, std::min(h * 0.25f, UiStyle::kCornerRadius));
    // Identity from the rectangle and label, so buttons keep their press across frames even when
    // others come and go before them.
    ImGui::PushID(Identity(text, pass->buttons.back().rect));
    // ImGui hides what follows ##, and the suffix keeps the id from being empty when the label is.
    bool clicked = ImGui::Button(std::string(text).append("##b").c_str(), {w, h});
    // IsItemActive keeps the flag set while a press is dragged off the button, and hits from
    // earlier buttons are kept.
    pass->itemHovered = pass->itemHovered || ImGui::IsItemHovered() || ImGui::IsItemActive();
    ImGui::PopID();
    ImGui::PopStyleVar();
    // The count must match the four colours pushed above, and the ID, style and font pops their
    // own pushes, or the leftovers leak into whatever ImGui draws next.
    ImGui::PopStyleColor(4);
    ImGui::SetWindowFontScale(1);
    ImGui::PopFont();
    return clicked;
}

void Label(float x, float y, float w, float h, std::string_view text, float fontSize, TextLayout::Alignment alignment) {
    GuiPass* pass = GuiPass::Drawing();
    if (!pass || text.empty()) return;
    float scale = 1;
    ImFont* font = detail::GuiFonts::Bold(fontSize, scale);
    OutlinedText(ImGui::GetWindowDrawList(), font, font->FontSize * scale, {x, y, w, h}, text, UiStyle::kText,
                 pass->tint, alignment);
}

void Panel(float x, float y, float w, float h) {
    GuiPass* pass = GuiPass::Drawing();
    if (!pass || !(w > 0) || !(h > 0)) return;
    ImGui::GetWindowDrawList()->AddRectFilled({x, y}, {x + w, y + h}, Packed(UiStyle::kPanelFill, pass->tint),
                                              std::min(std::min(w, h) * 0.5f, UiStyle::kCornerRadius));
}

void SetColor(Color tint) {
    if (GuiPass::current) GuiPass::current->tint = tint;
}
Color GetColor() { return GuiPass::current ? GuiPass::current->tint : Color::White(); }
// Zero outside a pass, so layout code must not divide by it there.
float ScreenWidth() { return GuiPass::current ? GuiPass::current->screenWidth : 0; }
float ScreenHeight() { return GuiPass::current ? GuiPass::current->screenHeight : 0; }

}  // namespace kora::Gui
