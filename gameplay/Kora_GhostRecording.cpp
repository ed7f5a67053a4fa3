/*
 * Turns car poses into small integer steps, sums them up again for playback, and moves them to and
 * from a checked binary file. Add appends to two arrays kept in step: the frames that go to disk
 * and the running centimetre positions PoseAt reads. Load verifies a file's header and frames,
 * then rebuilds those positions from the start point. Clear sets the seed that Check covers, so it
 * comes before a new recording.
 */
#include "gameplay/Kora_GhostRecording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace kora {
namespace {

constexpr char kMagic[4] = {'K', 'G', 'H', 'O'};

// The clamp keeps the value inside int32_t, whose limit is about 2.147e9, before the cast. 1.5 m
// becomes 150.
int32_t ToCm(float metres) {
    const double cm = std::round(static_cast<double>(metres) * 100.0);
    return static_cast<int32_t>(std::clamp(cm, -2.0e9, 2.0e9));
}

// Clamped because float error can push a part just over 1: 1.0001 would give 32770, past the
// int16_t limit of 32767.
int16_t ToPart(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

// Goes to disk as raw bytes, so field order and sizes are the file format; changing them calls for
// a new kVersion.
struct Header {
    char magic[4];
    uint32_t version;
    uint64_t seed;
    uint32_t frames;
    int32_t start[3];
    uint32_t check;
};

}  // namespace

Kora_GhostRecording::Kora_GhostRecording() {
    frames_.reserve(kMaxFrames);
    absoluteCm_.reserve(kMaxFrames * 3);
}

// Keeps the reserved capacity. startCm_ and lastCm_ hold their old values until the first Add or a
// Load sets them.
void Kora_GhostRecording::Clear(uint64_t seed) {
    seed_ = seed;
    frames_.clear();
    absoluteCm_.clear();
}

bool Kora_GhostRecording::Add(Vector3 position, Quaternion rotation) {
    if (frames_.size() >= kMaxFrames) return false;
    const int32_t cm[3] = {ToCm(position.x), ToCm(position.y), ToCm(position.z)};
    if (frames_.empty()) std::copy(cm, cm + 3, startCm_), std::copy(cm, cm + 3, lastCm_);
    int16_t d[3];
    // A clamped jump is caught up by later frames: for 500 m (50000 cm) this frame stores 32767
    // and, if the car stays there, the next stores 17233. lastCm_ moves by the stored step, so it
    // matches what Load sums up.
    for (int i = 0; i < 3; ++i) {
        // Steps are taken between the quantised positions, so the sum never drifts.
        d[i] = static_cast<int16_t>(std::clamp<int64_t>(int64_t{cm[i]} - lastCm_[i], -32767, 32767));
        lastCm_[i] += d[i];
        absoluteCm_.push_back(lastCm_[i]);
    }
    frames_.push_back({d[0], d[1], d[2], ToPart(rotation.x), ToPart(rotation.y), ToPart(rotation.z),
                       ToPart(rotation.w)});
    return true;
}

void Kora_GhostRecording::PoseAt(size_t frame, Vector3& position, Quaternion& rotation) const {
    // Leaves both outputs untouched; size() - 1 below would wrap on an empty vector.
    if (frames_.empty()) return;
    frame = std::min(frame, frames_.size() - 1);
    const int32_t* cm = &absoluteCm_[frame * 3];
    position = Vector3(cm[0] / 100.0f, cm[1] / 100.0f, cm[2] / 100.0f);
    const Frame& f = frames_[frame];
    rotation = Quaternion(f.qx / 32767.0f, f.qy / 32767.0f, f.qz / 32767.0f, f.qw / 32767.0f);
}

uint32_t Kora_GhostRecording::Check() const {
    // FNV-1a over the header fields that matter and every frame.
    uint32_t h = 2166136261u;
    auto mix = [&h](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    };
    mix(&seed_, sizeof seed_);
    mix(startCm_, sizeof startCm_);
    if (!frames_.empty()) mix(frames_.data(), frames_.size() * sizeof(Frame));
    return h;
}

bool Kora_GhostRecording::Save(const std::filesystem::path& file, std::string& error) const {
    Header h{};
    std::memcpy(h.magic, kMagic, 4);
    h.version = kVersion;
    h.seed = seed_;
    h.frames = static_cast<uint32_t>(frames_.size());
    std::copy(startCm_, startCm_ + 3, h.start);
    h.check = Check();
    // Written aside and renamed, so a kill mid-write leaves the old best run whole.
    const std::filesystem::path temp = file.string() + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        if (!frames_.empty())
            out.write(reinterpret_cast<const char*>(frames_.data()),
                      static_cast<std::streamsize>(frames_.size() * sizeof(Frame)));
        // A failed open shows up here too, as the stream stays failed through the writes.
        if (!out.flush()) return error = temp.string() + ": could not be written", false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) return error = file.string() + ": " + ec.message(), false;
    return true;
}

bool Kora_GhostRecording::Load(const std::filesystem::path& file, uint64_t expectedSeed, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return error = file.string() + ": no recording", false;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, kMagic, 4) != 0)
        return error = file.string() + ": not a ghost recording", false;
    if (h.version != kVersion)
        return error = file.string() + ": version " + std::to_string(h.version) + ", this game reads " +
                       std::to_string(kVersion), false;
    if (h.seed != expectedSeed)
        return error = file.string() + ": recorded for seed " + std::to_string(h.seed) + ", today's is " +
                       std::to_string(expectedSeed), false;
    // Checked before the resize, so a damaged count cannot ask for a huge buffer. Refusals up to
    // here keep the current recording; later ones leave it empty with seed 0.
    if (h.frames > kMaxFrames) return error = file.string() + ": bad frame count " + std::to_string(h.frames), false;
    Clear(h.seed);
    frames_.resize(h.frames);
    if (h.frames && !in.read(reinterpret_cast<char*>(frames_.data()),
                             static_cast<std::streamsize>(h.frames * sizeof(Frame)))) {
        Clear(0);
        return error = file.string() + ": cut short", false;
    }
    // Must precede Check, which hashes startCm_.
    std::copy(h.start, h.start + 3, startCm_);
    if (Check() != h.check) {
        Clear(0);
        return error = file.string() + ": damaged (check does not match)", false;
    }
    // Start 1000 with steps 0, 12, -3 gives 1000, 1012, 1009.
    std::copy(startCm_, startCm_ + 3, lastCm_);
    for (const Frame& f : frames_) {
        const int16_t d[3] = {f.dx, f.dy, f.dz};
        for (int i = 0; i < 3; ++i) absoluteCm_.push_back(lastCm_[i] += d[i]);
    }
    return true;
}

}  // namespace kora
