#include "gameplay/Kora_GameOverPanel.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_GameOverPanel);

void Kora_GameOverPanel::Fields(FieldVisitor& f, Kora_GameOverPanel& c) {
    f("titleText", c.titleText);
    f("scoreText", c.scoreText);
}

Kora_GameOverPanel* Kora_GameOverPanel::Instance() {
    static Handle<Kora_GameOverPanel> cached;
    return FindCachedInstance(cached);
}

void Kora_GameOverPanel::Show(const std::string& text, int score) {
    if (titleText) titleText->text = text;
    if (scoreText) scoreText->text = std::to_string(score);
}

}  // namespace kora
