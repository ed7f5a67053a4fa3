/*
 * ShowError switches the panel on and sets its text; Close starts CloseLater, which switches it
 * off. The closing_ flag tells OnDisabled whether a wait was cut short.
 */
#include "frontend/Kora_Error.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_Error);
KORA_UI_ACTION(Kora_Error, Close);
// Bound to ShowNotEnoughCoins because it takes the text alone, while ShowError needs a second
// argument.
static const bool kora_ui_action_Error_Show =
    UiActions::Register<Kora_Error>("ShowError", &Kora_Error::ShowNotEnoughCoins);

void Kora_Error::Fields(FieldVisitor& f, Kora_Error& c) {
    f("content", c.content);
    f("infoText", c.infoText);
    f("errorType", c.errorType);
}

Kora_Error* Kora_Error::Instance() {
    static Handle<Kora_Error> cache;
    return FindCachedInstance(cache);
}

void Kora_Error::ShowError(const std::string& info, ErrorType) {
    if (content) content->SetActive(true);
    if (infoText) infoText->text = info;
}

void Kora_Error::Close() {
    closing_ = true;
    StartRoutine(CloseLater());
}

void Kora_Error::OnDisabled() {
    // Without a pending Close the panel keeps its state through a disable.
    if (!closing_) return;
    closing_ = false;
    if (content) content->SetActive(false);
}

Routine Kora_Error::CloseLater() {
    co_await WaitSeconds(3);
    closing_ = false;
    if (content) content->SetActive(false);
}

}  // namespace kora
