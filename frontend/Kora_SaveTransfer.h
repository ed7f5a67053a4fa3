#pragma once
// The "SAVE DATA" panel of the main menu's options: shows the save code of everything stored, a
// Copy button that puts it on the clipboard, and a field the player pastes a code into from the
// clipboard (there is no typing: tapping the field pastes too, as a player expects). Import then
// checks the whole code and takes it in one all-or-nothing change, or says why it was refused and
// changes nothing. Close (or Escape / B) goes back to the panel it came from.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;
class Text;

class Kora_SaveTransfer : public Component {
public:
    Handle<SceneObject> returnTo;  // hidden while this panel is open, shown again by Close
    Handle<Text> codeText;         // the code to copy, shortened when long
    Handle<Text> pastedText;       // what was pasted, shortened, or pasteHint
    Handle<Text> messageText;      // the outcome of the last button
    std::string pasteHint = "Tap here or press PASTE to put in the save code you copied";
    int shownCodeChars = 180;  // a longer code shows its start and end around an ellipsis
    Color goodColor{0.55f, 0.95f, 0.6f, 1};
    Color badColor{1, 0.5f, 0.4f, 1};

    static void Fields(FieldVisitor& f, Kora_SaveTransfer& c);

    void OnEnabled() override;
    void OnAfterFrame() override;  // after the menu's own Escape handling, so one press is one step back

    void Copy();
    void Paste();
    void Import();
    void Close();

    const std::string& Code() const { return code_; }
    const std::string& Pasted() const { return pasted_; }

private:
    void Refresh();
    void Say(const std::string& message, bool good);

    std::string code_;
    std::string pasted_;
};

}  // namespace kora
