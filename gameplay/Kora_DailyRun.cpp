/*
 * Turns a requested day into a seeded, recorded play and keeps the best one. Request seeds the
 * random source, the scene load consumes the request and begins the play, simulation steps add
 * time, distance and ghost frames, and Finish compares the result with the stored best. Finish has
 * to come before the next Begin, because Begin clears the recording and the counters that Finish
 * reads.
 */
#include "gameplay/Kora_DailyRun.h"

#include <cstdio>
#include <ctime>

#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/StoredSettings.h"

namespace kora {
namespace {

// Not owned: the world holds the system, and OnWorldDestroyed clears this pointer.
Kora_DailyRun* installed = nullptr;

// Stored settings of the daily run; no other play reads or writes them.
constexpr const char* kBestDayKey = "DailyBestDay";          // day (since 1970) the best run below is of
constexpr const char* kBestCoinsKey = "DailyBestCoins";
constexpr const char* kBestDistanceKey = "DailyBestDistanceM";
constexpr const char* kBestSecondsKey = "DailyBestSeconds";
constexpr const char* kLastDayKey = "DailyLastDay";          // last day a daily run was played
constexpr const char* kStreakKey = "DailyStreak";            // days in a row, up to kLastDayKey

// Days from the civil date (proleptic Gregorian), after H. Hinnant's days_from_civil.
int DaysFromCivil(int y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    // For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 -
    // 719468 gives day 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int>(doe) - 719468;
}

}  // namespace

std::optional<int> Kora_DailyRun::ParseDay(const std::string& date) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    // The trailing %c must find nothing: "2024-01-1x" has the right length and dashes but converts
    // four items, so it is refused.
    if (std::sscanf(date.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1) return std::nullopt;
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // February gets its 29th day only in a leap year: 2024-02-29 passes, 2023-02-29 does not.
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
    return DaysFromCivil(y, m, d);
}

int Kora_DailyRun::TodayUtc() { return static_cast<int>(std::time(nullptr) / 86400); }

uint64_t Kora_DailyRun::SeedForDay(int day) {
    // splitmix64: neighbouring days get unrelated seeds.
    uint64_t z = static_cast<uint64_t>(day) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) >> 11;  // 53 bits: exact in the JSON line
}

Kora_DailyRun& Kora_DailyRun::Install(World& world, std::filesystem::path dataDir) {
    // The constructor is private, so std::make_unique could not call it.
    auto& system = world.OwnSystem(std::unique_ptr<Kora_DailyRun>(new Kora_DailyRun(std::move(dataDir))));
    installed = &system;
    return system;
}

Kora_DailyRun* Kora_DailyRun::Instance() { return installed; }

void Kora_DailyRun::Request(World& world, int day) {
    requested_ = true;
    day_ = day;
    seed_ = SeedForDay(day);
    world.random.Seed(seed_);
}

void Kora_DailyRun::OnSceneLoaded(World& world) {
    // Read before Finish, which clears active_; day_ survives Finish, so a restart can request the
    // same day.
    const bool wasDaily = active_;
    Finish();  // leaving a daily play ends it
    if (world.ActiveSceneName() != kScene) return;
    if (wasDaily) Request(world, day_);  // "Restart" on the panel plays the same day again
    StoredSettings& store = StoredSettings::Current();
    // A request already made wins over the stored flag, so an explicitly chosen day is not
    // replaced by today.
    if (!requested_ && store.GetInt(kRequestKey) == 1) Request(world, TodayUtc());
    if (!requested_) return;
    // The flag is cleared whichever way the request came, so it starts one daily play and not the
    // next one too.
    if (store.GetInt(kRequestKey) != 0) store.SetInt(kRequestKey, 0);
    requested_ = false;
    Begin(world);
}

void Kora_DailyRun::Begin(World& world) {
    (void)world;
    active_ = true;
    steps_ = 0;
    distance_ = 0;
    seconds_ = 0;
    player_ = Handle<SceneObject>();
    ghostCar_ = Handle<SceneObject>();
    recording_.Clear(seed_);
    StoredSettings& store = StoredSettings::Current();
    const int last = store.GetInt(kLastDayKey, -1);
    if (last != day_) {
        // With a stored last day of 100, playing day 101 adds one to the streak, while day 103
        // starts again at 1. Replaying day 100 skips this block and leaves the streak alone.
        store.SetInt(kStreakKey, last == day_ - 1 ? store.GetInt(kStreakKey) + 1 : 1);
        store.SetInt(kLastDayKey, day_);
    }
    std::string error;
    // Emptied first, so a ghost from an earlier play is not raced when the stored best belongs to
    // another day or the file fails to load.
    ghost_.Clear(seed_);
    if (store.GetInt(kBestDayKey, -1) == day_ && !ghost_.Load(dataDir_ / kGhostFile, seed_, error))
        Log("Daily ghost ignored: " + error);
    Logf("Daily run of day %d, seed %llu, streak %d%s", day_, static_cast<unsigned long long>(seed_),
         store.GetInt(kStreakKey), HasGhost() ? ", racing the day's best" : "");
}

