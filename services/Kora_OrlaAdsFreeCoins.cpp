#include "services/Kora_OrlaAdsFreeCoins.h"

#include <climits>
#include <memory>

#include "gameplay/GameProperties.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Handle.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Connectivity.h"
#include "platform/services/RewardedVideoService.h"
#include "platform/services/Toasts.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_OrlaAdsFreeCoins);
KORA_UI_ACTION(Kora_OrlaAdsFreeCoins, WatchVideoForCoins);

void Kora_OrlaAdsFreeCoins::Fields(FieldVisitor& f, Kora_OrlaAdsFreeCoins& c) {
    f("coinsKey", c.coinsKey);
    f("coinsPerVideo", c.coinsPerVideo);
}

void Kora_OrlaAdsFreeCoins::OnStart() {
    // The asset first: with free coins off, no probe is made at all.
    if (!GameProperties().useOrlaAdsForFreeCoins) {
        SetEnabled(false);
        Owner().SetActive(false);
        return;
    }
    if (!Connectivity::HasConnection(GetWorld())) Owner().SetActive(false);
}

void Kora_OrlaAdsFreeCoins::WatchVideoForCoins() {
    if (waiting_) return;
    RewardedVideoService* video = RewardedVideoService::Current();
    if (!video) {
        Log("Kora_OrlaAdsFreeCoins: no video service");
        Toasts::Show("No video to watch right now");
        return;
    }
    waiting_ = true;
    // The answer may come after this screen is gone: the coins are the player's either way, so
    // the payment needs nothing of this component; only the waiting mark does, through a handle.
    auto paid = std::make_shared<bool>(false);
    std::string key = coinsKey;
    int amount = coinsPerVideo;
    Handle<Kora_OrlaAdsFreeCoins> self(this);
    video->ShowRewardedVideo(
        [paid, key, amount] {
            if (*paid || amount <= 0) return;  // one video pays once, whatever the network says
            *paid = true;
            StoredSettings& settings = StoredSettings::Current();
            long long total = static_cast<long long>(settings.GetInt(key)) + amount;
            settings.SetInt(key, total > INT_MAX ? INT_MAX : static_cast<int>(total));
            Toasts::Show("+" + std::to_string(amount) + " coins");
        },
        [paid, self] {
            if (!*paid) Toasts::Show("Watch the video to the end to earn coins");
            if (self) self->waiting_ = false;
        });
}

}  // namespace kora
