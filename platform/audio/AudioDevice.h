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
    // Gain on the whole mix, after every voice (may exceed 1).
    virtual void SetMasterGain(float) {}
    // Called once per frame after the voices are set, with the frame's real seconds: a device that
    // renders on the game's clock (to a file) mixes that much sound here; a sound card ignores it.
    virtual void Render(double /*seconds*/) {}
    // A labelled moment at the current place of the output ("play Coin", "pause"): a recording
    // keeps it beside the sound so a listener or a test can find what happened where.
    virtual void Mark(const std::string& /*label*/) {}

    static constexpr int kMaxVoices = 32;

    static std::unique_ptr<AudioDevice> Silent(int voices = kMaxVoices);
    // The sound card through OpenAL, or nullptr with `error` set when no output device opens.
    static std::unique_ptr<AudioDevice> OpenAL(std::string& error);
    // OpenAL mixing into a 16-bit stereo WAV file at `path` instead of a sound card, on the game's
    // clock (as fast as the game runs). Marks go to `path` + ".marks", one "SECONDS LABEL" a line.
    // nullptr with `error` set when the file or the mixer cannot be opened.
    static std::unique_ptr<AudioDevice> OpenALToFile(const std::string& path, std::string& error);
};

}  // namespace kora
