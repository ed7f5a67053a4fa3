/*
 * Polls the player's combo each frame and touches the badge only when it differs from what is
 * shown.
 */
#include "frontend/Kora_ComboBadge.h"

#include <string>

#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_ComboBadge);

void Kora_ComboBadge::Fields(FieldVisitor& f, Kora_ComboBadge& c) {
    f("badge", c.badge);
    f("label", c.label);
    f("minimumCombo", c.minimumCombo);
    f("shownCombo", c.shownCombo);
}

void Kora_ComboBadge::Show(int combo) {
    const bool visible = combo >= minimumCombo;
    // Hidden is stored as 0. A combo of 1 with a minimum of 2 therefore calls Show every frame,
    // but changes nothing there.
    shownCombo = visible ? combo : 0;
    if (label && visible) label->text = "x" + std::to_string(combo);
    if (badge && badge->ActiveSelf() != visible) badge->SetActive(visible);
}

void Kora_ComboBadge::OnFrame() {
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    // With no game or player the combo counts as 0, which hides the badge.
    Kora_PlayerHandler* player = game ? game->playerHandler.Get() : nullptr;
    const int combo = player ? player->combo : 0;
    if (combo != shownCombo) Show(combo);
}

}  // namespace kora
