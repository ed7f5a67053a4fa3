// What the stored settings cost the frame: one write (synced to disk), one backup of a store the
// size a long-played game reaches, and a save code out and back in.
//   build/dev/tests/bench/kora_storage_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/storage/SaveCode.h"
#include "platform/storage/StoredSettings.h"

namespace {

// A folder beside the build, not /tmp: the disk the game would really write to.
struct BenchDir {
    BenchDir() {
        std::string pattern = (std::filesystem::current_path() / "kora-storage-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~BenchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// About what the catalogue of keys holds after months of play: counters, owned cars and
// characters, level progress, options, and the daily run's few texts.
void Fill(kora::StoredSettings& store, int keys) {
    for (int i = 0; i < keys; ++i) {
        if (i % 8 == 0) {
            store.SetText("text" + std::to_string(i), "HighwayNight-" + std::to_string(i));
        } else {
            store.SetInt("key" + std::to_string(i), i * 37);
        }
    }
}

void BM_Write(benchmark::State& state) {
    BenchDir dir;
    kora::StoredSettings store(dir.path);
    Fill(store, 120);
    int coins = 0;
    for (auto _ : state) store.SetInt("PlayerCoins", ++coins);
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

void BM_BackUp(benchmark::State& state) {
    BenchDir dir;
    kora::StoredSettings store(dir.path);
    Fill(store, static_cast<int>(state.range(0)));
    int coins = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.SetInt("PlayerCoins", ++coins);  // a backup copies only a store that changed
        state.ResumeTiming();
        if (!store.BackUp()) state.SkipWithError("backup failed");
    }
}
BENCHMARK(BM_BackUp)->Arg(120)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SaveCodeRoundTrip(benchmark::State& state) {
    BenchDir dir;
    kora::StoredSettings store(dir.path);
    Fill(store, 120);
    std::string error;
    for (auto _ : state) {
        const std::string code = kora::SaveCode::Export(store);
        benchmark::DoNotOptimize(kora::SaveCode::Decode(code, error));
        state.counters["codeChars"] = static_cast<double>(code.size());
    }
}
BENCHMARK(BM_SaveCodeRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
