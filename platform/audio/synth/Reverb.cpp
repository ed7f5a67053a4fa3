#include "platform/audio/synth/Reverb.h"

namespace kora::synth {
namespace {
// Delay lengths in samples at 44.1 kHz, mutually prime-ish so the echoes do not line up.
constexpr int kCombs[] = {1116, 1188, 1277, 1356};
constexpr int kAllpasses[] = {556, 441};
constexpr int kStereoSpread = 23;
}  // namespace

Reverb::Reverb(int sampleRate, float roomSize, float damping)
    : feedback_(0.7f + 0.28f * roomSize), damping_(damping) {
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
    for (size_t i = 0; i < frames; ++i) {
        float in = 0;
        for (int c = 0; c < input.channels; ++c) in += input.At(i, c);
        in *= 0.015f;  // the combs add up loudly
        for (int side = 0; side < 2; ++side) {
            float out = 0;
            for (Line& comb : combs_[side]) {
                float y = comb.buffer[comb.index];
                comb.filterState = y * (1.0f - damping_) + comb.filterState * damping_;
                comb.buffer[comb.index] = in + comb.filterState * feedback_;
                if (++comb.index == comb.buffer.size()) comb.index = 0;
                out += y;
            }
            for (Line& ap : allpasses_[side]) {
                float delayed = ap.buffer[ap.index];
                ap.buffer[ap.index] = out + delayed * 0.5f;
                if (++ap.index == ap.buffer.size()) ap.index = 0;
                out = delayed - out;
            }
            output.At(i, output.channels == 2 ? side : 0) += out * wet;
        }
    }
}

}  // namespace kora::synth
