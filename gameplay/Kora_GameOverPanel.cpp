/*
 * Fills in the outcome texts and closes the gaps that hidden buttons leave. The scene's button
 * positions and panel height are captured once, before the first layout changes them. Later
 * layouts start from those captured values, so repeating one does not shrink the panel further.
 */
#include "gameplay/Kora_GameOverPanel.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_GameOverPanel);

void Kora_GameOverPanel::Fields(FieldVisitor& f, Kora_GameOverPanel& c) {
    f("titleText", c.titleText);
    f("scoreText", c.scoreText);
    f("reasonText", c.reasonText);
    f("buttons", c.buttons);
}

Kora_GameOverPanel* Kora_GameOverPanel::Instance() {
    static Handle<Kora_GameOverPanel> cached;
    return FindCachedInstance(cached);
}

void Kora_GameOverPanel::Show(const std::string& text, int score, const std::string& reason) {
    if (titleText) titleText->text = text;
    if (scoreText) scoreText->text = std::to_string(score);
    if (reasonText) reasonText->text = reason;
    LayOutButtons();
}

void Kora_GameOverPanel::OnEnabled() {
    // The continue offer on this canvas decides its button's visibility when the canvas appears.
    LayOutButtons();
}

void Kora_GameOverPanel::RememberSlots() {
    if (slotsKnown_) return;
    slotsKnown_ = true;
    for (const auto& b : buttons) {
        const RectTransform* rect = b ? b->GetComponent<RectTransform>() : nullptr;
        // A missing button or rect still adds an entry, so slotY_ is as long as the button list
        // and the slot index stays in range.
        slotY_.push_back(rect ? rect->anchoredPosition.y : 0);
    }
    if (const auto* panel = GetComponent<RectTransform>()) fullHeight_ = panel->sizeDelta.y;
}

void Kora_GameOverPanel::LayOutButtons() {
    RememberSlots();
    size_t slot = 0;
    for (const auto& b : buttons) {
        SceneObject* button = b.Get();
        if (!button || !button->ActiveSelf()) continue;
        if (auto* rect = button->GetComponent<RectTransform>()) rect->anchoredPosition.y = slotY_[slot];
        ++slot;
    }
    // The panel loses the height of the slots left empty: the gap between the last two slots each.
    auto* panel = GetComponent<RectTransform>();
    if (!panel || slotY_.size() < 2) return;
    // Slots at -100, -180 and -260 give a pitch of 80; with one of the three buttons hidden, a
    // panel 400 high becomes 320.
    const float pitch = slotY_[slotY_.size() - 2] - slotY_.back();
    const size_t empty = slotY_.size() - slot;
    panel->sizeDelta.y = fullHeight_ - pitch * static_cast<float>(empty);
}

}  // namespace kora
