#include "gameplay/Kora_ContinueOffer.h"

#include <functional>

#include "gameplay/GameAudio.h"
#include "gameplay/GameProperties.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_MenuHandlerGameplay.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_ContinueOffer);
KORA_UI_ACTION(Kora_ContinueOffer, WatchVideoToContinue);

namespace {
// Stand-in for the advertising service's rewarded video: pays out at once.
void PlayRewardedVideo(const std::function<void()>& onRewarded) {
    Log("Kora_ContinueOffer: rewarded video (stand-in) completed");
    onRewarded();
}
}  // namespace

void Kora_ContinueOffer::Fields(FieldVisitor& f, Kora_ContinueOffer& c) { f("button", c.button); }

bool Kora_ContinueOffer::Allowed() {
    const Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    const Kora_Properties& props = GameProperties();
    return game && props.useOrlaAdsForContinueTheGame && game->cooldownTimeForVideoAd >= props.coolDownTimeForSecondAd;
}

void Kora_ContinueOffer::OnEnabled() {
    if (button) button->SetActive(Allowed());
}

void Kora_ContinueOffer::WatchVideoToContinue() {
    if (!Allowed()) return;  // a stale button (shown before the rules changed) pays nothing
    Handle<Kora_ContinueOffer> self(this);
    PlayRewardedVideo([self] {
        if (self) self->Continue();
    });
}

void Kora_ContinueOffer::Continue() {
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    if (!game) return;
    game->ContinueToGame();
    // ContinueToGame leaves these to its caller.
    GetWorld().time.timeScale = GameProperties().timeScale;
    GameAudio::SetPaused(false);
    if (Kora_MenuHandlerGameplay* menu = Kora_MenuHandlerGameplay::Instance()) {
        if (menu->gameplayCanvas) menu->gameplayCanvas->SetActive(true);
        if (menu->gameoverCanvas) menu->gameoverCanvas->SetActive(false);
        // In free roam the play may have ended at the bottom of a dead zone: continuing there would
        // leave the car in the pit, so it starts again from the spawn point. (On the highway the
        // road-keeping reset already puts a stopped car back on the road.)
        if (game->_gameType == Kora_GameplayHandler::GameType::freeRoamMode) menu->ResetCar();
    }
}

}  // namespace kora
