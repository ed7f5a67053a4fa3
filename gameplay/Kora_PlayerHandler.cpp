/*
 * Keeps the figures of a play for the player's car: speed, coins, battery, near misses and combo.
 * OnFrame measures the speed first, then runs the steps of the current mode, which depend on it;
 * trigger and collision callbacks bring in pickups and crashes. An empty battery, a dead zone, the
 * magic box and a crash end the play through EndPlay, which settles the coins before it tells the
 * gameplay handler. Coins gather in totalCoins, and BankCoins moves only the unpaid part to the
 * store.
 */
#include "gameplay/Kora_PlayerHandler.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "gameplay/GameAudio.h"
#include "gameplay/GameProperties.h"
#include "gameplay/Kora_Viewport.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/RunReport.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/storage/StoredSettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_PlayerHandler);

namespace {
constexpr float kNearMissVolume = 0.25f;
constexpr float kCoinVolume = 0.3f;
constexpr float kBatteryVolume = 1;

// One row of the table that OnTriggerEnter walks, so a further plain coin pickup needs a row and
// no new branch.
struct Pickup {
    const char* tag;
    int coins;
};
// Coin pickups by tag; the battery, dead zone and magic box have rows of their own.
constexpr Pickup kCoinPickups[] = {
    {"TwentyFiveCoins", 25},
    {"FiftyCoins", 50},
    {"HundredCoins", 100},
    {"FiveHundredCoins", 500},
};
constexpr int kMagicBoxCoins = 5000;
}  // namespace

void Kora_PlayerHandler::Fields(FieldVisitor& f, Kora_PlayerHandler& c) {
    f("rigid", c.rigid);
    f("speed", c.speed);
    f("totalCoins", c.totalCoins);
    f("totalEnergy", c.totalEnergy);
    f("overSpeedCoins", c.overSpeedCoins);
    f("overSpeedCoinsFloat", c.overSpeedCoinsFloat);
    f("energyConsumption", c.energyConsumption);
    f("currentTrafficCarNameLeft", c.currentTrafficCarNameLeft);
    f("currentTrafficCarNameRight", c.currentTrafficCarNameRight);
    f("nearMisses", c.nearMisses);
    f("combo", c.combo);
    f("maxCombo", c.maxCombo);
    f("comboTime", c.comboTime);
}

// A combo of 1 gives 0.67, raised to 1, so 100 points; 2 gives 1.33 and 133 points, the fraction
// being cut off; from 30 on the multiplier stays at 20 and the points at 2000.
int Kora_PlayerHandler::NearMissPoints(int combo) {
    // Single precision on purpose: the table of points (133, 266, 333...) follows from it.
    const float multiplier = std::clamp(static_cast<float>(combo) / 1.5f, 1.0f, 20.0f);
    return static_cast<int>(multiplier * 100.0f);
}

// A body on the car's own object wins over one on a child. Without either, rigid stays null: the
// speed then reads 0 and the side rays start from the car's position.
void Kora_PlayerHandler::OnCreated() {
    rigid = GetComponent<RigidBody>();
    if (!rigid) rigid = Owner().GetComponentInChildren<RigidBody>(true);
}

void Kora_PlayerHandler::OnEnabled() { CheckGroundGap(); }

bool Kora_PlayerHandler::RayPastOwnBody(Vector3 origin, Vector3 direction, float length, RaycastHit& out) const {
    // The rays start at or inside the car, whose own colliders must not count as what they meet.
    const unsigned mask = GetWorld().settings.AllLayersExcept(ProjectSettings::kIgnoreRaycastLayer);
    return Physics::RaycastPast(rigid.Get(), origin, direction, out, length, mask, TriggerInteraction::Ignore);
}

// Sets the car's height from the ground under the first wheel found. With the origin 0.4 above the
// wheel, ground at 0, radius 0.35 and suspension 0.2, the car goes to 0 + 0.4 + 0.35 + 0.1 = 0.85.
// Without a wheel, or with no ground within the probe's length, it stays where it is.
void Kora_PlayerHandler::CheckGroundGap() {
    WheelCollider* wheel = Owner().GetComponentInChildren<WheelCollider>(true);
    if (!wheel) return;
    Transform& car = GetTransform();
    const Vector3 wheelPosition = wheel->GetTransform().Position();
    const float gap = std::fabs(car.Position().y - wheelPosition.y);
    RaycastHit hit;
    if (!RayPastOwnBody(wheelPosition, Vector3::Down(), kGroundProbeLength, hit)) return;
    const Vector3 p = car.Position();
    car.SetPosition({p.x, hit.point.y + gap + wheel->radius + wheel->suspensionDistance / 2, p.z});
}

