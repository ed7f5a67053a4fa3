#pragma once
// A small room reverb (parallel combs into series all-passes) for the music's send bus. Mono in,
// stereo out: the two sides use slightly different delays for width.

#include <vector>

#include "platform/audio/synth/SampleBuffer.h"

namespace kora::synth {

class Reverb {
public:
    Reverb(int sampleRate, float roomSize = 0.75f, float damping = 0.35f);
    // Adds the reverberated `input` (mono or stereo, summed) into `output` (stereo) at `wet`.
    void Process(const SampleBuffer& input, SampleBuffer& output, float wet);

private:
    struct Line {
        std::vector<float> buffer;
        size_t index = 0;
        float filterState = 0;
    };
    std::vector<Line> combs_[2];
    std::vector<Line> allpasses_[2];
    float feedback_;
    float damping_;
};

}  // namespace kora::synth
