#pragma once
// The game's ad network, kept on this machine: it behaves like a real one as seen from the game, so
// the game meets delays, failures and events on another thread, but it fetches nothing. A request
// loads after a delay (settings), fails at a rate (settings), and every event (loaded, failed,
// opening, closed, reward earned, failed to show) is delivered from the network's own thread.
// Banners show themselves once loaded; full-screen ads (interstitials, rewarded videos) are shown
// by the game and closed by the player through the overlay (LocalAdOverlay); a rewarded video pays
// its reward once, as it is closed, and only when its count-down ran to the end while on screen.
//
// Thread-safe. Listeners run on the network's thread and must only log or hand work to the main
// thread (MainThreadExecutor); they may call back into the network.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/AdTypes.h"

namespace kora {

class LocalAdNetwork {
public:
    struct Settings {
        double loadDelaySeconds = 1.0;     // from a load request to its loaded/failed event
        double failureRate = 0;            // 0..1: share of loads that fail
        double interstitialSeconds = 5;    // count-down before an interstitial may be closed
        double rewardedSeconds = 15;       // a rewarded video pays once watched this long
        std::string rewardType = "coins";  // what the reward event names, and its amount
        double rewardAmount = 10;
        std::vector<AdapterStatus> adapters = {{"LocalAdNetwork", AdapterStatus::State::Ready}};
        unsigned seed = 0;                 // 0: a fresh random seed
    };
    using AdId = int;
    using Listener = std::function<void(const AdEvent&)>;
    using InitListener = std::function<void(const std::vector<AdapterStatus>&)>;

    // The process-wide network; its thread starts on first use and stops at exit.
    static LocalAdNetwork& Get();

    void Configure(const Settings& settings);
    Settings GetSettings() const;

    // Starts the network; `done` gets the adapters' states (in name order) from the network's thread.
    void Initialize(InitListener done);

    // A new, empty ad of a format at a screen position (position matters for banners only).
    AdId Create(AdFormat format, std::string unitId, AdPosition position, Listener listener);
    // Starts loading; a load already running for this ad is abandoned (it reports nothing).
    void Load(AdId id, const AdRequest& request);
    bool IsLoaded(AdId id) const;
    // Banners: shown again after Hide. Full-screen ads: on screen when loaded (Opening), else a
    // rewarded video reports FailedToShow and an interstitial nothing. One full-screen ad at a time.
    void Show(AdId id);
    void Hide(AdId id);  // banners
    // The ad goes at once: nothing more is reported for it, and it leaves the screen.
    void Destroy(AdId id);
    // The request the ad was last loaded with (tests and the test screen).
    std::optional<AdRequest> RequestOf(AdId id) const;

    // --- the overlay's view, read on the main thread every frame ---
    struct BannerView {
        AdId id;
        AdFormat format;
        AdPosition position;
        std::string unitId;
    };
    std::vector<BannerView> VisibleBanners() const;
    struct FullScreenView {
        AdId id;
        AdFormat format;
        double secondsLeft;   // of the count-down
        double totalSeconds;
        bool rewardEarned;    // rewarded videos: watched to the end
    };
    std::optional<FullScreenView> Presented() const;
    // The player's close button: the full-screen ad leaves and reports Closed. Closing a rewarded
    // video before its end pays nothing.
    void ClosePresented();
    // The player's tap on a shown banner or rectangle: it reports opening, leaving the application
    // and closed, as a real one does when its page opens and the player comes back.
    void ClickBanner(AdId id);

    // Drops every ad and waits until no event is being delivered (tests).
    void Reset();

    ~LocalAdNetwork();

private:
    LocalAdNetwork();
    using Clock = std::chrono::steady_clock;
    enum class State { Empty, Loading, Loaded, Showing, Used };
    struct Ad {
        AdFormat format;
        std::string unitId;
        AdPosition position;
        std::shared_ptr<Listener> listener;
        State state = State::Empty;
        int loadGeneration = 0;
        bool hidden = false;
        std::optional<AdRequest> request;
    };
    struct Job {
        Clock::time_point due;
        long long order;
        std::function<void()> run;
        bool operator>(const Job& o) const { return due != o.due ? due > o.due : order > o.order; }
    };

    void Schedule(double delaySeconds, std::function<void()> run);  // caller holds mutex_
    void Report(AdId id, AdEvent event, double delaySeconds = 0);   // caller holds mutex_
    void FinishLoad(AdId id, int generation);
    void FinishWatching(AdId id, Clock::time_point shownAt);
    void Run();                            // desktop: the thread's loop; browser: delivers what is due
    void ArmTimer(double delaySeconds);    // browser: a timer that runs Run; desktop: nothing

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::priority_queue<Job, std::vector<Job>, std::greater<Job>> jobs_;
    long long nextOrder_ = 0;
    bool delivering_ = false;
    std::condition_variable idle_;
    bool stop_ = false;
    Settings settings_;
    std::mt19937 random_;
    std::map<AdId, Ad> ads_;
    AdId nextId_ = 1;
    AdId presented_ = 0;
    Clock::time_point shownAt_;
    bool rewardEarned_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace kora
