/*
 * Records a dialog, shows it as an SDL message box and reports the button by raising Pressed with
 * the dialog's tag. Show blocks until the box closes, and the handlers run before it returns, so a
 * caller must have its own state ready beforehand. Without a window only the record is written,
 * and when SDL cannot show the box a toast carries the text; neither case raises Pressed.
 */
#include "platform/services/NativeDialogs.h"

#include <SDL.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Device.h"
#include "platform/services/ServiceRecord.h"
#include "platform/services/Toasts.h"

namespace kora {
namespace {

const char* PressName(NativeDialogs::Press press) {
    switch (press) {
        case NativeDialogs::Press::Positive: return "positive";
        case NativeDialogs::Press::Negative: return "negative";
        case NativeDialogs::Press::Neutral: return "neutral";
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        case NativeDialogs::Press::Dismissed: break;
    }
    return "dismissed";
}

// Buttons are listed positive, negative, neutral, with empty ones left out: tag quit, title Leave,
// message Sure?, buttons Yes and No give: dialog quit: "Leave" "Sure?" [Yes|No]. Each text goes
// through Printable, so a message of several lines still makes one record line.
std::string Describe(const NativeDialogs::Dialog& d) {
    std::string line = "dialog " + ServiceRecord::Printable(d.tag) + ": \"" + ServiceRecord::Printable(d.title) +
                       "\" \"" + ServiceRecord::Printable(d.message) + "\" [" + ServiceRecord::Printable(d.positive);
    if (!d.negative.empty()) line += "|" + ServiceRecord::Printable(d.negative);
    if (!d.neutral.empty()) line += "|" + ServiceRecord::Printable(d.neutral);
    line += "]";
    if (!d.icon.empty()) line += " icon " + ServiceRecord::Printable(d.icon);
    return line;
}

// Shows the dialog as a desktop message box and waits for it; false when it cannot be shown.
bool ShowMessageBox(const NativeDialogs::Dialog& d, NativeDialogs::Press& press) {
    // Right to left on screen, as a phone places them: neutral, negative, positive.
    std::vector<SDL_MessageBoxButtonData> buttons;
    // Each button's id is its Press value, which is how the result is turned back into a Press
    // below. The entries point into the dialog's own strings, so the dialog must stay unchanged
    // until the box closes.
    if (!d.neutral.empty()) buttons.push_back({0, static_cast<int>(NativeDialogs::Press::Neutral), d.neutral.c_str()});
    if (!d.negative.empty())
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(NativeDialogs::Press::Negative),
                           d.negative.c_str()});
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(NativeDialogs::Press::Positive),
                       d.positive.c_str()});
    // Kept in a named variable because box.title only points at the characters; a temporary would
    // be gone before SDL reads them.
    std::string title = d.title + NativeDialogs::kLocalTitleSuffix;
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = SDL_GL_GetCurrentWindow();
    box.title = title.c_str();
    // Said in the message too: without a window manager the title bar is not drawn.
    std::string message = d.message + "\n\n(local dialog stand-in)";
    box.message = message.c_str();
    box.numbuttons = static_cast<int>(buttons.size());
    box.buttons = buttons.data();
    // Starts negative so that a box closed without a button id being written counts as Dismissed.
    int id = -1;
    if (SDL_ShowMessageBox(&box, &id) != 0) {
        Log(std::string("NativeDialogs: could not show a message box: ") + SDL_GetError());
        return false;
    }
    press = id < 0 ? NativeDialogs::Press::Dismissed : static_cast<NativeDialogs::Press>(id);
    return true;
}

}  // namespace

// One event serves every dialog, so a handler must check the tag to know which one was answered.
Event<const std::string&, NativeDialogs::Press>& NativeDialogs::Pressed() {
    static Event<const std::string&, Press> event;
    return event;
}

void NativeDialogs::Show(const Dialog& dialog) {
    if (Device::IsHeadless() || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        ServiceRecord::Add(Describe(dialog) + " (not shown: no window)");
        return;
    }
    ServiceRecord::Add(Describe(dialog));
    Press press = Press::Dismissed;
    // The toast cannot be pressed, so the button names in it are only for reading.
    if (!ShowMessageBox(dialog, press)) {
        // A desktop without message boxes still tells the player what the dialog said.
        std::string buttons = dialog.positive;
        if (!dialog.negative.empty()) buttons += " / " + dialog.negative;
        if (!dialog.neutral.empty()) buttons += " / " + dialog.neutral;
        Toasts::Show(dialog.title + ": " + dialog.message + "  [" + buttons + "]", Toasts::Length::Long);
        return;
    }
    ServiceRecord::Add("dialog " + ServiceRecord::Printable(dialog.tag) + " closed: " + PressName(press));
    Pressed().Raise(dialog.tag, press);
}

}  // namespace kora
