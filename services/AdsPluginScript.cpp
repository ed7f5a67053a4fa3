/*
 * Drives the local ad network through one id per slot: a request lets go of the slot's old ad,
 * creates a new one with a listener from ListenerFor, and loads it with the consent as it stands
 * at that moment. Showing works only on what an earlier request put in the slot. Events arrive on
 * the network's thread; those that touch game state are queued and reach the handlers on the main
 * thread. For a video started by ShowRewardedVideo, pending_ carries the caller's callbacks from
 * the show to the reward and close events, and FinishShow empties it.
 */
#include "services/AdsPluginScript.h"

#include <cstdio>
#include <utility>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/LocalAdOverlay.h"
#include "platform/services/MainThreadExecutor.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/UiActions.h"
#include "services/MedaitionSetting.h"

namespace kora {

KORA_REGISTER_COMPONENT(AdsPluginScript);
KORA_UI_ACTION(AdsPluginScript, InitializeMobileAds);
KORA_UI_ACTION(AdsPluginScript, RequestBannerTop);
KORA_UI_ACTION(AdsPluginScript, RequestBannerTopLeft);
KORA_UI_ACTION(AdsPluginScript, RequestBannerTopRight);
KORA_UI_ACTION(AdsPluginScript, RequestBannerBottomLeft);
KORA_UI_ACTION(AdsPluginScript, RequestBannerBottomRight);
KORA_UI_ACTION(AdsPluginScript, RequestBannerBottom);
KORA_UI_ACTION(AdsPluginScript, ShowBanner);
KORA_UI_ACTION(AdsPluginScript, HideBanner);
KORA_UI_ACTION(AdsPluginScript, ShowRectangleAd);
KORA_UI_ACTION(AdsPluginScript, HideRectangleAd);
KORA_UI_ACTION(AdsPluginScript, RequestInterstitial);
KORA_UI_ACTION(AdsPluginScript, ShowInterstitial);
KORA_UI_ACTION(AdsPluginScript, DestroyInterstitial);
KORA_UI_ACTION(AdsPluginScript, CreateAndLoadRewardedAd);
KORA_UI_ACTION(AdsPluginScript, ShowRewardedAd);
KORA_UI_ACTION(AdsPluginScript, RequestChartboost);
KORA_UI_ACTION(AdsPluginScript, ShowChartBoost);

namespace {
LocalAdNetwork& Network() { return LocalAdNetwork::Get(); }

// Ten is written 10 and two and a half 2.5.
std::string ShortNumber(double amount) {
    char text[32];
    // %g keeps six significant digits, so 1234567 would read 1.23457e+06; even the longest result
    // fits the buffer easily.
    std::snprintf(text, sizeof text, "%g", amount);
    return text;
}
}  // namespace

void AdsPluginScript::Fields(FieldVisitor& f, AdsPluginScript& a) {
    f("privacyPolicyLink", a.privacyPolicyLink);
    f("termAndServicesLink", a.termAndServicesLink);
    f("onRewardedAdComplete", a.onRewardedAdComplete);
}

AdsPluginScript* AdsPluginScript::Instance() {
    // A set handle is answered without a search. A failed search stores nothing, so the next call
    // looks again.
    if (instance) return instance.Get();
    World* world = World::CurrentOrNull();
    AdsPluginScript* found = world ? world->FindComponent<AdsPluginScript>() : nullptr;
    if (!found) {
        Log("Cannot Find Gameobject with script Attached");
        return nullptr;
    }
    instance = found;
    return found;
}

void AdsPluginScript::OnCreated() {
    if (!instance) {
        instance = this;  // the first facade is the one; copies in later scenes go (below)
        GetWorld().SurviveSceneLoads(&Owner());
    } else if (&instance->Owner() != &Owner()) {
        // The copy must return before the registrations below, or it would take over the
        // rewarded-video service and answer the named messages while waiting to be destroyed.
        GetWorld().Destroy(&Owner());
        return;
    }
    RewardedVideoService::SetCurrent(this);
    MainThreadExecutor::Install(GetWorld());
    LocalAdOverlay::Install(GetWorld());
    ListenMessage("InitializeMobileAds", std::function<void()>([this] { InitializeMobileAds(); }));
    // The splash asks every root object for the first video and interstitial behind its bar.
    ListenMessage("CreateAndLoadRewardedAd", std::function<void()>([this] { CreateAndLoadRewardedAd(); }));
    ListenMessage("RequestInterstitial", std::function<void()>([this] { RequestInterstitial(); }));
}

void AdsPluginScript::OnDestroyed() {
    // A copy that was turned away in OnCreated is destroyed too, and must not clear the service
    // that the first facade still provides.
    if (RewardedVideoService::Current() == this) RewardedVideoService::SetCurrent(nullptr);
}

// A key that was never stored reads as 0, so ads stay on until exactly 1 is written.
bool AdsPluginScript::AdsRemoved() { return StoredSettings::Current().GetInt(removeAdsPrefs, 0) == 1; }

// ---------------- requests ----------------

void AdsPluginScript::InitializeMobileAds() {
    // A real network is asked here to pause the game under full-screen ads (an iOS-only switch);
    // the local one leaves the game's clock to the game.
    Network().Initialize([](const std::vector<AdapterStatus>& adapters) {
        for (const AdapterStatus& a : adapters) {
            if (a.state == AdapterStatus::State::NotReady)
                Log("Adapter: " + a.name + " not ready.");
            else if (a.state == AdapterStatus::State::Ready)
                Log("Adapter: " + a.name + " is initialized.");
        }
    });
    // Asked for as soon as Initialize returns, not from its callback, which does nothing but log.
    CreateAndLoadRewardedAd();
}

AdRequest AdsPluginScript::CreateAdRequest() const {
    AdRequest request;
    request.tagForChildDirectedTreatment = true;
    const StoredSettings& stored = StoredSettings::Current();
    // A stored choice wins even when it is a refusal: with 0 stored and userConsent true,
    // personalised is false and "npa" becomes "1". Since this is read for each request, a changed
    // choice takes effect with the next ad requested, not with one already loaded.
    const bool personalised = stored.HasKey(userConsentPrefs) ? stored.GetInt(userConsentPrefs) == 1 : userConsent;
    request.extras["npa"] = personalised ? "0" : "1";
    request.testDevices.push_back(MedaitionSetting::Get().testAdDeviceId);
    return request;
}

void AdsPluginScript::RequestBanner(AdPosition position) {
    if (AdsRemoved()) return;
    // The old banner goes first, because its id is overwritten below and nothing here could hide
    // or destroy it afterwards.
    if (bannerView) Network().Destroy(bannerView);
    bannerView = Network().Create(AdFormat::Banner, MedaitionSetting::Get().admobBannerAdId, position,
                                  ListenerFor(Slot::Banner));
    Log("**************Baner Loaded*************");
    Network().Load(bannerView, CreateAdRequest());
}

void AdsPluginScript::RequestBannerTop() { RequestBanner(AdPosition::Top); }
void AdsPluginScript::RequestBannerTopLeft() { RequestBanner(AdPosition::TopLeft); }
void AdsPluginScript::RequestBannerTopRight() { RequestBanner(AdPosition::TopRight); }
void AdsPluginScript::RequestBannerBottomLeft() { RequestBanner(AdPosition::BottomLeft); }
void AdsPluginScript::RequestBannerBottomRight() { RequestBanner(AdPosition::BottomRight); }
void AdsPluginScript::RequestBannerBottom() { RequestBanner(AdPosition::Bottom); }

void AdsPluginScript::ShowBanner() {
    if (!AdsRemoved() && bannerView) Network().Show(bannerView);
}

void AdsPluginScript::HideBanner() {
    // Not tied to AdsRemoved, so a banner that was already up when ads were switched off can still
    // be hidden. The id is kept, and ShowBanner can bring the same banner back.
    if (bannerView) Network().Hide(bannerView);
}

void AdsPluginScript::RequestRectangle(AdPosition pos) {
    if (AdsRemoved()) return;
    if (rectangleAdBannerView) Network().Destroy(rectangleAdBannerView);
    // The rectangle uses the banner's ad id; only the format and the slot tell the two apart.
    rectangleAdBannerView = Network().Create(AdFormat::Rectangle, MedaitionSetting::Get().admobBannerAdId, pos,
                                             ListenerFor(Slot::Rectangle));
    Network().Load(rectangleAdBannerView, CreateAdRequest());
}

void AdsPluginScript::ShowRectangleAd() {
    if (!AdsRemoved() && rectangleAdBannerView) Network().Show(rectangleAdBannerView);
}

void AdsPluginScript::HideRectangleAd() {
    if (!rectangleAdBannerView) return;
    Network().Destroy(rectangleAdBannerView);
    // With the id cleared, ShowRectangleAd does nothing until RequestRectangle fills the slot
    // again.
    rectangleAdBannerView = 0;
}

void AdsPluginScript::RequestInterstitial() {
    // The close handler comes through here as well, so once "RemoveAds" is stored the chain of
    // replacement interstitials ends.
    if (AdsRemoved()) return;
    if (interstitial) Network().Destroy(interstitial);
    interstitial = Network().Create(AdFormat::Interstitial, MedaitionSetting::Get().admobIntertetitalAdId,
                                    AdPosition::Center, ListenerFor(Slot::Interstitial));
    Network().Load(interstitial, CreateAdRequest());
}

// The id is tested first, so the network is never asked about an empty slot.
bool AdsPluginScript::isinterstitailaAvailable() const { return interstitial && Network().IsLoaded(interstitial); }

void AdsPluginScript::ShowInterstitial() {
    if (AdsRemoved()) return;
    if (isinterstitailaAvailable())
        Network().Show(interstitial);
    else
        Log("Interstitial is not ready yet");
}

void AdsPluginScript::DestroyInterstitial() {
    if (!interstitial) return;
    Network().Destroy(interstitial);
    interstitial = 0;
}

void AdsPluginScript::CreateAndLoadRewardedAd() {
    // The old video is let go; the network forgets it unless it is the one on screen, which still
    // has to report its close.
    const auto onScreen = Network().Presented();
    // If the slot holds 7 and 7 is on screen, 7 is not destroyed and the slot simply moves on to
    // the new id. The close of 7 still arrives, because its listener refers to the facade and not
    // to the slot's id.
    if (rewardedAd && !(onScreen && onScreen->id == rewardedAd)) Network().Destroy(rewardedAd);
    rewardedAd = Network().Create(AdFormat::Rewarded, MedaitionSetting::Get().admobRewardedAdId, AdPosition::Center,
                                  ListenerFor(Slot::Rewarded));
    Network().Load(rewardedAd, CreateAdRequest());
}

bool AdsPluginScript::IsRewardedVideoReady() const { return rewardedAd && Network().IsLoaded(rewardedAd); }

// Called directly, this records no caller: the reward then goes to onRewardedAdComplete and
// rewardedAdComplete alone. ShowRewardedVideo sets pending_ before coming here.
void AdsPluginScript::ShowRewardedAd() {
    if (IsRewardedVideoReady()) {
        Network().Show(rewardedAd);
        return;
    }
    // A toast on the phone; the local network's notice line here.
    LocalAdOverlay::ShowNotice("Sorry! no Video is available Right Now Try again Later", 3.5f);
    CreateAndLoadRewardedAd();
    Log("Rewarded ad is not ready yet");
}

void AdsPluginScript::ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onClosed) {
    // Two refusals share this branch. While another caller's video is pending the call is turned
    // down quietly; when nothing is loaded, ShowRewardedAd gives the notice and requests a video.
    // In both cases onReward is dropped and onClosed is queued rather than called, so it cannot
    // run inside the caller's own call.
    if (pending_ || !IsRewardedVideoReady()) {
        if (!pending_) ShowRewardedAd();  // the player is told, and a new video is asked for
        if (onClosed) MainThreadExecutor::ExecuteInUpdate(std::move(onClosed));
        return;
    }
    // Stored before the show, so that the events of this video find their caller. Without it
    // FinishShow would return early and onClosed would never run.
    pending_ = PendingShow{std::move(onReward), std::move(onClosed)};
    ShowRewardedAd();
}

