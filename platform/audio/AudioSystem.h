#pragma once
// Puts a world's AudioSources on the device each frame: picks which sounds get the device's voices
// (AudioDevice::kMaxVoices at most; priority first, then loudness), and updates their loudness,
// pitch and direction from the active AudioListener, with the mix's levels (AudioMix). A pause
// fades what sounds out in a tenth of a second rather than cutting it.
//
//   auto audio = kora::AudioSystem::Install(world, headless);   // keep it; destroy before the world
//
// Headless, or when no sound card opens (one log line says which), a silent device is used: the
// game is unchanged, sources still play, end and remove themselves on the same clock.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/VoiceAllocator.h"
#include "platform/core/World.h"

namespace kora {

class AudioSystem final : public WorldSystem {
public:
    static std::unique_ptr<AudioSystem> Install(World& world, bool headless);
    // Mixes to a WAV file on the game's clock instead of the sound card (see AudioDevice::OpenALToFile),
    // headless or not; silent, with a log line, when the file cannot be written.
    static std::unique_ptr<AudioSystem> InstallRecording(World& world, const std::string& wavPath);
    // Runs on the device given (tests hand in a silent one with fewer voices).
    static std::unique_ptr<AudioSystem> Install(World& world, std::unique_ptr<AudioDevice> device);
    // The system installed on a world, or nullptr.
    static AudioSystem* Of(const World& world);

    ~AudioSystem() override;

    bool IsSilent() const { return device_->IsSilent(); }
    int VoiceCount() const { return allocator_.Voices(); }
    int VoicesInUse() const { return allocator_.InUse(); }
    // Whether the source's clip (not its one-shots) holds a voice after the last frame.
    bool HasVoice(const AudioSource& source) const;

    void OnFrameEnd(World& world) override;

    static constexpr double kPauseFadeSeconds = 0.1;    // pause and game over: fade, not cut
    static constexpr double kResumeFadeSeconds = 0.05;  // a voice starting mid-clip fades in

private:
    AudioSystem(World& world, std::unique_ptr<AudioDevice> device);

    struct Wanted {
        const AudioSource* source;
        const AudioSource::Instance* instance;
        float fade;  // the pause's fade-out, 1 when not fading
    };

    World& world_;
    std::unique_ptr<AudioDevice> device_;
    VoiceAllocator allocator_;
    std::vector<VoiceAllocator::Request> requests_;  // reused every frame
    std::vector<Wanted> wanted_;
    std::unordered_map<uint64_t, double> fading_;    // held by the pause: seconds of fade so far
    std::unordered_map<uint64_t, double> fadingIn_;  // started mid-clip: seconds of fade-in so far
    bool wasPaused_ = false;
    float masterGain_ = 1;
};

}  // namespace kora
