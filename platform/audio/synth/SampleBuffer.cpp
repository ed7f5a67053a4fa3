/*
 * Provides the editing steps that turn raw synthesised samples into a finished clip: mixing,
 * fading, measuring, levelling and looping. All work in place on the interleaved samples vector,
 * and the two loop operations also shorten it. Lengths in seconds go through FrameAt(), which
 * keeps fades within the buffer.
 */
#include "platform/audio/synth/SampleBuffer.h"

#include <algorithm>
#include <cmath>

namespace kora::synth {

SampleBuffer::SampleBuffer(int rate, int ch, float seconds) : sampleRate(rate), channels(ch) {
    // Rounds up so that a fraction of a frame still gets room. Zero or negative lengths give an
    // empty buffer.
    size_t frames = seconds > 0 ? static_cast<size_t>(std::ceil(seconds * static_cast<float>(rate))) : 0;
    samples.assign(frames * static_cast<size_t>(ch), 0.0f);
}

size_t SampleBuffer::FrameAt(float seconds) const {
    // Written as a negation so that NaN also gives 0.
    if (!(seconds > 0)) return 0;
    return std::min(Frames(), static_cast<size_t>(seconds * static_cast<float>(sampleRate)));
}

void SampleBuffer::Add(size_t frame, float value, float pan) {
    if (frame >= Frames()) return;
    if (channels == 1) {
        samples[frame] += value;
        return;
    }
    // Equal power: the centre is -3 dB in each ear.
    float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
    samples[frame * 2] += value * std::cos(angle);
    samples[frame * 2 + 1] += value * std::sin(angle);
}

// Only a mono source is panned. One with the same channel count is added channel by channel and
// ignores pan, and any other combination adds nothing.
void SampleBuffer::MixIn(const SampleBuffer& other, size_t atFrame, float gain, float pan) {
    size_t n = other.Frames();
    if (other.channels == 1) {
        for (size_t i = 0; i < n && atFrame + i < Frames(); ++i) Add(atFrame + i, other.samples[i] * gain, pan);
        return;
    }
    if (other.channels != channels) return;
    for (size_t i = 0; i < n && atFrame + i < Frames(); ++i)
        for (int c = 0; c < channels; ++c) At(atFrame + i, c) += other.At(i, c) * gain;
}

void SampleBuffer::Gain(float gain) {
    for (float& s : samples) s *= gain;
}

void SampleBuffer::FadeIn(float seconds) {
    size_t n = FrameAt(seconds);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) At(i, c) *= static_cast<float>(i) / static_cast<float>(n);
}

// Counts back from the end, so the last frame becomes zero: with n = 4 the final frames are scaled
// by 0.75, 0.5, 0.25 and 0.
void SampleBuffer::FadeOut(float seconds) {
    size_t n = FrameAt(seconds), total = Frames();
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) At(total - 1 - i, c) *= static_cast<float>(i) / static_cast<float>(n);
}

// NaN samples are passed over, because std::max keeps its first argument when the comparison
// fails.
float SampleBuffer::Peak() const {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

float SampleBuffer::Rms() const {
    if (samples.empty()) return 0;
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

void SampleBuffer::NormalizePeak(float peak) {
    float current = Peak();
    if (current > 1e-9f) Gain(peak / current);
}

void SampleBuffer::SoftClip() {
    // Linear up to 0.5, then a tanh knee that approaches but never reaches 1.
    for (float& s : samples) {
        float a = std::fabs(s);
        // The knee meets the straight part at 0.5 with the same slope of 1, so there is no audible
        // corner.
        if (a > 0.5f) s = std::copysign(0.5f + 0.5f * std::tanh((a - 0.5f) * 2.0f), s);
        // NaN fails the test above, arrives here unchanged and becomes silence.
        if (!std::isfinite(s)) s = 0;
    }
}

// The modulo lets a tail longer than the loop wrap more than once: with a loop of 100 frames,
// frame 230 lands on 30. A loop length of zero, or one not shorter than the buffer, changes
// nothing.
void SampleBuffer::FoldTail(size_t loopFrames) {
    size_t total = Frames();
    if (loopFrames == 0 || loopFrames >= total) return;
    for (size_t i = loopFrames; i < total; ++i)
        for (int c = 0; c < channels; ++c) At((i - loopFrames) % loopFrames, c) += At(i, c);
    samples.resize(loopFrames * static_cast<size_t>(channels));
}

void SampleBuffer::CrossfadeLoop(float seconds) {
    size_t n = FrameAt(seconds);
    size_t total = Frames();
    // The fading head and tail must not overlap, so a fade longer than half the buffer is refused.
    if (n == 0 || 2 * n > total) return;
    // The last n frames fade out over the first n, which fade in: the loop point then lands inside
    // continuous material.
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        float in = std::sin(t * 1.5707963f), out = std::cos(t * 1.5707963f);
        for (int c = 0; c < channels; ++c) At(i, c) = At(i, c) * in + At(total - n + i, c) * out;
    }
    // Of 1000 frames with a fade of 100, 900 remain. Frame 0 now holds old frame 900, which
    // directly follows the last one kept.
    samples.resize((total - n) * static_cast<size_t>(channels));
}

}  // namespace kora::synth
