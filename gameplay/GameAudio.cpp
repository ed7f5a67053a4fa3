#include "gameplay/GameAudio.h"

#include <memory>

#include "platform/audio/AudioMix.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Listener.h"
#include "platform/core/World.h"
#include "platform/storage/StoredSettings.h"

namespace kora::GameAudio {
namespace {

// The mix, set by ear and by measuring a recording of the night highway (kora --audio-file, read
// with kora_mix_report). The player's feedback sits on top at full level, each clip 2 to 10 dB over
// everything else while it sounds; the music and the engine make the bed under it, and traffic is
// heard as cars pass close. The master gain then lifts the whole to about -17 LUFS short-term on
// the highway (-23 to -12 from quiet stretches to a pickup) with its peaks, the battery pickups,
// under -1.5 dBFS. The feedback clips' peaks, not the loudness, set how loud the mix can go.
struct BusLevel {
    AudioBus bus;
    float level;
};
constexpr BusLevel kMix[] = {
    {AudioBus::Feedback, 1.0f},  {AudioBus::Interface, 0.5f}, {AudioBus::Music, 0.25f},
    {AudioBus::Engine, 0.25f},   {AudioBus::Traffic, 0.25f},  {AudioBus::Effects, 0.3f},
};
constexpr float kMasterGain = 2.9f;

// Feedback outranks the bed when voices run short.
constexpr int kFeedbackPriority = 32;

class SceneSound final : public WorldSystem {
public:
    void OnSceneLoaded(World&) override { SetVolume(StoredSoundOn() ? 1.0f : 0.0f); }
};

}  // namespace

void SetPaused(bool paused) { Listener::SetPaused(paused); }
bool IsPaused() { return Listener::IsPaused(); }
void SetVolume(float volume) { Listener::SetVolume(volume); }
float Volume() { return Listener::Volume(); }

void PlayOneShot(SceneObject& on, const std::string& clipName, float volume, float minDistance, float maxDistance) {
    if (clipName.empty()) return;
    AudioSource* source = AudioSource::PlayOneShotOn(on, clipName, volume);
    if (!source) return;
    source->bus = AudioBus::Feedback;
    source->priority = kFeedbackPriority;
    if (minDistance > 0) source->minDistance = minDistance;
    if (maxDistance > 0) source->maxDistance = maxDistance;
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
    world.OwnSystem(std::make_unique<SceneSound>());
}

}  // namespace kora::GameAudio
