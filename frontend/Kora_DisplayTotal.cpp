/*
 * Turns the given number into decimal text and compares it with the label's text before writing.
 * An empty label is looked up on the same object, and without one the call does nothing.
 */
#include "frontend/Kora_DisplayTotal.h"

#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_DisplayTotal);
KORA_UI_ACTION(Kora_DisplayTotal, Display);

void Kora_DisplayTotal::Fields(FieldVisitor& f, Kora_DisplayTotal& c) { f("label", c.label); }

void Kora_DisplayTotal::Display(int totalCoins) {
    if (!label) label = GetComponent<Text>();
    if (!label) return;
    const std::string shown = std::to_string(totalCoins);
    if (label->text != shown) label->text = shown;
}

}  // namespace kora
