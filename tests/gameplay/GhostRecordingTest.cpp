// The ghost file: a recorded drive comes back within the quantisation, and a file of another seed,
// another version, or damaged anywhere is refused with the file named.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "gameplay/Kora_GhostRecording.h"

namespace kora {
namespace {

// Runs recordings through a real file in the temp directory, so that saving and loading are both
// judged on actual bytes. Drive makes every recording by formula, and the first test repeats that
// formula as its expectation, so the two must change together. The second test reads one good file
// into memory, then rewrites the same path with a damaged copy for each case and expects Load to
// refuse it.
std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("kora-ghost-" + name + "-" + std::to_string(::getpid()));
}

// Frame i has a yaw of i degrees, so frame 599 lies at x 221.63, z 4737.1. The result of Add is
// ignored, so frames beyond kMaxFrames would be dropped without notice.
Kora_GhostRecording Drive(uint64_t seed, int frames) {
    Kora_GhostRecording g;
    g.Clear(seed);
    for (int i = 0; i < frames; ++i)
        g.Add(Vector3(0.37f * i, 0.5f, 3000.0f + 2.9f * i), Quaternion::Euler(0, static_cast<float>(i), 0));
    return g;
}

TEST(GhostRecording, ComesBackWithinACentimetreAndStopsWhenFull) {
    const auto file = TempFile("round");
    std::string error;
    ASSERT_TRUE(Drive(7, 600).Save(file, error)) << error;
    Kora_GhostRecording back;
    ASSERT_TRUE(back.Load(file, 7, error)) << error;
    ASSERT_EQ(back.FrameCount(), 600u);
    for (int i : {0, 1, 299, 599}) {
        Vector3 p;
        Quaternion q;
        back.PoseAt(static_cast<size_t>(i), p, q);
        // 0.006 is just over the half centimetre that rounding to whole centimetres can cost. An
        // error of only 0.0001 a frame would reach about 0.06 by frame 599 and fail.
        EXPECT_NEAR(p.x, 0.37f * i, 0.006f);
        EXPECT_NEAR(p.z, 3000.0f + 2.9f * i, 0.006f);  // steps add up without drift
        const Quaternion want = Quaternion::Euler(0, static_cast<float>(i), 0);
        // Components are compared directly, so the sign must survive too: the negated quaternion
        // is the same rotation but would fail here.
        EXPECT_NEAR(q.y, want.y, 1e-4f);
        EXPECT_NEAR(q.w, want.w, 1e-4f);
    }
    EXPECT_LT(std::filesystem::file_size(file), 600 * 16u);  // a minute at 10 frames a second: < 10 KB

    Kora_GhostRecording full = Drive(7, static_cast<int>(Kora_GhostRecording::kMaxFrames));
    EXPECT_FALSE(full.Add(Vector3(), Quaternion()));
    EXPECT_EQ(full.FrameCount(), Kora_GhostRecording::kMaxFrames);
    std::filesystem::remove(file);
}

TEST(GhostRecording, RefusesAnotherSeedVersionOrDamage) {
    const auto file = TempFile("bad");
    std::string error;
    ASSERT_TRUE(Drive(7, 50).Save(file, error));
    std::string good;
    {
        // The whole file is kept in memory because each case below truncates it on disk.
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* name;
        uint64_t seed;
        void (*damage)(std::string&);
        const char* says;
    };
    const Case cases[] = {
        {"another day", 8, [](std::string&) {}, "seed"},
        {"another version", 7, [](std::string& b) { b[4] = 9; }, "version"},
        {"not ours", 7, [](std::string& b) { b[0] = 'X'; }, "not a ghost"},
        {"a flipped byte", 7, [](std::string& b) { b[b.size() - 3] ^= 1; }, "damaged"},
        {"cut short", 7, [](std::string& b) { b.resize(b.size() - 10); }, "cut short"},
        {"empty", 7, [](std::string& b) { b.clear(); }, "not a ghost"},
        {"a huge count", 7, [](std::string& b) { uint32_t n = 0x7fffffff; std::memcpy(&b[16], &n, 4); }, "frame count"},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before Load opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        Kora_GhostRecording g;
        // Cleared so that text left by the case before cannot satisfy the searches below.
        error.clear();
        EXPECT_FALSE(g.Load(file, c.seed, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << c.name;
        EXPECT_EQ(g.FrameCount(), 0u) << c.name;
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace kora
