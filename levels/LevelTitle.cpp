/*
 * Builds a label's text each time the component is enabled, by filling the placeholders in format
 * from the manager's current level.
 */
#include "levels/LevelTitle.h"

#include "levels/GameManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace kora {

KORA_REGISTER_COMPONENT(LevelTitle);

namespace {
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains the
    // placeholder cannot loop forever.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}
}  // namespace

void LevelTitle::Fields(FieldVisitor& f, LevelTitle& c) { f("format", c.format); }

void LevelTitle::OnEnabled() {
    GameManager* m = GameManager::instance.Get();
    Text* label = GetComponent<Text>();
    if (!m || !label) return;
    const int index = m->currentLevelNo;
    std::string title = format;
    ReplaceAll(title, "{n}", std::to_string(index + 1));
    // An index outside the list still shows its number; only the name becomes empty.
    const bool named = index >= 0 && index < static_cast<int>(m->levels.size());
    ReplaceAll(title, "{name}", named ? m->levels[static_cast<size_t>(index)].levelName : "");
    label->text = title;
}

}  // namespace kora
