#pragma once
// A pressable element. A press that starts on the button and is released on it clicks; sliding
// off before releasing cancels. A click runs the scene-bound `onClick` calls in order (see UiCall),
// then the code-added listeners. Clicks on a button that is not interactable do nothing.

#include <functional>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

namespace kora {

class Button final : public Selectable {
public:
    std::vector<UiCall> onClick;
    std::vector<std::function<void()>> onClickListeners;  // code only

    static void Fields(FieldVisitor& f, Button& b);

    void AddListener(std::function<void()> listener) { onClickListeners.push_back(std::move(listener)); }
    // Clicks as a pointer would (if interactable). Returns whether it was interactable.
    bool Click();
    int ClickCount() const { return clicks_; }  // since creation, for tests and scripts

    void OnPointerClick(const PointerEvent&) override { Click(); }
    void OnStart() override;  // reports bindings that can never work, once

private:
    int clicks_ = 0;
};

}  // namespace kora
