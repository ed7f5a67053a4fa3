#pragma once
// A test screen for the native dialogs and toasts: five buttons that show a short toast, a long
// toast, and dialogs with one, two and three buttons, all with fixed test texts. Not part of the
// game's flow. The button size follows the screen, so the layout survives a rotation.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/services/NativeDialogs.h"

#include <optional>

namespace kora {

class GuiManager : public Component {
public:
    float ButtonHeight = 0;  // screen height / 5, remainder dropped
    float ButtonWidth = 0;   // screen width / 2, remainder dropped, minus 20

    static void Fields(FieldVisitor& f, GuiManager& c);

    void OnCreated() override;
    void OnFrame() override;
    void OnGui() override;

    // The sizes for a screen of `width` × `height` pixels.
    void Layout(int width, int height);

private:
    // A pressed dialog opens in the next frame, outside the GUI pass: a desktop dialog holds the
    // thread until it closes, which must not happen halfway through drawing.
    std::optional<NativeDialogs::Dialog> pending_;
};

}  // namespace kora
