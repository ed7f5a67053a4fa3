#pragma once
// The phone's native dialogs with one, two or three buttons. In a window they are the desktop's
// own message boxes (modal: the game waits while one is up, as a person reading it would), titled
// so the player can see they come from the local stand-in; the press is reported by the dialog's
// tag. With no window (headless, tests) nothing is shown: the dialog goes to the ServiceRecord
// as "dialog TAG: ..." and no press is reported. Main thread only.

#include <string>

#include "platform/core/Event.h"

namespace kora {

class NativeDialogs {
public:
    struct Dialog {
        std::string title;
        std::string message;
        std::string positive;  // always shown
        std::string negative;  // empty: no such button
        std::string neutral;   // empty: no such button
        std::string icon;      // a resource name of the phone's side; the desktop shows none
        std::string tag;       // names the dialog in the press report
    };
    enum class Press { Positive, Negative, Neutral, Dismissed };

    static void Show(const Dialog& dialog);
    // Raised after a dialog shown in a window is closed: its tag and the button pressed.
    static Event<const std::string&, Press>& Pressed();

    static constexpr const char* kLocalTitleSuffix = "  (local dialog)";
};

}  // namespace kora
