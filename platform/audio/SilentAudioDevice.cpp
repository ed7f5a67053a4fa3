// The device used headless and when no sound card opens: every voice is accepted and none sounds.

#include "platform/audio/AudioDevice.h"

namespace kora {
namespace {

class SilentAudioDevice final : public AudioDevice {
public:
    explicit SilentAudioDevice(int voices) : voices_(voices) {}
    bool IsSilent() const override { return true; }
    int VoiceCount() const override { return voices_; }
    void Start(int, const AudioClip&, double, const VoiceSettings&) override {}
    void Update(int, const VoiceSettings&) override {}
    void Stop(int) override {}

private:
    int voices_;
};

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Silent(int voices) { return std::make_unique<SilentAudioDevice>(voices); }

}  // namespace kora
