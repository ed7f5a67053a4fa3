#pragma once
// The player's car pose through a play, quantised small enough to keep on disk (about 8 KB a
// minute): one frame every kStepsPerFrame fixed steps, position as a centimetre step from the frame
// before and rotation as four 16-bit parts. The buffer is reserved once, for kMaxFrames; a longer
// play stops recording there instead of growing it mid-play.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace kora {

class Kora_GhostRecording {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr int kStepsPerFrame = 5;        // 10 frames a second at the 0.02 s step
    static constexpr size_t kMaxFrames = 18'000;    // 30 minutes at 10 frames a second

    struct Frame {
        int16_t dx, dy, dz;          // cm from the frame before (the first: from the start point)
        int16_t qx, qy, qz, qw;      // quaternion parts × 32767
    };

    Kora_GhostRecording();
    void Clear(uint64_t seed);
    // Adds a pose; false once full. A jump too long for one step (a reset) is clamped.
    bool Add(Vector3 position, Quaternion rotation);
    size_t FrameCount() const { return frames_.size(); }
    uint64_t Seed() const { return seed_; }
    // The pose at a recorded frame (clamped to the last), as the player drove it.
    void PoseAt(size_t frame, Vector3& position, Quaternion& rotation) const;

    bool Save(const std::filesystem::path& file, std::string& error) const;
    // Refuses a file that is damaged or made for another seed or version, saying why in `error`.
    bool Load(const std::filesystem::path& file, uint64_t expectedSeed, std::string& error);

private:
    uint32_t Check() const;

    uint64_t seed_ = 0;
    int32_t startCm_[3] = {0, 0, 0};
    int32_t lastCm_[3] = {0, 0, 0};
    std::vector<Frame> frames_;
    std::vector<int32_t> absoluteCm_;  // x,y,z per frame, rebuilt on load and add, for PoseAt
};

}  // namespace kora
