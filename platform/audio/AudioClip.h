#pragma once
// A sound ready to play: 16-bit PCM, mono (placed in 3D) or stereo (music, always 2D). Clips come
// from AudioClips, which owns them for the life of the program, so a pointer to one never dangles.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kora {

namespace synth {
class SampleBuffer;
}

class AudioClip {
public:
    std::string name;
    int sampleRate = 22050;        // frames per second
    int channels = 1;              // 1 or 2, interleaved
    std::vector<int16_t> samples;  // Frames() * channels
    std::string source;            // "synth" or the file it was read from, for messages
    // The length of a clip made without its samples, because only silent devices play (see
    // AudioClips::HasSamplesWanted); 0 once the samples are there.
    size_t framesWithoutSamples = 0;

    size_t Frames() const {
        if (samples.empty()) return framesWithoutSamples;
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    bool HasSamples() const { return !samples.empty() || framesWithoutSamples == 0; }
    // Seconds at pitch 1; a source at pitch p plays it in LengthSeconds() / p.
    double LengthSeconds() const {
        return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0;
    }

    // Converts synthesised floats, clamping anything outside -1..1 and silencing non-finite values.
    static AudioClip FromBuffer(std::string name, const synth::SampleBuffer& buffer);
};

}  // namespace kora
