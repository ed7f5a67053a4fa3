#include "gameplay/Kora_ContinueOffer.h"

#include "gameplay/GameAudio.h"
#include "gameplay/Kora_GameOverPanel.h"
#include "gameplay/GameProperties.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_MenuHandlerGameplay.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/UiActions.h"
#include "services/AdsPluginScript.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_ContinueOffer);
KORA_UI_ACTION(Kora_ContinueOffer, WatchVideoToContinue);
KORA_UI_ACTION(Kora_ContinueOffer, Decline);

void Kora_ContinueOffer::Fields(FieldVisitor& f, Kora_ContinueOffer& c) {
    f("button", c.button);
    f("skipButton", c.skipButton);
}

bool Kora_ContinueOffer::Allowed() {
    const Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    const Kora_Properties& props = GameProperties();
    return game && props.useOrlaAdsForContinueTheGame && game->cooldownTimeForVideoAd >= props.coolDownTimeForSecondAd;
}

void Kora_ContinueOffer::OnEnabled() {
    const bool offered = Allowed();
    if (button) button->SetActive(offered);
    if (skipButton) skipButton->SetActive(true);
    // The video the offer plays has been loading since the canvas came up, so it is normally ready
    // by the time the player has read the panel.
    if (AdsPluginScript* ads = offered ? AdsPluginScript::Instance() : nullptr)
        if (!ads->IsRewardedVideoReady()) ads->CreateAndLoadRewardedAd();
}

void Kora_ContinueOffer::WatchVideoToContinue() {
    if (!Allowed()) return;  // a stale button (shown before the rules changed) pays nothing
    AdsPluginScript* ads = AdsPluginScript::Instance();
    if (!ads) return;  // no ad network in this build of the scene: no video, so no continue
    Handle<Kora_ContinueOffer> self(this);
    ads->ShowRewardedVideo(
        [self] {
            if (self) self->Continue();
        },
        nullptr);
}

void Kora_ContinueOffer::Decline() {
    if (button) button->SetActive(false);
    if (Kora_GameOverPanel* panel = Kora_GameOverPanel::Instance()) panel->LayOutButtons();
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
