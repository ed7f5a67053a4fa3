#pragma once
// A block of float samples being synthesised, interleaved when stereo. Values are nominally in
// -1..1; Finish-style helpers (NormalizePeak, SoftClip) bring a mix back into that range.

#include <cstddef>
#include <vector>

namespace kora::synth {

class SampleBuffer {
public:
    SampleBuffer() = default;
    SampleBuffer(int sampleRate, int channels, float seconds);

    int sampleRate = 22050;      // frames per second
    int channels = 1;            // 1 mono, 2 stereo (interleaved)
    std::vector<float> samples;  // Frames() * channels values

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    float Seconds() const { return static_cast<float>(Frames()) / static_cast<float>(sampleRate); }
    size_t FrameAt(float seconds) const;  // clamped to 0..Frames()

    float& At(size_t frame, int channel) { return samples[frame * static_cast<size_t>(channels) + channel]; }
    float At(size_t frame, int channel) const { return samples[frame * static_cast<size_t>(channels) + channel]; }

    // Adds a mono value at a frame, placed by equal-power pan (-1 left .. 1 right) when stereo.
    // Frames past the end are dropped.
    void Add(size_t frame, float value, float pan = 0);
    // Adds another buffer (mono or of the same channel count) starting at a frame.
    void MixIn(const SampleBuffer& other, size_t atFrame, float gain = 1, float pan = 0);

    void Gain(float gain);
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    float Peak() const;
    float Rms() const;
    // Scales so the loudest sample is `peak`; a silent buffer is left alone.
    void NormalizePeak(float peak);
    // Gentle saturation that keeps every sample inside -1..1.
    void SoftClip();
    // Makes a seamless loop of `loopFrames`: everything rendered past the loop point (decays, reverb
    // tails) is folded back onto the start, as it would sound on the second time round, and cut.
    void FoldTail(size_t loopFrames);
    // Makes a seamless loop of the whole buffer by cross-fading its last `seconds` into its start.
    void CrossfadeLoop(float seconds);
};

}  // namespace kora::synth
