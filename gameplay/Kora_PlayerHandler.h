#pragma once
// The scoring and survival logic of the player's car; sits on every drivable car template beside
// the vehicle controller and the rigid body. Each frame of a play it measures the speed, drains the
// battery by speed, pays over-speed coins and, on the highway, near-miss coins with a combo. It
// ends the play through the gameplay handler on an empty battery, a dead zone, a crash into
// traffic or the magic box, and banks the play's coins into "PlayerCoins" when the play ends and
// again (only what is new) when the car is disabled.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "gameplay/Kora_GameplayHandler.h"

namespace kora {

class RigidBody;
struct RaycastHit;
class SceneObject;

class Kora_PlayerHandler : public Component {
public:
    Handle<RigidBody> rigid;                  // found at creation
    float speed = 0;                          // km/h: |velocity| × 3.6, updated while the play runs
    int totalCoins = 0;                       // coins earned in this play
    float totalEnergy = 100;                  // battery, percent 0..100
    int overSpeedCoins = 0;                   // pending in the current fast stretch (shown rounded up)
    float overSpeedCoinsFloat = 0;            // exact accumulator behind overSpeedCoins
    float energyConsumption = 2;              // percent per second at kFullDrainSpeedKmh and above
    std::string currentTrafficCarNameLeft;    // traffic car within reach on the left; "" = none
    std::string currentTrafficCarNameRight;   // the same on the right
    int nearMisses = 0;                       // near misses in this play
    int combo = 0;                            // near misses in a row, each within kComboWindowSeconds
    int maxCombo = 0;                         // highest combo of this play
    float comboTime = 0;                      // game seconds since the last near miss

    // Benchmarks and soak runs switch the battery off (the headless runner's --no-drain).
    static inline bool drainDisabled = false;
    // Benchmarks only (the runner's --no-crash): hits on traffic do not end the play.
    static inline bool crashDisabled = false;

    static constexpr float kFullDrainSpeedKmh = 60;      // fixed; not the over-speed threshold
    static constexpr float kOverSpeedCoinsPerSecond = 10;
    static constexpr float kComboWindowSeconds = 2;
    static constexpr float kNearMissReach = 1.25f;       // m, side rays from the centre of mass
    static constexpr float kGroundProbeLength = 10;      // m, ground settling ray
    static constexpr float kCrashImpactSpeed = 10;       // m/s of relative velocity
    static constexpr float kBatteryPickupPercent = 33;
    static constexpr const char* kCrashLayerName = "TrafficCar";

    static void Fields(FieldVisitor& f, Kora_PlayerHandler& c);

    // Points of a near miss at a combo (after counting it): 1 → 100, 2 → 133, 3 → 200, 30+ → 2000.
    static int NearMissPoints(int combo);

    // The steps of a frame, public so tests and tools can drive them one by one.
    void EnergyConsumption();  // battery drain by speed; an empty battery ends the play
    void CheckNearMiss();      // side rays, left then right
    void CheckGroundGap();     // settles the car on the ground below its first wheel
    void OverSpeed();          // accrues or banks over-speed coins
    // Adds the pending over-speed coins to totalCoins (the play ends with them).
    void BankOverSpeedCoins();
    // Adds to the stored "PlayerCoins" the part of totalCoins not yet added (pending over-speed
    // coins are not part of it). Runs when the play ends and when the car is disabled.
    void BankCoins();

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    // Nearest solid hit along the ray on every layer but ignore-raycast, skipping the car's own body.
    bool RayPastOwnBody(Vector3 origin, Vector3 direction, float length, RaycastHit& out) const;
    void CheckSide(bool left);
    void ScoreNearMiss(std::string& trackedName);
    void CoinPickup(int value, SceneObject& pickup);
    void PlayOneShot(const std::string& clipName, float volume);
    void ReportFigures() const;
    // Disables the car (and its engine when asked) and ends the play with `state`.
    void EndPlay(Kora_GameplayHandler::GameOverState state, bool bankOverSpeed, bool killEngine);

    int bankedCoins_ = 0;  // part of totalCoins already added to "PlayerCoins"
};

}  // namespace kora
