/*
 * Moves progress between devices as text through the clipboard. Refresh exports the store into
 * code_ and updates both text fields; Copy hands code_ out, Paste only takes the clipboard into
 * pasted_, and Import, as a separate step, writes it into the store. Each enabling starts with an
 * empty paste, and Close swaps back to the returnTo object.
 */
#include "frontend/Kora_SaveTransfer.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/Device.h"
#include "platform/storage/SaveCode.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_SaveTransfer);
KORA_UI_ACTION(Kora_SaveTransfer, Copy);
KORA_UI_ACTION(Kora_SaveTransfer, Paste);
KORA_UI_ACTION(Kora_SaveTransfer, Import);
KORA_UI_ACTION(Kora_SaveTransfer, Close);

namespace {

// The start and end of a long text, so a player can still tell two codes apart.
std::string Shortened(const std::string& text, int maxChars) {
    // A limit below 8 is raised to 8 so that head, dots and tail fit. For 40, the tail is 10 and
    // the head 27, which with the three dots makes 40 again.
    const size_t limit = maxChars > 8 ? static_cast<size_t>(maxChars) : 8;
    if (text.size() <= limit) return text;
    const size_t tail = limit / 4;
    return text.substr(0, limit - tail - 3) + "..." + text.substr(text.size() - tail);
}

// A pasted text may be anything: only printable ASCII is shown of it.
std::string Printable(std::string_view text) {
    std::string out;
    // Reads at most 4096 bytes, one at a time, so a multi-byte UTF-8 character turns into several
    // spaces.
    for (const char c : text.substr(0, 4096)) out += (c >= ' ' && c <= '~') ? c : ' ';
    return out;
}

}  // namespace

void Kora_SaveTransfer::Fields(FieldVisitor& f, Kora_SaveTransfer& c) {
    f("returnTo", c.returnTo);
    f("codeText", c.codeText);
    f("pastedText", c.pastedText);
    f("messageText", c.messageText);
    f("pasteHint", c.pasteHint);
    f("shownCodeChars", c.shownCodeChars);
    f("goodColor", c.goodColor);
    f("badColor", c.badColor);
}

void Kora_SaveTransfer::OnEnabled() {
    if (returnTo && returnTo->ActiveSelf()) returnTo->SetActive(false);
    // Drops a paste left from an earlier visit, so Import needs a new one.
    pasted_.clear();
    Refresh();
    Say("", true);
}

void Kora_SaveTransfer::OnAfterFrame() {
    const Input& input = GetWorld().input;
    if (input.GetKeyDown("Escape") || input.GetKeyDown("PadB")) Close();
}

void Kora_SaveTransfer::Copy() {
    // The full code is copied, not the shortened text on screen; it dates from the last Refresh.
    Device::SetClipboard(code_);
    Say("Save code copied (" + std::to_string(code_.size()) + " characters)", true);
}

void Kora_SaveTransfer::Paste() {
    pasted_ = Device::GetClipboard();
    // One character over the limit is kept so the text still counts as too long; cut to the limit
    // exactly, it would no longer look oversized.
    if (pasted_.size() > SaveCode::maxCodeChars)
        pasted_.resize(SaveCode::maxCodeChars + 1);  // refused on import
    Refresh();
    // Importing overwrites what this device has under the same names: say so before it happens.
    Say(pasted_.empty() ? "The clipboard is empty: copy a save code first"
                        : "IMPORT replaces the progress on this device with this code's",
        !pasted_.empty());
}

void Kora_SaveTransfer::Import() {
    if (pasted_.empty()) return Say("Paste a save code first", false);
    StoredSettings& store = StoredSettings::Current();
    std::string error;
    size_t imported = 0;
    // A refused code stays in pasted_ and on screen beside the error.
    if (!SaveCode::Import(store, pasted_, error, &imported)) return Say(error, false);
    // Cleared so a second press does not import again; the Refresh then exports a new code from
    // the changed store.
    pasted_.clear();
    Refresh();
    const std::string what = "Imported " + std::to_string(imported) + (imported == 1 ? " value" : " values");
    // The values are already in the store here, so the message still reports the import.
    if (!store.Saved()) return Say(what + ", but progress could not be saved yet", false);
    Say(what, true);
}

void Kora_SaveTransfer::Close() {
    if (returnTo) returnTo->SetActive(true);
    Owner().SetActive(false);
}

void Kora_SaveTransfer::Refresh() {
    code_ = SaveCode::Export(StoredSettings::Current());
    if (codeText) codeText->text = Shortened(code_, shownCodeChars);
    if (pastedText)
        pastedText->text = pasted_.empty() ? pasteHint : Shortened(Printable(pasted_), shownCodeChars / 2);
}

void Kora_SaveTransfer::Say(const std::string& message, bool good) {
    if (!messageText) return;
    messageText->text = message;
    messageText->color = good ? goodColor : badColor;
}

}  // namespace kora
