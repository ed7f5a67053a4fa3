#pragma once
// The game's one way to the ad network: it starts the network once the terms are accepted, builds
// every ad request (child-directed, the personalisation extra, the test device), and keeps four
// slots: a banner, a medium rectangle, an interstitial and a rewarded video. Every network event is
// logged; the ones that change the game (time scale, new requests, rewards) are handed to the main
// thread and run during the next frame. A closed interstitial or video is replaced by a fresh
// request at once, and an interstitial gives back the time scale it found when it opened.
//
// The stored "RemoveAds" = 1 switches banners, the rectangle and interstitials off; rewarded videos
// are not affected. The carrier object of the first facade survives scene loads; a later copy is
// destroyed when it is created, once the first has been found through Instance().

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/services/AdTypes.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/RewardedVideoService.h"
#include "platform/ui/UiCall.h"

namespace kora {

// Also the game's rewarded-video service: whatever pays for a watched video (the free coins)
// asks RewardedVideoService::Current(), which is this facade while it is up.
class AdsPluginScript : public Component, public RewardedVideoService {
public:
    using AdId = LocalAdNetwork::AdId;  // 0: the slot is empty

    std::string privacyPolicyLink;    // scene-set; the consent flow opens these
    std::string termAndServicesLink;  // scene-set
    std::vector<UiCall> onRewardedAdComplete;  // scene-set calls, made once per earned reward
    Event<> rewardedAdComplete;                // run-time listeners, raised with the calls above

    AdId bannerView = 0;
    AdId interstitial = 0;
    AdId rewardedAd = 0;
    AdId rectangleAdBannerView = 0;
    float currentTimeScale = 1;  // the time scale found when the interstitial opened

    static inline bool userConsent = false;  // personalised ads allowed, when nothing is stored (below)
    // The consent flow stores the player's choice here: 1 personalised ads ("npa" "0"), 0 not ("npa"
    // "1"). When the key is present it decides; userConsent only stands in for a choice never made.
    static constexpr const char* userConsentPrefs = "AdsUserConsent";
    static constexpr const char* removeAdsPrefs = "RemoveAds";
    static inline Handle<AdsPluginScript> instance;

    static void Fields(FieldVisitor& f, AdsPluginScript& a);

    // The registered facade; finds the first one in the loaded scenes on first use. Logs "Cannot Find
    // Gameobject with script Attached" and returns nullptr when there is none.
    static AdsPluginScript* Instance();

    void OnCreated() override;
    void OnDestroyed() override;

    // Also the answer to the named message "InitializeMobileAds" (the consent flow sends it).
    void InitializeMobileAds();
    AdRequest CreateAdRequest() const;

    void RequestBannerTop();
    void RequestBannerTopLeft();
    void RequestBannerTopRight();
    void RequestBannerBottomLeft();
    void RequestBannerBottomRight();
    void RequestBannerBottom();
    void ShowBanner();
    void HideBanner();

    void RequestRectangle(AdPosition pos);
    void ShowRectangleAd();
    void HideRectangleAd();  // destroys it

    void RequestInterstitial();
    bool isinterstitailaAvailable() const;
    void ShowInterstitial();
    void DestroyInterstitial();

    void CreateAndLoadRewardedAd();
    void ShowRewardedAd();
    // Shows the rewarded video for one caller (the continue offer, free coins). Whatever the network
    // does, for each call:
    //   - onReward runs at most once, on the main thread, only when the video was watched to the
    //     end, after the listeners of onRewardedAdComplete; closing it early never pays;
    //   - onClosed runs exactly once, on the main thread, after onReward when there was one: when
    //     the video closes, and also when none could be shown (not loaded, failed to show, another
    //     caller's video on screen), so a caller waiting for it is never left hanging;
    //   - neither runs inside this call: they come in a later frame.
    // Either may be empty.
    void ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onClosed) override;
    // True when a rewarded video is loaded and ShowRewardedVideo would play it.
    bool IsRewardedVideoReady() const override;

    void RequestChartboost() {}
    void ShowChartBoost() {}

private:
    enum class Slot { Banner, Rectangle, Interstitial, Rewarded };
    LocalAdNetwork::Listener ListenerFor(Slot slot);
    void RequestBanner(AdPosition position);
    static bool AdsRemoved();

    // Main-thread handlers.
    void OnBannerEvent(const AdEvent& e);
    void OnInterstitialEvent(const AdEvent& e);
    void OnRewardedEvent(const AdEvent& e);

    void FinishShow();  // the caller's onClosed, for the video that was on screen

    struct PendingShow {
        std::function<void()> onReward, onClosed;
    };
    std::optional<PendingShow> pending_;  // the caller whose video is on screen
};

}  // namespace kora
