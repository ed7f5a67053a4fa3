/*
 * Plays an ad network in-process: a call changes an ad's state at once, while its events arrive
 * later as jobs in a queue ordered by due time. Schedule adds a job, and Run takes out the due
 * ones and runs them without the lock, on a thread of its own on desktop or from browser timers.
 * Ads, settings, queue and the single full-screen slot share one mutex; jobs that touch an ad lock
 * it themselves and look the ad up again by id, since it may have been reloaded or destroyed
 * meanwhile. After ClosePresented an ad needs a new Load before it can be shown again.
 */
#include "platform/services/LocalAdNetwork.h"

#include <algorithm>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/eventloop.h>
#endif

namespace kora {

LocalAdNetwork& LocalAdNetwork::Get() {
    static LocalAdNetwork network;
    return network;
}

#ifdef __EMSCRIPTEN__
// The page has no threads: events come from the browser's timers instead, one armed for each job,
// on the main thread between frames. Listeners still hand their work to MainThreadExecutor, so the
// game meets them at the same point of a frame as on desktop.
LocalAdNetwork::LocalAdNetwork() : random_(std::random_device{}()) {}

LocalAdNetwork::~LocalAdNetwork() = default;

// Runs the jobs already due, earliest first, then returns to the page; a job due later is left to
// the timer armed for it.
void LocalAdNetwork::Run() {
    std::unique_lock lock(mutex_);
    if (delivering_) return;  // a listener's own call came back here: the running pass sees its jobs
    while (!stop_ && !jobs_.empty() && jobs_.top().due <= Clock::now()) {
        Job job = jobs_.top();
        jobs_.pop();
        delivering_ = true;
        lock.unlock();
        job.run();
        lock.lock();
        delivering_ = false;
    }
}

// The extra millisecond makes the timer fire after the job is due, not just before: a delay of 1 s
// gives 1001 ms. Run leaves a job that is not due yet, and nothing would arm a second timer for
// it.
void LocalAdNetwork::ArmTimer(double delaySeconds) {
    emscripten_set_timeout([](void* network) { static_cast<LocalAdNetwork*>(network)->Run(); },
                           std::max(0.0, delaySeconds) * 1000.0 + 1.0, this);
}
#else
LocalAdNetwork::LocalAdNetwork() : random_(std::random_device{}()), thread_([this] { Run(); }) {}

LocalAdNetwork::~LocalAdNetwork() {
    {
        // Set under the lock, so the thread cannot miss it between testing stop_ and starting to
        // wait. The lock is released before the join because the thread needs it to wake up and
        // return; jobs still queued are dropped.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void LocalAdNetwork::ArmTimer(double) {}
#endif

void LocalAdNetwork::Configure(const Settings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
    settings_.failureRate = std::clamp(settings_.failureRate, 0.0, 1.0);
    settings_.loadDelaySeconds = std::max(0.0, settings_.loadDelaySeconds);
    // Seed 0 lets the generator run on; any other seed restarts it at each Configure, which makes
    // a run of failures repeatable.
    if (settings_.seed) random_.seed(settings_.seed);
}

LocalAdNetwork::Settings LocalAdNetwork::GetSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void LocalAdNetwork::Initialize(InitListener done) {
    std::lock_guard lock(mutex_);
    // A copy taken at the call, so a later Configure does not change what this listener gets.
    std::vector<AdapterStatus> adapters = settings_.adapters;
    std::stable_sort(adapters.begin(), adapters.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    Schedule(settings_.loadDelaySeconds, [done = std::move(done), adapters] {
        if (done) done(adapters);
    });
}

LocalAdNetwork::AdId LocalAdNetwork::Create(AdFormat format, std::string unitId, AdPosition position, Listener listener) {
    std::lock_guard lock(mutex_);
    AdId id = nextId_++;
    // The listener sits behind a shared_ptr so that a delivery can keep it alive after releasing
    // the lock, even if the ad is erased meanwhile. Ids start at 1, which leaves 0 free to mean
    // that nothing is on screen.
    ads_[id] = Ad{format, std::move(unitId), position, std::make_shared<Listener>(std::move(listener)), State::Empty, 0, false, {}};
    return id;
}

void LocalAdNetwork::Load(AdId id, const AdRequest& request) {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    Ad& ad = it->second;
    if (presented_ == id) return;  // an ad on screen is not reloaded under the player
    ad.state = State::Loading;
    ad.request = request;
    // Numbers each load so that a superseded one can be told apart: after two quick loads of a new
    // ad, the first job carries 1, finds 2 and reports nothing.
    int generation = ++ad.loadGeneration;
    Schedule(settings_.loadDelaySeconds, [this, id, generation] { FinishLoad(id, generation); });
}

void LocalAdNetwork::FinishLoad(AdId id, int generation) {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(id);
    if (it == ads_.end() || it->second.loadGeneration != generation || it->second.state != State::Loading) return;
    // At rate 0.25 a draw of 0.1 fails and one of 0.6 loads; rate 0 never fails. Rate 1 is forced
    // below, so that it does not depend on a draw rounded up to 1.
    bool fails = std::uniform_real_distribution<double>(0, 1)(random_) < settings_.failureRate;
    if (settings_.failureRate >= 1) fails = true;
    if (fails) {
        it->second.state = State::Empty;
        Report(id, {AdEventKind::FailedToLoad, "No fill (local ad network)", "", 0});
    } else {
        it->second.state = State::Loaded;
        Report(id, {AdEventKind::Loaded, "", "", 0});
    }
}

bool LocalAdNetwork::IsLoaded(AdId id) const {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(id);
    return it != ads_.end() && it->second.state == State::Loaded;
}

void LocalAdNetwork::Show(AdId id) {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    Ad& ad = it->second;
    // Banners only lose the hidden flag, whatever their load state, and report nothing;
    // VisibleBanners decides whether they appear.
    if (ad.format == AdFormat::Banner || ad.format == AdFormat::Rectangle) {
        ad.hidden = false;
        return;
    }
    if (ad.state != State::Loaded || presented_ != 0) {
        if (ad.format == AdFormat::Rewarded)
            Report(id, {AdEventKind::FailedToShow, presented_ ? "Another ad is on screen" : "Ad is not ready", "", 0});
        return;
    }
    ad.state = State::Showing;
    presented_ = id;
    // Also identifies this showing to FinishWatching, as the ad's id alone would not tell two
    // showings apart.
    shownAt_ = Clock::now();
    rewardEarned_ = false;
    Report(id, {AdEventKind::Opening, "", "", 0});
    if (ad.format == AdFormat::Rewarded)
        Schedule(settings_.rewardedSeconds, [this, id, shownAt = shownAt_] { FinishWatching(id, shownAt); });
}

void LocalAdNetwork::FinishWatching(AdId id, Clock::time_point shownAt) {
    std::lock_guard lock(mutex_);
    // With a 15 s video shown at 0, closed at 5, loaded again and shown at 8, the job due at 15
    // finds another start time and does nothing; the one due at 23 earns the reward.
    if (presented_ != id || shownAt_ != shownAt || rewardEarned_) return;  // closed early, or another show
    rewardEarned_ = true;  // paid when the player closes the video, so the game resumes after it
}

void LocalAdNetwork::Hide(AdId id) {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(id);
    if (it != ads_.end()) it->second.hidden = true;
}

void LocalAdNetwork::Destroy(AdId id) {
    std::lock_guard lock(mutex_);
    ads_.erase(id);
    // Frees the slot; otherwise the erased ad's id would block later full-screen ads.
    if (presented_ == id) presented_ = 0;
}

std::optional<AdRequest> LocalAdNetwork::RequestOf(AdId id) const {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(id);
    return it == ads_.end() ? std::nullopt : it->second.request;
}

std::vector<LocalAdNetwork::BannerView> LocalAdNetwork::VisibleBanners() const {
    std::lock_guard lock(mutex_);
    std::vector<BannerView> out;
    // Copies in id order, so the overlay can draw and call back without holding the lock.
    for (const auto& [id, ad] : ads_)
        if ((ad.format == AdFormat::Banner || ad.format == AdFormat::Rectangle) && ad.state == State::Loaded && !ad.hidden)
            out.push_back({id, ad.format, ad.position, ad.unitId});
    return out;
}

std::optional<LocalAdNetwork::FullScreenView> LocalAdNetwork::Presented() const {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(presented_);
    if (presented_ == 0 || it == ads_.end()) return std::nullopt;
    double total = it->second.format == AdFormat::Rewarded ? settings_.rewardedSeconds : settings_.interstitialSeconds;
    double watched = std::chrono::duration<double>(Clock::now() - shownAt_).count();
    double left = std::max(0.0, total - watched);
    // The clock can reach the total a moment before FinishWatching has run. The floor of 0.05
    // keeps the overlay's count, which rounds up, at 1 until the reward is really earned.
    if (it->second.format == AdFormat::Rewarded && !rewardEarned_) left = std::max(left, 0.05);  // pays first
    return FullScreenView{presented_, it->second.format, left, total, rewardEarned_};
}

void LocalAdNetwork::ClosePresented() {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(presented_);
    if (presented_ == 0 || it == ads_.end()) return;
    it->second.state = State::Used;
    // The reward is queued before Closed, and equal due times run in queue order, so the game
    // hears of the reward first. The slot is cleared last because both reports take their id from
    // it.
    if (it->second.format == AdFormat::Rewarded && rewardEarned_)
        Report(presented_, {AdEventKind::UserEarnedReward, "", settings_.rewardType, settings_.rewardAmount});
    Report(presented_, {AdEventKind::Closed, "", "", 0});
    presented_ = 0;
}

void LocalAdNetwork::ClickBanner(AdId id) {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(id);
    if (it == ads_.end() || it->second.hidden || it->second.state != State::Loaded) return;
    if (it->second.format != AdFormat::Banner && it->second.format != AdFormat::Rectangle) return;
    for (AdEventKind kind : {AdEventKind::Opening, AdEventKind::LeftApplication, AdEventKind::Closed})
        Report(id, {kind, "", "", 0});
}

void LocalAdNetwork::Reset() {
    std::unique_lock lock(mutex_);
    // The id counter is not reset, so an id from before the reset does not match an ad created
    // after it.
    ads_.clear();
    presented_ = 0;
    jobs_ = {};
    settings_ = Settings{};
#ifndef __EMSCRIPTEN__  // one thread in the page: nothing can be delivering beside this call
    // The wait lets go of the lock so that a running job can finish. A listener must not call
    // Reset here: its own delivery would have to end first.
    idle_.wait(lock, [this] { return !delivering_; });
#endif
}

void LocalAdNetwork::Schedule(double delaySeconds, std::function<void()> run) {
    auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds));
    // The order number separates jobs with the same due time, first scheduled first. The wake-up
    // makes the thread look again, as the new job may be due before the one it is waiting for.
    jobs_.push(Job{due, nextOrder_++, std::move(run)});
    wake_.notify_all();
    ArmTimer(delaySeconds);
}

void LocalAdNetwork::Report(AdId id, AdEvent event, double delaySeconds) {
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    // The listener is taken when the event is delivered: a destroyed ad reports nothing more.
    Schedule(delaySeconds, [this, id, event = std::move(event)] {
        std::shared_ptr<Listener> listener;
        {
            // Held only for the look-up: the listener may call back into the network, and one
            // thread cannot lock a std::mutex twice.
            std::lock_guard lock(mutex_);
            auto found = ads_.find(id);
            if (found == ads_.end()) return;
            listener = found->second.listener;
        }
        if (listener && *listener) (*listener)(event);
    });
}

#ifndef __EMSCRIPTEN__
// Each pass starts over from the stop flag and the head of the queue, because a wake-up may mean a
// shutdown, an earlier job or nothing at all.
void LocalAdNetwork::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) return;
        if (jobs_.empty()) {
            wake_.wait(lock);
            continue;
        }
        // A copy: the queue may change (and move its storage) while the lock is let go in the wait.
        const Clock::time_point due = jobs_.top().due;
        if (due > Clock::now()) {
            wake_.wait_until(lock, due);
            continue;
        }
        Job job = jobs_.top();
        jobs_.pop();
        // Tells Reset that a job is running while the lock is free.
        delivering_ = true;
        lock.unlock();
        job.run();  // without the lock: listeners call back into the network
        lock.lock();
        delivering_ = false;
        idle_.notify_all();
    }
}

#endif

}  // namespace kora
