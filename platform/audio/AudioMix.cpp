/*
 * Keeps the bus levels and the output gain as process-wide state, read by sources for their
 * loudness and by the AudioSystem for its device.
 */
#include "platform/audio/AudioMix.h"

#include <algorithm>
#include <cmath>

namespace kora {
namespace {
// Filled by hand because value-initialising alone would leave each bus at 0, which is silent.
std::array<float, AudioMix::kBusCount> gLevels = [] {
    std::array<float, AudioMix::kBusCount> a{};
    a.fill(1.0f);
    return a;
}();
float gMaster = 1;

// A value outside the enum, say one cast from 9, falls back to index 0 (Effects) and so cannot
// index past the array.
size_t IndexOf(AudioBus bus) {
    auto i = static_cast<size_t>(bus);
    return i < gLevels.size() ? i : 0;
}
}  // namespace

void AudioMix::SetLevel(AudioBus bus, float level) {
    if (std::isnan(level)) return;
    gLevels[IndexOf(bus)] = std::clamp(level, 0.0f, 1.0f);
}

float AudioMix::Level(AudioBus bus) { return gLevels[IndexOf(bus)]; }

void AudioMix::SetMasterGain(float gain) {
    if (std::isnan(gain)) return;
    gMaster = std::clamp(gain, 0.0f, 8.0f);
}

float AudioMix::MasterGain() { return gMaster; }

void AudioMix::Reset() {
    gLevels.fill(1.0f);
    gMaster = 1;
}

}  // namespace kora
