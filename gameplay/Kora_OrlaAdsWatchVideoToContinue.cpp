/*
 * At start, reads one switch in the game properties; with the offer off it disables itself and
 * hides its own object, otherwise it leaves the panel and its scene-set values as they are.
 */
#include "gameplay/Kora_OrlaAdsWatchVideoToContinue.h"

#include "gameplay/GameProperties.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_OrlaAdsWatchVideoToContinue);

void Kora_OrlaAdsWatchVideoToContinue::Fields(FieldVisitor& f, Kora_OrlaAdsWatchVideoToContinue& c) {
    f("content", c.content);
    f("counter", c.counter);
    f("counterText", c.counterText);
}

void Kora_OrlaAdsWatchVideoToContinue::OnStart() {
    if (GameProperties().useOrlaAdsForContinueTheGame) return;
    SetEnabled(false);
    Owner().SetActive(false);
}

}  // namespace kora
