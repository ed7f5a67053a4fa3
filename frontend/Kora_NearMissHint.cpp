/*
 * Decides each frame whether the hint panel is up. OnFrame first rules out everything but a
 * started highway play, then adds the frame to the play's clock, records a first near miss in the
 * stored settings and passes the counts to ShouldShow, whose answer goes to SetShown. The stored
 * values are read once and kept in members, so later frames work from those.
 */
#include "frontend/Kora_NearMissHint.h"

#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimeState.h"
#include "platform/storage/StoredSettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_NearMissHint);

void Kora_NearMissHint::Fields(FieldVisitor& f, Kora_NearMissHint& c) {
    f("hint", c.hint);
    f("firstPlays", c.firstPlays);
    f("showSeconds", c.showSeconds);
    f("playSeconds", c.playSeconds);
    f("shown", c.shown);
}

bool Kora_NearMissHint::ShouldShow(int highwayPlays, bool everScored, int nearMissesThisPlay,
                                   float secondsIntoPlay) const {
    // With the defaults of 3 plays and 12 seconds, play 3 at 11.9 s still shows the hint, while
    // play 4, or 12 s exactly, does not.
    return highwayPlays >= 1 && highwayPlays <= firstPlays && !everScored && nearMissesThisPlay == 0 &&
           secondsIntoPlay < showSeconds;
}

void Kora_NearMissHint::SetShown(bool on) {
    shown = on;
    // This runs every frame, so the panel is touched only when its state differs.
    if (SceneObject* panel = hint.Get(); panel && panel->ActiveSelf() != on) panel->SetActive(on);
}

void Kora_NearMissHint::OnStart() { SetShown(false); }

void Kora_NearMissHint::OnFrame() {
    using GameType = Kora_GameplayHandler::GameType;
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    const Kora_PlayerHandler* player = game ? game->playerHandler.Get() : nullptr;
    if (!game || !player || !game->gameStarted || game->_gameType != GameType::highwayMode) {
        SetShown(false);
        return;
    }
    StoredSettings& store = StoredSettings::Current();
    if (!readStore_) {
        // Once per scene: the play count was raised when the car spawned, just before this.
        highwayPlays_ = store.GetInt("TotalHighwayPlays", 0);
        everScored_ = store.GetInt(kDoneKey, 0) != 0;
        readStore_ = true;
    }
    // Counted only past the check above, so waiting for the start uses up none of the hint's time.
    playSeconds += Time().deltaTime;
    if (player->nearMisses > 0 && !everScored_) {
        store.SetInt(kDoneKey, 1);
        everScored_ = true;
    }
    SetShown(ShouldShow(highwayPlays_, everScored_, player->nearMisses, playSeconds));
}

}  // namespace kora
