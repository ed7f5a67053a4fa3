/*
 * Keeps copies of the coin templates circulating ahead of the player. The spawn event, listened to
 * while the component is enabled, stores the player's transform and builds the pool. From then on
 * the frame update measures the pooled coins and sends those out of range through Place, the same
 * helper that gave them their first position.
 */
#include "highway/Kora_CoinsPooling.h"

#include <algorithm>

#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_CoinsPooling);

void Kora_CoinsPooling::Fields(FieldVisitor& f, Kora_CoinsPooling& c) {
    f("playerVehicle", c.playerVehicle);
    f("coins", c.coins);
    f("trafficCarsSpawnLines", c.trafficCarsSpawnLines);
    f("poolableCount", c.poolableCount);
    f("pooledObjects", c.pooledObjects);
    f("distance", c.distance);
}

Kora_CoinsPooling* Kora_CoinsPooling::Instance() { return FindCachedInstance(_Instance); }

void Kora_CoinsPooling::OnEnabled() {
    // A second subscription would overwrite spawnToken_ and leave the first with no token to
    // remove it by.
    if (subscribed_) return;
    // The callback holds a handle rather than `this`, so it does nothing once the component is
    // gone.
    Handle<Kora_CoinsPooling> self(this);
    spawnToken_ = Kora_GameplayHandler::OnPlayerSpawned.Subscribe([self](Kora_PlayerHandler* player) {
        if (Kora_CoinsPooling* pool = self.Get()) pool->GameplayHandler_OnPlayerSpawned(player);
    });
    subscribed_ = true;
}

void Kora_CoinsPooling::OnDisabled() {
    if (!subscribed_) return;
    Kora_GameplayHandler::OnPlayerSpawned.Unsubscribe(spawnToken_);
    subscribed_ = false;
}

void Kora_CoinsPooling::GameplayHandler_OnPlayerSpawned(Kora_PlayerHandler* player) {
    if (player) playerVehicle = &player->GetTransform();
    Initializing();
}

void Kora_CoinsPooling::Place(SceneObject& coin, float y) {
    Transform& t = coin.GetTransform();
    World& world = GetWorld();
    float x = t.Position().x;  // no lanes set: the coin keeps its X
    if (!trafficCarsSpawnLines.empty()) {
        int lane = world.random.Range(0, static_cast<int>(trafficCarsSpawnLines.size()));
        if (Transform* laneTransform = trafficCarsSpawnLines[static_cast<size_t>(lane)].Get())
            x = laneTransform->Position().x;
    }
    int ahead = world.random.Range(kPlaceMinMetres, kPlaceMaxMetres);
    Transform* player = playerVehicle.Get();
    // With the player at Z 1200 and a draw of 350 the coin lands at 1550; without a player the
    // draw is added to the coin's own Z.
    float z = (player ? player->Position().z : t.Position().z) + static_cast<float>(ahead);
    t.SetPosition({x, y, z});
}

void Kora_CoinsPooling::Initializing() {
    World& world = GetWorld();
    for (const auto& handle : coins) {
        const SceneObject* original = handle.Get();
        if (!original) {
            pooledObjects.emplace_back();  // keeps entry i made from coins[i]
            continue;
        }
        SceneObject* copy = world.Instantiate(*original, GetTransform().Position(),
                                              original->GetTransform().Rotation(), &Owner());
        // At local zero the copy sits on the pool object, so its height, and its X when there are
        // no lanes, come from the pool and not from the template.
        copy->GetTransform().SetLocalPosition(Vector3::Zero());
        Place(*copy, copy->GetTransform().Position().y);
        pooledObjects.emplace_back(copy);
    }
}

void Kora_CoinsPooling::OnFrame() { AnimateObjects(); }

void Kora_CoinsPooling::AnimateObjects() {
    Transform* player = playerVehicle.Get();
    if (!player) return;
    // Coins exist only after the spawn; a player set before that moves nothing.
    size_t count = std::min(coins.size(), pooledObjects.size());
    for (size_t i = 0; i < count; ++i) {
        SceneObject* coin = pooledObjects[i].Get();
        if (!coin) continue;
        Vector3 playerPos = player->Position();
        Vector3 coinPos = coin->GetTransform().Position();
        bool tooFar = Vector3::Distance(playerPos, coinPos) > distance;
        // The 3D distance is never less than the Z gap, so this test matters only when `distance`
        // is above 20: at 50, a coin straight behind by 21 m is moved by this test alone.
        bool passed = playerPos.z - coinPos.z > kBehindMetres;
        if (tooFar || passed) {
            Place(*coin, coinPos.y);
            coin->SetActive(true);
        }
    }
}

}  // namespace kora