void AdsPluginScript::FinishShow() {
    // Empty when the video was started by ShowRewardedAd directly, or when this show has been
    // finished already; this keeps onClosed to a single run.
    if (!pending_) return;
    // Moved to a local so that it outlives the reset and is not overwritten if it starts another
    // show while it runs.
    std::function<void()> onClosed = std::move(pending_->onClosed);
    pending_.reset();  // first: onClosed may show the next video
    if (onClosed) onClosed();
}

// ---------------- events ----------------

LocalAdNetwork::Listener AdsPluginScript::ListenerFor(Slot slot) {
    // A handle and not a plain this: a queued event can outlive the facade, and is then dropped
    // when the handle comes up empty.
    Handle<AdsPluginScript> self(this);
    // Runs on the network's thread: it only logs, or hands the event to the main thread, where the
    // handle is read.
    auto onMain = [self](void (AdsPluginScript::*handler)(const AdEvent&), AdEvent e) {
        // The task owns its copy of the event, since it runs after the listener that received the
        // reference has returned.
        MainThreadExecutor::ExecuteInUpdate([self, handler, e = std::move(e)] {
            if (AdsPluginScript* a = self.Get()) (a->*handler)(e);
        });
    };
    switch (slot) {
    case Slot::Banner:
        return [onMain](const AdEvent& e) { onMain(&AdsPluginScript::OnBannerEvent, e); };
    case Slot::Rectangle:
        // Rectangle events change no game state, so they are logged where they arrive and the
        // listener captures nothing.
        return [](const AdEvent& e) {
            switch (e.kind) {
            case AdEventKind::Loaded: Log("HandleAdLoaded event received"); break;
            case AdEventKind::FailedToLoad: Log("HandleFailedToReceiveAd event received with message: " + e.message); break;
            case AdEventKind::Opening: Log("HandleAdOpened event received"); break;
            case AdEventKind::Closed: Log("HandleAdClosed event received"); break;
            case AdEventKind::LeftApplication: Log("HandleAdLeftApplication event received"); break;
            default: break;
            }
        };
    case Slot::Interstitial:
        return [onMain](const AdEvent& e) {
            // This event needs only a log line and skips the queue. Opening and Closed must go
            // through it, because their handler reads and writes the world's time scale and the
            // slot.
            if (e.kind == AdEventKind::LeftApplication)
                Log("HandleInterstitialLeftApplication event received");
            else
                onMain(&AdsPluginScript::OnInterstitialEvent, e);
        };
    case Slot::Rewarded:
        return [onMain](const AdEvent& e) {
            if (e.kind == AdEventKind::Opening)
                Log("HandleRewardedAdOpening event received");
            else
                onMain(&AdsPluginScript::OnRewardedEvent, e);
        };
    }
    // Each of the four slots returns above; only a value outside the enum gets here.
    return nullptr;
}