void Kora_PlayerHandler::OnFrame() {
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    if (!game || !game->gameStarted) return;
    // Metres per second to km/h: 25 m/s reads as 90. Set before the switch because drain,
    // over-speed and near misses use this frame's value.
    speed = rigid ? rigid->Velocity().Magnitude() * 3.6f : 0;
    switch (game->_gameType) {
        case Kora_GameplayHandler::GameType::freeRoamMode:
            EnergyConsumption();
            OverSpeed();
            break;
        case Kora_GameplayHandler::GameType::highwayMode:
            EnergyConsumption();
            CheckNearMiss();
            OverSpeed();
            // Time since the last near miss. CheckNearMiss has run by now and sets it back to 0 on
            // a score, so a miss in the very frame the window would close still extends the combo.
            // Running out clears combo but keeps maxCombo.
            comboTime += Time().deltaTime;
            if (comboTime >= kComboWindowSeconds) combo = 0;
            break;
        case Kora_GameplayHandler::GameType::arenaMode:
            break;
    }
    ReportFigures();
}

void Kora_PlayerHandler::EnergyConsumption() {
    if (!drainDisabled) {
        // The drain grows with speed up to kFullDrainSpeedKmh: standing still costs nothing, half
        // that speed costs half of energyConsumption per second, and going faster costs no more
        // than the full rate.
        const float share = std::clamp(speed / kFullDrainSpeedKmh, 0.0f, 1.0f);
        totalEnergy -= Time().deltaTime * energyConsumption * share;
    }
    // Tested before the clamp, which would lift a negative charge to 0 and hide that the battery
    // ran out.
    if (totalEnergy < 0) EndPlay(Kora_GameplayHandler::GameOverState::OutOfBattery, true, true);
    totalEnergy = std::clamp(totalEnergy, 0.0f, 100.0f);
}

void Kora_PlayerHandler::OverSpeed() {
    if (speed >= GameProperties().minimumSpeedForOverSpeed) {
        overSpeedCoinsFloat += Time().deltaTime * kOverSpeedCoinsPerSecond;
        // Rounded up, so the first moment over the threshold already shows 1 coin, and 12.3
        // gathered coins pay 13. The exact amount stays in the float, so that small frame times
        // add up.
        overSpeedCoins = static_cast<int>(std::ceil(overSpeedCoinsFloat));
    } else if (overSpeedCoins != 0) {
        // The first frame below the threshold pays out. Zeroing both counters keeps the next frame
        // from paying the same coins again.
        const int banked = overSpeedCoins;
        totalCoins += banked;
        if (Kora_Viewport* popup = Kora_Viewport::Instance()) popup->ShowPoints(banked);
        overSpeedCoins = 0;
        overSpeedCoinsFloat = 0;
    }
}

// The payout of OverSpeed without the pop-up, for a play that ends while still fast. It adds to
// totalCoins only; storing is left to BankCoins.
void Kora_PlayerHandler::BankOverSpeedCoins() {
    totalCoins += overSpeedCoins;
    overSpeedCoins = 0;
    overSpeedCoinsFloat = 0;
}

void Kora_PlayerHandler::CheckNearMiss() {
    CheckSide(true);
    CheckSide(false);
}

// A near miss counts when the car beside has been passed, not when it appears. While the ray meets
// traffic its name is remembered; the first clear ray on that side scores it and forgets it. Each
// side has its own name, so cars on the left and right are scored separately.
void Kora_PlayerHandler::CheckSide(bool left) {
    std::string& tracked = left ? currentTrafficCarNameLeft : currentTrafficCarNameRight;
    const Vector3 origin = rigid ? rigid->WorldCenterOfMass() : GetTransform().Position();
    const Vector3 right = GetTransform().Right();
    // Triggers are not seen: a ray that meets only triggers counts as a clear side.
    RaycastHit hit;
    if (RayPastOwnBody(origin, left ? -right : right, kNearMissReach, hit)) {
        SceneObject* object = hit.collider ? &hit.collider->Owner() : hit.object;
        const std::string& layerName = GameProperties().trafficCarsLayer;
        // An empty or unknown layer name gives a negative index, and then no car is tracked and no
        // near miss scored.
        const int trafficLayer = layerName.empty() ? -1 : GetWorld().settings.LayerIndex(layerName);
        // Any other solid (a guard rail) leaves the tracked car as it is.
        if (object && trafficLayer >= 0 && object->layer == trafficLayer) tracked = object->name;
        return;
    }
    // The speed at the moment the side clears decides. A car left behind too slowly is forgotten
    // without points, so speeding up later does not score it.
    if (!tracked.empty() && speed > GameProperties().minimumSpeedForOverSpeed) ScoreNearMiss(tracked);
    tracked.clear();
}

