/*
 * Draws a grid of test buttons and answers a press with a toast at once or a dialog one frame
 * later. OnGui only stores the dialog in pending_, and OnFrame refits the buttons to the screen
 * and then opens what is stored.
 */
#include "services/GuiManager.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/services/Device.h"
#include "platform/services/LocalServicesOverlay.h"
#include "platform/services/NativeDialogs.h"
#include "platform/services/Toasts.h"
#include "platform/ui/Gui.h"

namespace kora {

KORA_REGISTER_COMPONENT(GuiManager);

void GuiManager::Fields(FieldVisitor& f, GuiManager& c) {
    f("ButtonHeight", c.ButtonHeight);
    f("ButtonWidth", c.ButtonWidth);
}

void GuiManager::Layout(int width, int height) {
    // Integer division comes before the cast: a 1366 × 768 screen gives a height of 153 and a
    // width of 663.
    ButtonHeight = static_cast<float>(height / 5);
    ButtonWidth = static_cast<float>(width / 2 - 20);
}

void GuiManager::OnCreated() {
    LocalServicesOverlay::Ensure(GetWorld());
    Layout(Device::ScreenWidth(), Device::ScreenHeight());
}

void GuiManager::OnFrame() {
    Layout(Device::ScreenWidth(), Device::ScreenHeight());
    if (pending_) {
        NativeDialogs::Dialog dialog = std::move(*pending_);
        // Moving from an optional leaves it engaged, so without this reset the next frame would
        // open a dialog again.
        pending_.reset();
        NativeDialogs::Show(dialog);
    }
}

void GuiManager::OnGui() {
    // Gaps are 10 pixels: at 1920 wide, w is 940 and the columns span 10 to 950 and 960 to 1900.
    const float h = ButtonHeight, w = ButtonWidth;
    Gui::SetColor(Color::White());
    if (Gui::Button(10, 10, w, h, "Short Toast")) Toasts::Show("Test Message", Toasts::Length::Short);
    if (Gui::Button(w + 20, 10, w, h, "Long Toast")) Toasts::Show("Test Message", Toasts::Length::Long);
    if (Gui::Button(10, h + 20, w, h, "Dialog Box With One Button"))
        pending_ = NativeDialogs::Dialog{"Test Title", "Test Message", "OK", "", "", "", "Tag 001"};
    if (Gui::Button(w + 20, h + 20, w, h, "Dialog Box With Two Buttons"))
        pending_ = NativeDialogs::Dialog{"Test Title", "Test Message", "Yes", "No", "", "test_dialog_icon", "Tag 002"};
    if (Gui::Button(10, 2 * h + 30, w, h, "Dialog Box With Three Buttons"))
        pending_ = NativeDialogs::Dialog{"Test Title", "Test Message", "Yes", "No", "Neutral", "test_dialog_icon", "Tag 003"};
    Gui::Label(w + 20, 2 * h + 30, w, h,
               "Dialogs and toasts here come from\nthe desktop's local stand-ins", 24,
               TextLayout::Alignment::MiddleCenter);
}

}  // namespace kora
