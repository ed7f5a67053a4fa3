/*
 * Checks a button's bound calls at start and runs them on each click while it is interactable,
 * then the listeners; a bound call that fails is logged with its index and does not stop the rest.
 */
#include "platform/ui/Button.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace kora {

KORA_REGISTER_COMPONENT(Button);

void Button::Fields(FieldVisitor& f, Button& b) {
    SelectableFields(f, b);
    f("onClick", b.onClick);
}

void Button::OnStart() {
    for (size_t i = 0; i < onClick.size(); ++i) {
        std::string error;
        if (!onClick[i].Check(&error))
            Logf("Button %s onClick[%zu] %s: %s", Owner().Path().c_str(), i, onClick[i].Describe().c_str(),
                 error.c_str());
    }
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    ++clicks_;
    // Copies: a call may change this button's bindings (or hide it) while they run.
    std::vector<UiCall> calls = onClick;
    for (size_t i = 0; i < calls.size(); ++i) {
        std::string error;
        if (!calls[i].Invoke(std::nullopt, &error))
            Logf("Button %s onClick[%zu] %s: %s", Owner().Path().c_str(), i, calls[i].Describe().c_str(),
                 error.c_str());
    }
    // Copied only after the bound calls ran, so a listener they add hears this click, while one
    // added by a listener waits for the next.
    auto listeners = onClickListeners;
    for (auto& l : listeners)
        if (l) l();
    return true;
}

}  // namespace kora