void Kora_PlayerHandler::ScoreNearMiss(std::string& trackedName) {
    comboTime = 0;
    ++nearMisses;
    // Raised before the points are worked out, so the first miss counts as a combo of 1.
    ++combo;
    if (maxCombo <= combo) maxCombo = combo;
    PlayOneShot(GameProperties().nearMissAudioClip, kNearMissVolume);
    const int points = NearMissPoints(combo);
    if (Kora_Viewport* popup = Kora_Viewport::Instance()) popup->ShowPoints(points);
    // The reference is to the side's own name field, so clearing it here ends the tracking of that
    // car.
    trackedName.clear();
    totalCoins += points;
}

void Kora_PlayerHandler::OnTriggerEnter(Collider& other) {
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    if (game && !game->gameStarted) return;
    SceneObject& volume = other.Owner();
    for (const Pickup& p : kCoinPickups)
        if (volume.CompareTag(p.tag)) {
            CoinPickup(p.coins, volume);
            ReportFigures();
            return;
        }
    if (volume.CompareTag("Battery")) {
        totalEnergy += kBatteryPickupPercent;  // capped at 100 by the next drain step
        // Hiding the pickup takes it out of play, so the same battery is not collected again.
        volume.SetActive(false);
        PlayOneShot(GameProperties().energyBuzz, kBatteryVolume);
    } else if (volume.CompareTag("DeadZone")) {
        EndPlay(Kora_GameplayHandler::GameOverState::GameOver, false, false);
    } else if (volume.CompareTag("MagicBox")) {
        // The coins are added first because EndPlay stores the total as it stands.
        CoinPickup(kMagicBoxCoins, volume);
        EndPlay(Kora_GameplayHandler::GameOverState::Win, false, false);
    }
    ReportFigures();
}

void Kora_PlayerHandler::CoinPickup(int value, SceneObject& pickup) {
    totalCoins += value;
    if (Kora_Viewport* popup = Kora_Viewport::Instance()) popup->ShowPoints(value);
    pickup.SetActive(false);
    PlayOneShot(GameProperties().earnedCoin, kCoinVolume);
}

void Kora_PlayerHandler::OnCollisionEnter(const Collision& collision) {
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    if (!game || !game->gameStarted || game->_gameType != Kora_GameplayHandler::GameType::highwayMode) return;
    // Light touches are ignored: the relative speed at impact counts, not the car's own speed.
    if (crashDisabled || collision.relativeVelocity.Magnitude() < kCrashImpactSpeed) return;
    const SceneObject* other = collision.collider ? &collision.collider->Owner() : collision.object;
    const int crashLayer = GetWorld().settings.LayerIndex(kCrashLayerName);
    if (!other || crashLayer < 0 || other->layer != crashLayer) return;
    // Asked last, so the gameplay handler hears only of hits that were hard enough and on the
    // crash layer.
    if (!game->TrafficCrash()) return;  // the car's grace after a continue; else the panel names the crash
    EndPlay(Kora_GameplayHandler::GameOverState::GameOver, true, true);
    ReportFigures();
}

// The order matters: pending over-speed coins join the total before it is stored, the car's
// controls are switched off, and the gameplay handler is told last, when the coins are settled.
void Kora_PlayerHandler::EndPlay(Kora_GameplayHandler::GameOverState state, bool bankOverSpeed, bool killEngine) {
    if (bankOverSpeed) BankOverSpeedCoins();
    // The play's coins are final now: a player who closes the game at the game-over panel keeps them.
    BankCoins();
    Owner().SendMessage("DisableController");
    if (killEngine) Owner().SendMessage("DisableEngine");
    if (Kora_GameplayHandler* game = Kora_GameplayHandler::Instance()) game->GameOver(state);
}

void Kora_PlayerHandler::OnDisabled() { BankCoins(); }

void Kora_PlayerHandler::BankCoins() {
    // Only what was not banked yet: a game over, a continue, a second game over and the car's
    // disabling (even disabled and enabled again) each pay what is new since the last, never twice.
    const int unbanked = totalCoins - bankedCoins_;
    if (unbanked == 0) return;
    StoredSettings& store = StoredSettings::Current();
    // Added in a wider type so that a nearly full purse cannot overflow before the clamp:
    // 2147483600 + 100 is stored as 2147483647.
    const long long sum = static_cast<long long>(store.GetInt("PlayerCoins", 0)) + unbanked;
    store.SetInt("PlayerCoins", static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
    bankedCoins_ = totalCoins;
}

void Kora_PlayerHandler::PlayOneShot(const std::string& clipName, float volume) {
    GameAudio::PlayOneShot(Owner(), clipName, volume);
}

void Kora_PlayerHandler::ReportFigures() const {
    // Only the play's car reports (showroom copies of the template carry a handler too).
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    if (!game || game->playerHandler.Get() != this) return;
    RunReport::Set("coins", static_cast<long long>(totalCoins));
    RunReport::Set("nearMisses", static_cast<long long>(nearMisses));
    RunReport::Set("maxCombo", static_cast<long long>(maxCombo));
}

}  // namespace kora