void Kora_DailyRun::OnSimulate(World& world, float stepSeconds) {
    if (!active_) return;
    SceneObject* car = player_.Get();
    // The car is looked up here, not in Begin, so it may appear after the scene load. Until it is
    // found, no time, distance or frames are counted.
    if (!car) {
        auto* handler = world.FindComponent<Kora_PlayerHandler>();
        if (!handler) return;
        car = &handler->Owner();
        player_ = car;
        last_ = car->GetTransform().Position();
        if (HasGhost()) BuildGhost(world, *car);
    }
    if (auto* gameplay = Kora_GameplayHandler::Instance();
        gameplay && gameplay->endReason != Kora_GameplayHandler::EndReason::None)
        return;  // the play is over (or waiting on a continue): the ghost waits too
    seconds_ += stepSeconds;
    const Vector3 p = car->GetTransform().Position();
    const double step = Vector3::Distance(p, last_);
    // Only the jump itself is left out: last_ still moves to the new place, so counting goes on
    // from there with the next step.
    if (step < 50) distance_ += step;  // a reset is not distance driven
    last_ = p;
    if (steps_++ % Kora_GhostRecording::kStepsPerFrame == 0) recording_.Add(p, car->GetTransform().Rotation());
    MoveGhost();
}

void Kora_DailyRun::BuildGhost(World& world, SceneObject& car) {
    SceneObject* ghost = world.CreateObject("DailyGhost");
    const Transform& root = car.GetTransform();
    for (MeshRenderer* part : car.GetComponentsInChildren<MeshRenderer>()) {
        const Transform& t = part->Owner().GetTransform();
        SceneObject* copy = world.CreateObject(part->Owner().name, ghost);
        // Parts nested at any depth become direct children of the ghost, so their pose is taken
        // relative to the car's root and their scale is the accumulated one. Afterwards only the
        // ghost's root moves; the parts keep the pose they had when copied.
        copy->GetTransform().SetLocalPosition(root.InverseTransformPoint(t.Position()));
        copy->GetTransform().SetLocalRotation(Quaternion::Inverse(root.Rotation()) * t.Rotation());
        copy->GetTransform().SetLocalScale(t.LossyScale());
        auto* look = copy->AddComponent<MeshRenderer>();
        look->mesh = part->mesh;
        if (auto shared = part->ResolvedMeshShared()) look->SetMesh(std::move(shared));
        look->color = part->color;
        look->texture = part->texture;
        look->tilingU = part->tilingU;
        look->tilingV = part->tilingV;
        look->transparent = true;
        look->alpha = kGhostAlpha;
        look->castShadows = false;
    }
    ghostCar_ = ghost;
    MoveGhost();
}

void Kora_DailyRun::MoveGhost() {
    SceneObject* ghost = ghostCar_.Get();
    if (!ghost) return;
    // Between two recorded frames, blended by the steps since the first of them.
    const size_t k = Kora_GhostRecording::kStepsPerFrame;
    const size_t frame = steps_ / k;
    // If a frame covered 5 steps, step 12 would give frame 2 and t = 0.4, which is 40% of the way
    // from frame 2 to frame 3.
    const float t = static_cast<float>(steps_ % k) / static_cast<float>(k);
    Vector3 p0, p1;
    Quaternion q0, q1;
    ghost_.PoseAt(frame, p0, q0);
    ghost_.PoseAt(frame + 1, p1, q1);
    ghost->GetTransform().SetPositionAndRotation(Vector3::Lerp(p0, p1, t), Quaternion::Lerp(q0, q1, t));
}

void Kora_DailyRun::Finish() {
    // Scene loads and world destruction both call this, so the flag keeps one play from being
    // reported and ranked twice.
    if (!active_) return;
    active_ = false;
    int coins = 0;
    if (SceneObject* car = player_.Get())
        if (auto* handler = car->GetComponent<Kora_PlayerHandler>()) coins = handler->totalCoins;
    RunReport::Set("dailySeed", static_cast<long long>(seed_));
    RunReport::Set("ghostFrames", static_cast<long long>(recording_.FrameCount()));
    StoredSettings& store = StoredSettings::Current();
    const bool sameDay = store.GetInt(kBestDayKey, -1) == day_;
    const int metres = static_cast<int>(distance_);
    // Coins rank first and whole metres break a tie: 120 coins over 3000 m beats 120 over 2999 m,
    // but loses to 121 over any distance. An exact tie keeps the earlier run. The first run of a
    // new day replaces the old day's best, however good that was.
    const bool better = !sameDay || coins > store.GetInt(kBestCoinsKey) ||
                        (coins == store.GetInt(kBestCoinsKey) && metres > store.GetInt(kBestDistanceKey));
    if (!better) return;
    // Written as one group, so the stored day is not left paired with another run's figures.
    store.Atomically([&] {
        store.SetInt(kBestDayKey, day_);
        store.SetInt(kBestCoinsKey, coins);
        store.SetInt(kBestDistanceKey, metres);
        store.SetInt(kBestSecondsKey, static_cast<int>(seconds_));
    });
    std::string error;
    if (!recording_.Save(dataDir_ / kGhostFile, error)) Log("Daily ghost not saved: " + error);
}

void Kora_DailyRun::OnWorldDestroyed(World&) {
    // Closing the world in the middle of a daily play still ranks it and saves a best run.
    Finish();
    // Another world may have installed its own system since; that one must stay reachable.
    if (installed == this) installed = nullptr;
}

}  // namespace kora
