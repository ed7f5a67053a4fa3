#include "gameplay/GameAudio.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioMix.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Listener.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/storage/StoredSettings.h"

namespace kora::GameAudio {
namespace {

// The mix, set by ear and by measuring a recording of the night highway (kora --audio-file, read
// with kora_mix_report). The player's feedback sits on top, each clip 3 to 9 dB over everything
// else while it sounds, with the bed (music, engine, traffic, effects) ducked under it; the music
// and the engine make the bed, and traffic is heard as cars pass close. The master gain then lifts
// the whole to about -18 LUFS short-term on the highway (-22 to -15 from quiet stretches to a
// pickup) with its peaks, the feedback clips over a close car, under -1.5 dBFS. Those peaks, not
// the loudness, set how loud the mix can go.
struct BusLevel {
    AudioBus bus;
    float level;
};
constexpr BusLevel kMix[] = {
    {AudioBus::Feedback, 0.7f},  {AudioBus::Interface, 0.5f}, {AudioBus::Music, 0.25f},
    {AudioBus::Engine, 0.25f},   {AudioBus::Traffic, 0.25f},  {AudioBus::Effects, 0.3f},
};
constexpr float kMasterGain = 3.2f;

// Feedback outranks the bed when voices run short.
constexpr int kFeedbackPriority = 32;

// While a feedback sound plays, the bed under it (music, engine, traffic, effects) steps back by
// this much, over kDuckRampSeconds of real time each way, and a feedback clip starts only once it
// has: a car passing within a metre under the battery warning would otherwise take the sum to full
// scale and bury the warning.
constexpr float kDuckLevel = 0.5f;
constexpr float kDuckRampSeconds = 0.03f;
constexpr AudioBus kBed[] = {AudioBus::Music, AudioBus::Engine, AudioBus::Traffic, AudioBus::Effects};

float MixLevel(AudioBus bus) {
    for (const BusLevel& b : kMix)
        if (b.bus == bus) return b.level;
    return 1.0f;
}

// One feedback sound at a time. Two of them stacked (a near miss and a battery pickup a tenth of a
// second apart) add up past full scale and mask each other, so a clip that would start while
// another still sounds waits for it to end, on the game clock. One that has waited longer than
// kFeedbackMaxWaitSeconds is dropped: a reward heard that late no longer says what it rewards.
constexpr double kFeedbackMaxWaitSeconds = 0.6;

void Start(SceneObject& on, const std::string& clipName, float volume, float minDistance, float maxDistance) {
    AudioSource* source = AudioSource::PlayOneShotOn(on, clipName, volume);
    if (!source) return;
    source->bus = AudioBus::Feedback;
    source->priority = kFeedbackPriority;
    if (minDistance > 0) source->minDistance = minDistance;
    if (maxDistance > 0) source->maxDistance = maxDistance;
}

class SceneSound final : public WorldSystem {
public:
    explicit SceneSound(World& world) : world_(world) { current_ = this; }
    ~SceneSound() override {
        if (current_ == this) current_ = nullptr;
    }
    static SceneSound* For(const World& world) { return current_ && &current_->world_ == &world ? current_ : nullptr; }

    void OnSceneLoaded(World&) override {
        SetVolume(StoredSoundOn() ? 1.0f : 0.0f);
        waiting_.clear();
        busyUntil_ = 0;
    }
    // At the start of the frame, so a waiting clip starts with the frame's sounds, not one late.
    void OnInput(World& world) override {
        const double now = world.time.time;
        Duck(world, now < busyUntil_ || !waiting_.empty() ? kDuckLevel : 1.0f);
        while (!waiting_.empty() && now >= busyUntil_ && Ducked()) {
            Waiting next = std::move(waiting_.front());
            waiting_.pop_front();
            if (now - next.queuedAt > kFeedbackMaxWaitSeconds || !next.on) continue;
            StartNow(*next.on, next.clip, next.volume, next.minDistance, next.maxDistance);
        }
    }

    void Play(SceneObject& on, const std::string& clipName, float volume, float minDistance, float maxDistance) {
        const double now = world_.time.time;
        // A clip starts once the bed has stepped back (a frame or two the first time).
        if (now >= busyUntil_ && waiting_.empty() && Ducked()) return StartNow(on, clipName, volume, minDistance, maxDistance);
        waiting_.push_back(Waiting{&on, clipName, volume, minDistance, maxDistance, now});
    }

private:
    struct Waiting {
        Handle<SceneObject> on;
        std::string clip;
        float volume, minDistance, maxDistance;
        double queuedAt;  // game seconds
    };

    void StartNow(SceneObject& on, const std::string& clipName, float volume, float minDistance, float maxDistance) {
        const AudioClip* clip = AudioClips::Get(clipName);
        if (!clip) return;
        busyUntil_ = world_.time.time + clip->LengthSeconds();
        Start(on, clipName, volume, minDistance, maxDistance);
    }

    bool Ducked() const { return duck_ <= kDuckLevel + 1e-4f; }
    void Duck(const World& world, float target) {
        const float step = world.time.unscaledDeltaTime / kDuckRampSeconds * (1.0f - kDuckLevel);
        duck_ = duck_ < target ? std::min(target, duck_ + step) : std::max(target, duck_ - step);
        for (AudioBus bus : kBed) AudioMix::SetLevel(bus, MixLevel(bus) * duck_);
    }

    static inline SceneSound* current_ = nullptr;
    World& world_;
    std::deque<Waiting> waiting_;
    double busyUntil_ = 0;  // game time when the feedback sound now playing ends
    float duck_ = 1;        // the bed's share of its mix level, 1 when nothing is ducked
};

}  // namespace

void SetPaused(bool paused) { Listener::SetPaused(paused); }
bool IsPaused() { return Listener::IsPaused(); }
void SetVolume(float volume) { Listener::SetVolume(volume); }
float Volume() { return Listener::Volume(); }

void PlayOneShot(SceneObject& on, const std::string& clipName, float volume, float minDistance, float maxDistance) {
    if (clipName.empty()) return;
    if (SceneSound* channel = on.GetWorld() ? SceneSound::For(*on.GetWorld()) : nullptr)
        channel->Play(on, clipName, volume, minDistance, maxDistance);
    else
        Start(on, clipName, volume, minDistance, maxDistance);  // a world without the game's mix
}

void ApplyMix() {
    for (const BusLevel& b : kMix) AudioMix::SetLevel(b.bus, b.level);
    AudioMix::SetMasterGain(kMasterGain);
}

bool StoredSoundOn() {
    const StoredSettings& store = StoredSettings::Current();
    return !(store.HasKey("PlayerVolume") && store.GetInt("PlayerVolume", 0) != 0);
}

void InstallSceneSound(World& world) {
    ApplyMix();
    world.OwnSystem(std::make_unique<SceneSound>(world));
}

}  // namespace kora::GameAudio
