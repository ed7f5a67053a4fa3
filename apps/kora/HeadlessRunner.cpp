// `kora --headless`: fixed frame times, no window, no sound; one JSON line of figures at the end.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "apps/kora/EngineHost.h"
#include "apps/kora/Programs.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"

#ifdef HAS_KORA_PHYSICS
#include "platform/physics/RigidBody.h"
#endif
#ifdef HAS_KORA_GAMEPLAY
#include "gameplay/Kora_DailyRun.h"
#endif

namespace kora::app {
namespace {

// FNV-1a over the bits of every body's position and rotation, in scene order: two runs that
// simulated the same thing print the same value.
std::string PoseHash(World& world) {
    uint64_t h = 1469598103934665603ull;
#ifdef HAS_KORA_PHYSICS
    auto mix = [&h](float v) {
        // Copies the raw bits, so the hash compares exactly: even 0.0 and -0.0 give different
        // values.
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Shifts take the lowest byte first, so the result does not depend on the machine's byte
        // order. XOR before multiply is what makes this the 1a variant.
        for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
    };
    for (RigidBody* body : world.FindComponents<RigidBody>(/*includeInactive=*/true)) {
        const Vector3 p = body->GetTransform().Position();
        const Quaternion q = body->GetTransform().Rotation();
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) mix(v);
    }
#else
    (void)world;
#endif
    // 16 hex digits and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace

// Runs the world for a fixed number of frames, or until a script finishes, and then prints the
// figures. Start's failure gives exit code 2 and no JSON line.
int RunHeadless(const Options& o) {
    EngineHost host(o, true);
    std::string error;
    if (!host.Start(error)) {
        std::fprintf(stderr, "kora: %s\n", error.c_str());
        return 2;
    }
    World& world = host.GetWorld();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Adding 0.5 rounds to the nearest frame, so a quotient a hair under 600 does not lose one. A
    // run shorter than half a frame gives 0, hence the test for an empty frameUs below.
    const long long frames = static_cast<long long>(o.seconds / o.dt + 0.5);
    std::vector<float> frameUs;
    // Reserves at most 10 million floats, 40 MB; a longer run grows the vector as it goes.
    frameUs.reserve(static_cast<size_t>(std::min<long long>(frames, 10'000'000)));
    int exitCode = 0;
    bool scriptDone = false;
    long long ran = 0;
    for (; ran < frames; ++ran) {
        auto t0 = Clock::now();
        world.Tick(o.dt);
        frameUs.push_back(std::chrono::duration<float, std::micro>(Clock::now() - t0).count());
        if (host.ScriptFinished(exitCode)) {
            scriptDone = true;
            // `break` skips the loop's own increment, so the frame just run is counted here.
            ++ran;
            break;
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();

#ifdef HAS_KORA_GAMEPLAY
    // Comes after `wall` is taken, so the closing work is not counted as run time.
    if (Kora_DailyRun* daily = Kora_DailyRun::Instance()) daily->Finish();
#endif
    nlohmann::json line;
    line["poseHash"] = PoseHash(world);
    line["frames"] = ran;
    line["fixedSteps"] = world.FixedStepCount();
    line["gameSeconds"] = world.time.time;
    line["wallSeconds"] = wall;
    line["scene"] = world.ActiveSceneName();
    if (!frameUs.empty()) {
        line["frameUsMean"] = std::accumulate(frameUs.begin(), frameUs.end(), 0.0) / frameUs.size();
        std::vector<float> sorted = frameUs;
        // With 250 frames this is index 247, with one frame index 0.
        size_t k = std::min(sorted.size() - 1, static_cast<size_t>(sorted.size() * 0.99));
        // Puts only the element at k in its sorted place, which is cheaper than a full sort. It
        // reorders, hence the copy.
        std::nth_element(sorted.begin(), sorted.begin() + k, sorted.end());
        line["frameUsP99"] = sorted[k];
    }
    for (const auto& entry : RunReport::All())  // not a structured binding: lambdas capture it portably
        std::visit([&](const auto& v) { line[entry.first] = v; }, entry.second);
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
    // The script's code counts only if it finished; running out of frames returns 0.
    return scriptDone ? exitCode : 0;
}

}  // namespace kora::app
