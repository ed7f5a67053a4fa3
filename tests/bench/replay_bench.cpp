// The instant replay's recording cost: the headless frame of the night highway with 40 traffic
// cars, the bot driving, with the recording on (as shipped) and off (its component disabled). Both
// run the same frames of the same play; the difference is what recording adds. The recording alone
// is timed per physics step as well, since on a busy machine it hides in the frame's noise.
//   build/dev/tests/bench/kora_replay_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gameplay/Kora_InstantReplay.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "gameplay/Kora_Properties.h"
#include "gameplay/Kora_PlayerVehicles.h"
#include "gameplay/Kora_VehicleControllerAdditions.h"
#include "highway/Kora_TrafficPooling.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleController.h"

namespace {

using namespace kora;

constexpr int kWarmUpFrames = 300;  // 5 s: traffic out on the road, the car at speed

struct Highway {
    std::filesystem::path data;
    std::unique_ptr<World> world;
    std::unique_ptr<RenderSystem> renderer;

    explicit Highway(bool recording) {
        LogRecord::SetEcho(false);
        data = std::filesystem::temp_directory_path() / ("kora-replay-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        Content::SetDir(KORA_SOURCE_DIR "/content");
        StoredSettings::Open(data);
        Kora_Properties::ForgetForTests();
        Kora_PlayerVehicles::ForgetForTests();
        PrefabLibrary::Clear();
        std::string error;
        auto settings = Content::LoadProjectSettings(error);
        if (!settings) throw std::runtime_error(error);
        Kora_PlayerHandler::drainDisabled = true;
        Kora_PlayerHandler::crashDisabled = true;
        Kora_TrafficPooling::countOverride = 40;
        world = std::make_unique<World>(*settings, Content::Dir());
        world->random.Seed(1);
        UiSystem::Install(*world).SetDrawing(false);
        PhysicsWorld::Install(*world);
        renderer = RenderSystem::Create(*world, nullptr);
        if (!world->LoadSceneNow("HighwayNight", &error)) throw std::runtime_error(error);
        if (!recording)
            if (auto* replay = world->FindComponent<Kora_InstantReplay>()) replay->SetEnabled(false);
        world->Tick(1.0 / 60);
        Drive();
        for (int i = 0; i < kWarmUpFrames; ++i) world->Tick(1.0 / 60);
    }
    ~Highway() {
        renderer.reset();
        world.reset();
        StoredSettings::Close();
        std::filesystem::remove_all(data);
    }

    // The bot at the wheel, set up as the headless runner's --autopilot does.
    void Drive() {
        auto* player = world->FindComponent<Kora_PlayerHandler>();
        if (!player) throw std::runtime_error("no player car in HighwayNight");
        auto* bot = player->Owner().AddComponent<Autopilot>();
        bot->passCloseM = 0.35f;
        if (auto* helpers = player->Owner().GetComponent<Kora_VehicleControllerAdditions>();
            helpers && helpers->useHelpersForHighway)
            bot->laneSteering = Autopilot::LaneSteering::Sideways;
        if (auto* traffic = world->FindComponent<Kora_TrafficPooling>())
            for (auto& lane : traffic->lines)
                if (lane) bot->laneX.push_back(lane->Position().x);
    }
};

void BM_HighwayNightFrame(benchmark::State& state) {
    const bool recording = state.range(0) != 0;
    Highway highway(recording);
    for (auto _ : state) highway.world->Tick(1.0 / 60);
    auto* replay = highway.world->FindComponent<Kora_InstantReplay>();
    state.counters["recordedObjects"] = replay && recording ? static_cast<double>(replay->Tracked()) : 0;
    state.counters["ringKB"] = replay && recording ? static_cast<double>(replay->Buffer().Bytes()) / 1024 : 0;
}
BENCHMARK(BM_HighwayNightFrame)->ArgName("recording")->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The recording alone, per physics step of that play (a sample every second step): the part of the
// frame above that the recording adds, without the noise of the whole frame around it.
void BM_RecordingPerStep(benchmark::State& state) {
    Highway highway(true);
    auto* replay = highway.world->FindComponent<Kora_InstantReplay>();
    if (!replay) return state.SkipWithError("no Kora_InstantReplay in HighwayNight");
    for (auto _ : state) replay->OnPhysicsStep();
    state.counters["recordedObjects"] = static_cast<double>(replay->Tracked());
}
BENCHMARK(BM_RecordingPerStep)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
