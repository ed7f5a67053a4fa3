#include "apps/kora/RunWatcher.h"

#include "platform/core/Log.h"
#include "platform/core/RunReport.h"

#ifdef HAS_KORA_PHYSICS
#include "platform/physics/RigidBody.h"
#endif
#ifdef HAS_KORA_VEHICLE
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/VehicleController.h"
#endif
#ifdef HAS_KORA_HIGHWAY
#include "highway/Kora_TrafficCarController.h"
#include "highway/Kora_TrafficPooling.h"
#endif
#ifdef HAS_KORA_GAMEPLAY
#include "gameplay/Kora_VehicleControllerAdditions.h"
#endif
#ifdef HAS_KORA_ARENA
#include "arena/Kora_ArenaHandler.h"
#endif
#ifdef HAS_KORA_LEVELS
#include "levels/LevelRoute.h"
#endif

namespace kora::app {

RunWatcher::RunWatcher(bool autopilot) : autopilot_(autopilot) {
    // Counters the game adds to as things happen: a run where nothing happened reports 0.
    RunReport::Add("realigns", 0);
}

void RunWatcher::OnFrameEnd(World& world) {
    ++frames_;
#ifdef HAS_KORA_HIGHWAY
    if (Kora_TrafficPooling* pool = Kora_TrafficPooling::Instance())
        for (const auto& car : pool->_trafficCars)
            if (car && car->Owner().ActiveInHierarchy()) ++activeTrafficFrames_;
#endif
#ifdef HAS_KORA_ARENA
    // The arena's figures stay once its handler has switched itself off after the win.
    // Looked for once per scene, not every frame: the search walks the whole scene. A handler that
    // went (the scene restarted) is looked for again.
    if (!arena_ && (arenaFound_ || arenaSearchedIn_ != world.ActiveSceneName())) {
        arena_ = world.FindComponent<Kora_ArenaHandler>(/*includeInactive=*/true);
        arenaFound_ = static_cast<bool>(arena_);
        arenaSearchedIn_ = world.ActiveSceneName();
    }
    if (auto* arena = static_cast<Kora_ArenaHandler*>(arena_.Get())) {
        RunReport::Set("arenaKnockouts", static_cast<long long>(arena->diedAICars));
        RunReport::Set("arenaWon", static_cast<long long>(arena->gameOver ? 1 : 0));  // 1 once won
    }
#endif
    RunReport::Set("activeTrafficMean", static_cast<double>(activeTrafficFrames_) / static_cast<double>(frames_));
#ifdef HAS_KORA_PHYSICS
    // Every body, every frame: a NaN anywhere is a fault worth counting, not only on the player.
    // The list of bodies is gathered again once a second (pools activate theirs as they go).
    if (world.time.frameCount % 60 == 1) {
        bodies_.clear();
        for (RigidBody* body : world.FindComponents<RigidBody>()) bodies_.emplace_back(body);
    }
    for (const Handle<RigidBody>& h : bodies_) {
        RigidBody* body = h.Get();
        if (!body || !body->IsActiveAndEnabled()) continue;
        if (!body->GetTransform().Position().IsFinite() || !body->Velocity().IsFinite()) ++nonFinite_;
    }
    RunReport::Set("nonFinite", nonFinite_);
#endif
    SceneObject* player = player_.Get();
    if (!player || !player->ActiveInHierarchy()) {
        player = world.FindWithTag("Player");
        if (!player) return;
        // The tag may sit on a child (a body part); the car is the object with the controller.
#ifdef HAS_KORA_VEHICLE
        if (auto* vc = player->GetComponentInParent<VehicleController>()) player = &vc->Owner();
#endif
        player_ = player;
        lastPosition_ = player->GetTransform().Position();
#ifdef HAS_KORA_VEHICLE
        if (autopilot_ && !player->GetComponent<Autopilot>() && player->GetComponent<VehicleController>()) {
            auto* bot = player->AddComponent<Autopilot>();
            bot->passCloseM = 0.35f;  // thread past traffic: the runs should show near misses
#ifdef HAS_KORA_GAMEPLAY
            // The highway's road helpers turn steering into sideways speed: steer the way they expect.
            if (auto* helpers = player->GetComponent<Kora_VehicleControllerAdditions>();
                helpers && helpers->useHelpersForHighway)
                bot->laneSteering = Autopilot::LaneSteering::Sideways;
#endif
#ifdef HAS_KORA_HIGHWAY
            if (auto* traffic = world.FindComponent<Kora_TrafficPooling>())
                for (auto& lane : traffic->lines)
                    if (lane) bot->laneX.push_back(lane->Position().x);
#endif
#ifdef HAS_KORA_LEVELS
            // A level: follow the active level's racing line to the finish.
            if (auto* route = world.FindComponent<LevelRoute>()) {
                bot->path = route->points;
                bot->pathSpeedsKmh = route->speedsKmh;
                if (bot->pathSpeedsKmh.size() < bot->path.size())
                    bot->pathSpeedsKmh.resize(bot->path.size(), route->defaultSpeedKmh);
            }
#endif
            Logf("Autopilot drives %s%s", player->name.c_str(),
                 !bot->path.empty() ? " along the level's route" : bot->laneX.empty() ? "" : " along the lanes");
        }
#endif
    }
    Vector3 p = player->GetTransform().Position();
    // A teleport (a reset, a respawn) is not distance driven.
    double step = Vector3::Distance(p, lastPosition_);
    if (step < 50) distance_ += step;
    lastPosition_ = p;
#ifdef HAS_KORA_PHYSICS
    if (auto* body = player->GetComponent<RigidBody>()) {
        double kmh = body->Velocity().Magnitude() * 3.6;
        if (std::isfinite(kmh) && kmh > maxSpeedKmh_) maxSpeedKmh_ = kmh;
    }
#endif
    RunReport::Set("maxSpeedKmh", maxSpeedKmh_);
    RunReport::Set("distanceM", distance_);
}

}  // namespace kora::app
