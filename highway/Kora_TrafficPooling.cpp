/*
 * Fills a list of traffic cars when the player spawns and then keeps recycling those same cars
 * around the player. The spawn event stores the player's transform and creates the copies,
 * switched off; from then on the frame step sends cars outside the window around the player
 * through re-placement, which picks a lane and distance, tests for overlap and decides whether the
 * car is on. Creation, frame step, clearing and overlap test share one car list. An inactive car
 * stays in that list, so it gets another try once it falls outside the window.
 */
#include "highway/Kora_TrafficPooling.h"

#include <cmath>

#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "highway/Kora_BoundsExtension.h"
#include "highway/Kora_TrafficCarController.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_TrafficPooling);

void Kora_TrafficPooling::TrafficCars::Fields(FieldVisitor& f, TrafficCars& t) {
    f("trafficCar", t.trafficCar);
    f("frequence", t.frequence);
}

void Kora_TrafficPooling::Fields(FieldVisitor& f, Kora_TrafficPooling& c) {
    f("playerVehicle", c.playerVehicle);
    f("lines", c.lines);
    f("trafficCars", c.trafficCars);
    f("_trafficCars", c._trafficCars);
}

Kora_TrafficPooling* Kora_TrafficPooling::Instance() { return FindCachedInstance(instance); }

void Kora_TrafficPooling::OnEnabled() {
    // A second subscription would overwrite spawnToken_, and the first could then no longer be
    // cancelled.
    if (subscribed_) return;
    Handle<Kora_TrafficPooling> self(this);
    // The callback holds a handle instead of `this`, so a spawn event arriving after the pool is
    // gone does nothing.
    spawnToken_ = Kora_GameplayHandler::OnPlayerSpawned.Subscribe([self](Kora_PlayerHandler* player) {
        if (Kora_TrafficPooling* pool = self.Get()) pool->GameplayHandler_OnPlayerSpawned(player);
    });
    subscribed_ = true;
}

void Kora_TrafficPooling::OnDisabled() {
    if (!subscribed_) return;
    Kora_GameplayHandler::OnPlayerSpawned.Unsubscribe(spawnToken_);
    subscribed_ = false;
}

void Kora_TrafficPooling::GameplayHandler_OnPlayerSpawned(Kora_PlayerHandler* player) {
    // A null player leaves the earlier target in place, and the cars are created all the same.
    if (player) playerVehicle = &player->GetTransform();
    CreateTraffic();
}

void Kora_TrafficPooling::CreateTraffic() {
    World& world = GetWorld();
    Kora_GameplayHandler* handler = Kora_GameplayHandler::Instance();
    bool night = handler && handler->_dayType == Kora_GameplayHandler::DayType::night;

    auto createCopy = [&](const SceneObject& original) {
        const Vector3 position = original.GetTransform().Position();
        const Quaternion rotation = original.GetTransform().Rotation();
        SceneObject* copy = world.Instantiate(original, position, rotation);
        // Only copies with a controller enter the list. Any other copy is switched off below and
        // is never re-placed, because the frame step walks the list alone.
        if (auto* car = copy->GetComponent<Kora_TrafficCarController>())
            _trafficCars.emplace_back(car);
        else
            Logf("Kora_TrafficPooling: template \"%s\" has no Kora_TrafficCarController; its copy stays idle",
                 original.name.c_str());
        if (night) copy->SendMessage("EnableLights");
        copy->SetActive(false);
    };

    // An override of 0 makes no cars at all; a negative one falls through to the designer's
    // counts. With two templates A and B and an override of 5, the copies come out as A, B, A, B,
    // A.
    if (countOverride >= 0) {
        std::vector<const SceneObject*> templates;
        for (const TrafficCars& entry : trafficCars)
            if (const SceneObject* t = entry.trafficCar.Get()) templates.push_back(t);
        // Also keeps the modulo below from dividing by zero.
        if (templates.empty()) return;
        for (int i = 0; i < countOverride; ++i) createCopy(*templates[static_cast<size_t>(i) % templates.size()]);
        return;
    }
    for (const TrafficCars& entry : trafficCars) {
        const SceneObject* original = entry.trafficCar.Get();
        if (!original) continue;
        for (int i = 0; i < entry.frequence; ++i) createCopy(*original);
    }
}

void Kora_TrafficPooling::OnFrame() { AnimateTraffic(); }

void Kora_TrafficPooling::AnimateTraffic() {
    Transform* player = playerVehicle.Get();
    if (!player) return;
    // A re-placement moves only the car placed, so the player's place is read once.
    const float playerZ = player->Position().z;
    // Indexed: a re-placement never adds cars, but keep no iterator across calls out.
    for (size_t i = 0; i < _trafficCars.size(); ++i) {
        Kora_TrafficCarController* car = _trafficCars[i].Get();
        if (!car) continue;
        float carZ = car->GetTransform().Position().z;
        // Both limits are strict. With the player at Z 100, a car at 85 or 250 stays, while one at
        // 84 or 251 is re-placed. Active state is not checked, since this is also how inactive
        // cars get onto the road.
        if (carZ + kBehindMetres < playerZ || playerZ < carZ - kAheadMetres) ReAlignTraffic(*car);
    }
}

