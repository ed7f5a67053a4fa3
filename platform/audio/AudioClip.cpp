/*
 * Turns synthesised float samples into a 16-bit clip, keeping the rate, channel count and sample
 * order.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>

#include "platform/audio/synth/SampleBuffer.h"

namespace kora {

AudioClip AudioClip::FromBuffer(std::string name, const synth::SampleBuffer& buffer) {
    AudioClip clip;
    clip.name = std::move(name);
    clip.sampleRate = buffer.sampleRate;
    clip.channels = buffer.channels;
    clip.source = "synth";
    clip.samples.resize(buffer.samples.size());
    for (size_t i = 0; i < buffer.samples.size(); ++i) {
        float s = buffer.samples[i];
        if (!std::isfinite(s)) s = 0;
        s = s > 1 ? 1 : (s < -1 ? -1 : s);
        // The cast truncates, so half a step is added away from zero: 1 becomes 32767.5, cut to
        // 32767, and -0.5 gives -16384.
        clip.samples[i] = static_cast<int16_t>(s * 32767.0f + (s >= 0 ? 0.5f : -0.5f));  // rounded
    }
    return clip;
}

}  // namespace kora
