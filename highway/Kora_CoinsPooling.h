#pragma once
// A small set of coin pickups on the highway, one per template, each on a random lane ahead of the
// player. A coin farther than `distance` from the player, or more than 20 m behind, is placed ahead
// again (100 to 4999 m) and shown; collecting one (the player handler deactivates it) is undone the
// same way once the player has passed it.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Kora_PlayerHandler;

class Kora_CoinsPooling : public Component {
public:
    static constexpr int kPlaceMinMetres = 100;   // placement ahead, whole metres from [100, 5000)
    static constexpr int kPlaceMaxMetres = 5000;
    static constexpr float kBehindMetres = 20;    // re-placed once more than this behind the player

    // The scene's first Kora_CoinsPooling, cached while it lives.
    static Kora_CoinsPooling* Instance();
    static inline Handle<Kora_CoinsPooling> _Instance;

    Handle<Transform> playerVehicle;                 // nothing moves while unset
    std::vector<Handle<SceneObject>> coins;          // templates, one pooled coin each
    std::vector<Handle<Transform>> trafficCarsSpawnLines;  // lanes; only world X is used
    int poolableCount = 5;                           // unused: the pool holds one coin per template
    std::vector<Handle<SceneObject>> pooledObjects;  // entry i made from coins[i]
    float distance = 10;                             // m, farthest (3D) a coin may stay from the player

    static void Fields(FieldVisitor& f, Kora_CoinsPooling& c);

    void GameplayHandler_OnPlayerSpawned(Kora_PlayerHandler* player);
    void Initializing();
    void AnimateObjects();

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void Place(SceneObject& coin, float y);
    unsigned spawnToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace kora