void Kora_TrafficPooling::ReAlignTraffic(Kora_TrafficCarController& realignableObject) {
    SceneObject& object = realignableObject.Owner();
    Transform& t = realignableObject.GetTransform();
    World& world = GetWorld();

    Vector3 position = t.Position();
    if (lines.empty()) {
        realignableObject.currentLine = 0;  // no lanes set: the car keeps its X
    } else {
        // The upper bound is exclusive, so four lanes give 0 to 3. If the chosen lane's handle is
        // unset, currentLine still takes the index but X stays as it was.
        int lane = world.random.Range(0, static_cast<int>(lines.size()));
        realignableObject.currentLine = lane;
        if (Transform* laneTransform = lines[static_cast<size_t>(lane)].Get()) position.x = laneTransform->Position().x;
    }
    int ahead = world.random.Range(kPlaceMinMetres, kPlaceMaxMetres);
    Transform* player = playerVehicle.Get();
    // With the player at Z 1000 the car lands between 1050 and 1149. Without a player the distance
    // counts from the car's own Z.
    position.z = (player ? player->Position().z : position.z) + static_cast<float>(ahead);

    // Whether the new place overlaps another car depends only on the volume's pose and the other
    // cars, so a car waiting off the road is placed and tested first and switched on only where it
    // fits: one landing on another car stays off, without all its parts (body, colliders, meshes,
    // lights, sound) switched on and straight off again.
    BoxCollider* trigger = realignableObject.triggerCollider.Get();
    bool tested = false;
    if (!object.ActiveSelf()) {
        // The pose has to be set before the test, which reads the trigger's world bounds at the
        // new place.
        t.SetPositionAndRotation(position, Quaternion::Identity());
        tested = true;
        // A car without a trigger volume cannot be tested and is switched on regardless.
        if (!trigger || !CheckIfClipping(*trigger)) object.SetActive(true);
    }
    // For a car that was already on, this is the actual move; one that was off has this pose
    // already.
    t.SetPositionAndRotation(position, Quaternion::Identity());

    // Sent only after the pose and currentLine are set, because the car starts its fresh lane
    // state from them.
    object.SendMessage("OnReAligned");
    RunReport::Add("realigns", 1);

    // A car that was already on is tested only here, after its move. `tested` spares the others a
    // second check.
    if (!tested && trigger && CheckIfClipping(*trigger)) object.SetActive(false);
}

void Kora_TrafficPooling::ClearAround(float z, float behindMetres, float aheadMetres) {
    for (size_t i = 0; i < _trafficCars.size(); ++i) {
        Kora_TrafficCarController* car = _trafficCars[i].Get();
        if (!car || !car->Owner().ActiveInHierarchy()) continue;
        const float carZ = car->GetTransform().Position().z;
        // Both ends are included: z 100 with 10 behind and 30 ahead covers 90 to 130. The new
        // place is measured from the player, not from `z`.
        if (carZ >= z - behindMetres && carZ <= z + aheadMetres) ReAlignTraffic(*car);
    }
}

float Kora_TrafficPooling::NearestLaneX(float x) const {
    float best = x, bestGap = -1;
    for (const auto& lane : lines) {
        const Transform* t = lane.Get();
        if (!t) continue;
        const float gap = std::fabs(t->Position().x - x);
        // A negative bestGap means no lane has been seen yet. The strict comparison lets the
        // earlier lane win a tie: for lanes at 2 and 6, x = 4 gives 2.
        if (bestGap < 0 || gap < bestGap) {
            best = t->Position().x;
            bestGap = gap;
        }
    }
    return best;
}

bool Kora_TrafficPooling::CheckIfClipping(const BoxCollider& trafficCarBound) const {
    const Transform& tested = trafficCarBound.GetTransform();
    const Bounds bounds = trafficCarBound.WorldBounds();
    for (const auto& handle : _trafficCars) {
        const Kora_TrafficCarController* car = handle.Get();
        if (!car) continue;
        // The tested car itself: the volume's transform is the car's or lies under it.
        bool own = false;
        // Walks up from the volume to the root, so the car is recognised however deep its volume
        // sits. Otherwise an active car would be compared with its own box.
        for (const Transform* p = &tested; p; p = p->Parent())
            if (p == &car->GetTransform()) own = true;
        if (own || !car->Owner().ActiveInHierarchy()) continue;
        const BoxCollider* other = car->triggerCollider.Get();
        if (!other) continue;
        if (Kora_BoundsExtension::ContainBounds(tested, bounds, other->WorldBounds())) return true;
    }
    return false;
}

}  // namespace kora
