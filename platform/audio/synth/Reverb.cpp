/*
 * Turns a dry signal into room sound by running it through delay lines that feed back into
 * themselves. For each side, Process() sums the combs, passes that sum through the all-passes in
 * turn and adds the result to the output. The lines keep their contents and positions between
 * calls, so successive blocks through one object continue the same tail.
 */
#include "platform/audio/synth/Reverb.h"

#include <algorithm>

namespace kora::synth {
namespace {
// Delay lengths in samples at 44.1 kHz, mutually prime-ish so the echoes do not line up.
constexpr int kCombs[] = {1116, 1188, 1277, 1356};
constexpr int kAllpasses[] = {556, 441};
constexpr int kStereoSpread = 23;
}  // namespace

// A roomSize of 0 to 1 gives a feedback of 0.7 to 0.98. It must stay below 1 for the echoes to die
// away; 0.7 gives 0.896.
Reverb::Reverb(int sampleRate, float roomSize, float damping)
    : feedback_(0.7f + 0.28f * roomSize), damping_(damping) {
    // Scaling keeps the delay times the same at any rate: 1116 samples become 558 at 22050 Hz,
    // plus one that keeps every line from being empty.
    float scale = static_cast<float>(sampleRate) / 44100.0f;
    for (int side = 0; side < 2; ++side) {
        for (int length : kCombs)
            combs_[side].push_back(Line{std::vector<float>(static_cast<size_t>((length + side * kStereoSpread) * scale) + 1, 0.0f)});
        for (int length : kAllpasses)
            allpasses_[side].push_back(Line{std::vector<float>(static_cast<size_t>((length + side * kStereoSpread) * scale) + 1, 0.0f)});
    }
}

void Reverb::Process(const SampleBuffer& input, SampleBuffer& output, float wet) {
    size_t frames = std::min(input.Frames(), output.Frames());
    std::vector<float> in(frames), side(frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < input.channels; ++c) sum += input.At(i, c);
        in[i] = sum * 0.015f;  // the combs add up loudly
    }
    // One delay line at a time over the whole block: its state stays in registers.
    for (int s = 0; s < 2; ++s) {
        std::fill(side.begin(), side.end(), 0.0f);
        for (Line& comb : combs_[s]) {
            float* buffer = comb.buffer.data();
            size_t length = comb.buffer.size(), index = comb.index;
            float state = comb.filterState;
            for (size_t i = 0; i < frames; ++i) {
                float y = buffer[index];
                // A one-pole low-pass inside the loop: each round trip loses more treble than
                // bass, and higher damping loses it faster.
                state = y * (1.0f - damping_) + state * damping_;
                buffer[index] = in[i] + state * feedback_;
                if (++index == length) index = 0;
                side[i] += y;
            }
            comb.index = index;
            comb.filterState = state;
        }
        for (Line& ap : allpasses_[s]) {
            float* buffer = ap.buffer.data();
            size_t length = ap.buffer.size(), index = ap.index;
            for (size_t i = 0; i < frames; ++i) {
                float delayed = buffer[index];
                // The input is stored before side[i] is overwritten below, since both steps need
                // the original value.
                buffer[index] = side[i] + delayed * 0.5f;
                if (++index == length) index = 0;
                side[i] = delayed - side[i];
            }
            ap.index = index;
        }
        // With an output that is not stereo, both sides are added into channel 0.
        int channel = output.channels == 2 ? s : 0;
        for (size_t i = 0; i < frames; ++i) output.At(i, channel) += side[i] * wet;
    }
}

}  // namespace kora::synth
