// `kora --headless`: fixed frame times, no window, no sound; one JSON line of figures at the end.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include "apps/kora/EngineHost.h"
#include "apps/kora/Programs.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"

namespace kora::app {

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
    const long long frames = static_cast<long long>(o.seconds / o.dt + 0.5);
    std::vector<float> frameUs;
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
            ++ran;
            break;
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();

    nlohmann::json line;
    line["frames"] = ran;
    line["fixedSteps"] = world.FixedStepCount();
    line["gameSeconds"] = world.time.time;
    line["wallSeconds"] = wall;
    line["scene"] = world.ActiveSceneName();
    if (!frameUs.empty()) {
        line["frameUsMean"] = std::accumulate(frameUs.begin(), frameUs.end(), 0.0) / frameUs.size();
        std::vector<float> sorted = frameUs;
        size_t k = std::min(sorted.size() - 1, static_cast<size_t>(sorted.size() * 0.99));
        std::nth_element(sorted.begin(), sorted.begin() + k, sorted.end());
        line["frameUsP99"] = sorted[k];
    }
    for (const auto& [key, value] : RunReport::All())
        std::visit([&](const auto& v) { line[key] = v; }, value);
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
    return scriptDone ? exitCode : 0;
}

}  // namespace kora::app
