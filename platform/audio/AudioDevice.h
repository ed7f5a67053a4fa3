#pragma once
// Where voices actually sound. The system decides what plays; a device only starts, adjusts and
// stops numbered voices. The silent device does nothing, so the game runs the same without sound.

#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace kora {

class AudioClip;

struct VoiceSettings {
    float gain = 1;       // 0..1, everything (volume, distance, master) applied
    float pitch = 1;      // playback rate
    Vector3 direction;    // where it comes from, in listener space (x right, y up, z ahead);
                          // length 0 is centred (2D), 1 fully placed
    bool loop = false;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual bool IsSilent() const = 0;
    virtual int VoiceCount() const = 0;
    virtual void Start(int voice, const AudioClip& clip, double offsetSeconds, const VoiceSettings& settings) = 0;
    virtual void Update(int voice, const VoiceSettings& settings) = 0;
    virtual void Stop(int voice) = 0;

    static constexpr int kMaxVoices = 32;

    static std::unique_ptr<AudioDevice> Silent(int voices = kMaxVoices);
    // The sound card through OpenAL, or nullptr with `error` set when no output device opens.
    static std::unique_ptr<AudioDevice> OpenAL(std::string& error);
};

}  // namespace kora
