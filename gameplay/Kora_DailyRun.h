#pragma once
// The daily highway: a night run whose random source is seeded from the UTC date, so traffic,
// coins and pickups come in the same order for everyone that day. It keeps the day's best run and
// the streak of days played in the stored settings, and records the player's car as a ghost; the
// day's best recording is kept next to the settings (DailyGhost.bin) and loaded for the next run.
// Outside a daily run this system does nothing: the highway plays exactly as it always does.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "gameplay/Kora_GhostRecording.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"

namespace kora {

class Kora_DailyRun final : public WorldSystem {
public:
    static constexpr const char* kScene = "HighwayNight";
    static constexpr const char* kRequestKey = "DailyRunRequested";  // 1: the next night play is daily
    static constexpr const char* kGhostFile = "DailyGhost.bin";
    static constexpr float kGhostAlpha = 0.35f;

    // Days since 1970-01-01 for "YYYY-MM-DD"; nothing for a malformed or impossible date.
    static std::optional<int> ParseDay(const std::string& date);
    static int TodayUtc();
    static uint64_t SeedForDay(int day);

    static Kora_DailyRun& Install(World& world, std::filesystem::path dataDir);
    static Kora_DailyRun* Instance();  // the installed one, or null

    // Makes the next load of the night highway a daily run of `day` (the headless --daily option,
    // and the menu's Daily entry through kRequestKey). Seeds the world's random source now.
    void Request(World& world, int day);

    void OnSimulate(World& world, float stepSeconds) override;
    void OnSceneLoaded(World& world) override;
    void OnWorldDestroyed(World& world) override;
    // Ends the current daily play (best run, streak, ghost); a second call does nothing.
    void Finish();

    bool Active() const { return active_; }
    uint64_t DailySeed() const { return seed_; }
    size_t GhostFrames() const { return recording_.FrameCount(); }
    const Kora_GhostRecording& Ghost() const { return ghost_; }
    bool HasGhost() const { return ghost_.FrameCount() > 0; }
    size_t StepsRecorded() const { return steps_; }

private:
    explicit Kora_DailyRun(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}
    void Begin(World& world);
    // The ghost car: see-through copies of the player car's meshes under one object, with no body,
    // collider or trigger, so it can touch nothing in the play.
    void BuildGhost(World& world, SceneObject& car);
    void MoveGhost();

    std::filesystem::path dataDir_;
    bool requested_ = false;
    bool active_ = false;
    int day_ = 0;
    uint64_t seed_ = 0;
    size_t steps_ = 0;
    double distance_ = 0;
    double seconds_ = 0;  // game seconds played
    Vector3 last_;
    Handle<SceneObject> player_;
    Handle<SceneObject> ghostCar_;
    Kora_GhostRecording recording_;  // this play
    Kora_GhostRecording ghost_;      // the day's best so far, replayed beside the player
};

}  // namespace kora
