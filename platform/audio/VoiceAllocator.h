#pragma once
// Decides which sounds get one of the device's few voices. Every frame the wanted sounds are ranked
// by priority, then loudness; the best `voices` keep or get a voice and the rest run silently until
// they rank again. A sound already holding a voice wins ties by a margin, so near-equal sounds do
// not swap voices back and forth every frame.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kora {

class VoiceAllocator {
public:
    explicit VoiceAllocator(int voices);

    struct Request {
        uint64_t id;       // the playing sound; stable across frames
        int priority;      // lower wins
        float audibility;  // 0 (inaudible: never given a voice) .. 1
    };
    struct Plan {
        std::vector<int> stopped;                   // voices whose sound lost its voice or ended
        std::vector<std::pair<size_t, int>> started;  // (request index, voice) newly given
        std::vector<std::pair<size_t, int>> kept;     // (request index, voice) carried on
    };

    Plan Assign(const std::vector<Request>& requests);
    int Voices() const { return static_cast<int>(owners_.size()); }
    int InUse() const { return static_cast<int>(byId_.size()); }
    bool HasVoice(uint64_t id) const { return VoiceOf(id) >= 0; }

    static constexpr float kHoldMargin = 1.25f;   // loudness bonus for keeping a voice
    static constexpr float kSilent = 1e-4f;       // quieter than this needs no voice

private:
    int VoiceOf(uint64_t id) const;  // -1 when the sound has none

    std::vector<uint64_t> owners_;                // per voice, 0 when free
    std::vector<std::pair<uint64_t, int>> byId_;  // (sound, voice) for each sound holding one
    // Kept between frames so a frame's ranking allocates nothing.
    std::vector<size_t> order_, chosen_;
    std::vector<float> scores_;
    std::vector<std::pair<uint64_t, int>> next_;
};

}  // namespace kora