void AdsPluginScript::OnBannerEvent(const AdEvent& e) {
    switch (e.kind) {
    case AdEventKind::Loaded: Log("HandleAdLoaded event received"); break;
    case AdEventKind::FailedToLoad: Log("HandleFailedToReceiveAd event received with message: " + e.message); break;
    case AdEventKind::Opening: Log("HandleAdOpened event received"); break;
    case AdEventKind::Closed: Log("HandleAdClosed event received"); break;
    case AdEventKind::LeftApplication: Log("HandleAdLeftApplication event received"); break;
    default: break;
    }
}

void AdsPluginScript::OnInterstitialEvent(const AdEvent& e) {
    switch (e.kind) {
    case AdEventKind::Loaded: Log("HandleInterstitialLoaded event received"); break;
    case AdEventKind::FailedToLoad:
        Log("HandleInterstitialFailedToLoad event received with message: " + e.message);
        break;
    case AdEventKind::Opening:
        Log("HandleInterstitialOpened event received");
        // Pairs with Closed below. If the game ran at 0.5 when this was handled, it returns to 0.5
        // on close, whatever the scale was set to in between.
        currentTimeScale = GetWorld().time.timeScale;
        break;
    case AdEventKind::Closed:
        GetWorld().time.timeScale = currentTimeScale;
        // The interstitial just closed is still in the slot; this destroys it and loads the next
        // one.
        RequestInterstitial();
        Log("HandleInterstitialClosed event received");
        break;
    default: break;
    }
}

