#pragma once
// The highway's fixed pool of traffic cars. When the player's car spawns it creates every car once,
// inactive, where its template stands; every frame it takes each car more than 15 m behind or more
// than 150 m ahead of the player and re-places it on a random lane 50 to 149 m ahead, unless the new
// place overlaps another active car (the car then waits there, inactive). Nothing is created or
// destroyed after the spawn. It also owns the lanes the traffic cars steer by.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class BoxCollider;
class Kora_PlayerHandler;
class Kora_TrafficCarController;

class Kora_TrafficPooling : public Component {
public:
    // One car type: the template and how many copies the pool holds.
    struct TrafficCars {
        Handle<SceneObject> trafficCar;  // carries a Kora_TrafficCarController
        int frequence = 1;               // copies of this template
        static void Fields(FieldVisitor& f, TrafficCars& t);
    };

    static constexpr float kBehindMetres = 15;      // re-placed once more than this behind the player
    static constexpr float kAheadMetres = 150;      // ... or more than this ahead
    static constexpr int kPlaceMinMetres = 50;      // placement distance ahead, whole metres,
    static constexpr int kPlaceMaxMetres = 150;     // drawn from [50, 150)

    // Benchmarks and the headless runner's --traffic N: when >= 0, CreateTraffic makes exactly this
    // many cars in total, taking the templates in turn, instead of the designer's frequences.
    static inline int countOverride = -1;

    // The scene's first Kora_TrafficPooling, cached while it lives.
    static Kora_TrafficPooling* Instance();
    static inline Handle<Kora_TrafficPooling> instance;

    Handle<Transform> playerVehicle;                      // nothing moves while unset
    std::vector<Handle<Transform>> lines;                 // lanes by increasing X; only world X is used
    std::vector<TrafficCars> trafficCars;                 // scene-set templates and counts
    std::vector<Handle<Kora_TrafficCarController>> _trafficCars;  // created cars, creation order

    static void Fields(FieldVisitor& f, Kora_TrafficPooling& c);

    void GameplayHandler_OnPlayerSpawned(Kora_PlayerHandler* player);
    void CreateTraffic();
    void AnimateTraffic();
    void ReAlignTraffic(Kora_TrafficCarController& realignableObject);
    // Whether the trigger box overlaps the trigger box of another active pooled car.
    bool CheckIfClipping(const BoxCollider& trafficCarBound) const;
    // Re-places ahead every active car from `behindMetres` behind to `aheadMetres` ahead of the
    // world Z `z` (a continued play starts with room around the player's car).
    void ClearAround(float z, float behindMetres, float aheadMetres);
    // The world X of the lane nearest `x`; `x` itself without lanes.
    float NearestLaneX(float x) const;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    unsigned spawnToken_ = 0;  // subscription to the gameplay handler's OnPlayerSpawned
    bool subscribed_ = false;
};

}  // namespace kora