void AdsPluginScript::OnRewardedEvent(const AdEvent& e) {
    switch (e.kind) {
    case AdEventKind::Loaded: Log("HandleRewardedAdLoaded event received"); break;
    // No retry is made here. The slot stays unloaded until the next request, which a later
    // ShowRewardedAd makes when it finds nothing ready.
    case AdEventKind::FailedToLoad:
        Log("HandleRewardedAdFailedToLoad event received with message: " + e.message);
        break;
    case AdEventKind::FailedToShow:
        // The caller gets onClosed without onReward, so a video that could not be shown ends the
        // wait but pays nothing.
        FinishShow();
        CreateAndLoadRewardedAd();
        Log("HandleRewardedAdFailedToShow event received with message: " + e.message);
        break;
    case AdEventKind::UserEarnedReward: {
        Log("HandleRewardedAdRewarded event received for " + ShortNumber(e.rewardAmount) + " " + e.rewardType);
        // Payment runs in a fixed order: the scene-set calls, then the run-time listeners, then
        // the caller's onReward. A call that fails is logged and does not hold up the ones after
        // it.
        for (const UiCall& call : onRewardedAdComplete) {
            std::string error;
            if (!call.Invoke(std::nullopt, &error)) Log("AdsPluginScript: onRewardedAdComplete: " + error);
        }
        rewardedAdComplete.Raise();
        // The callback is taken out of pending_ before it runs, so a second reward event for the
        // same show finds it empty. pending_ itself stays set, because onClosed is still owed when
        // the video closes.
        if (pending_ && pending_->onReward) std::exchange(pending_->onReward, nullptr)();  // once
        break;
    }
    case AdEventKind::Closed:
        FinishShow();  // paid already if it was watched; closed early it pays nothing
        CreateAndLoadRewardedAd();
        Log("HandleRewardedAdClosed event received");
        break;
    default: break;
    }
}

}  // namespace kora
