#pragma once
// Hand-placed pickups (batteries, coin bundles) under one group object. When first active it tags
// each direct child by its exact object name so the player handler can score it, then every 0.04 s
// of game time it spins the active pickups within 50 m of the player about their own up axis.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class Kora_CollectableObjects : public Component {
public:
    static constexpr float kSpinRangeMetres = 50;  // pickups strictly nearer than this spin
    static constexpr double kStepSeconds = 0.04;   // game seconds between spin steps

    Handle<Transform> player;                      // found by the tag "Player" when unset
    float distance = 0;                            // m, last measured pickup-to-player distance
    std::string batteryName = "Battery Name";      // object names the designer gave the pickups
    std::string twentyFiveDollarsName = "25 Coins Name";
    std::string fiftyDollarsName = "50 Coins Name";
    std::string hundredDollarsName = "100 Coins Name";
    std::string fiveHundredDollarsName = "500 Coins Name";
    std::vector<Handle<Transform>> collectableObjects;  // every direct child, in child order
    std::vector<Handle<Transform>> batteries;
    std::vector<Handle<Transform>> fiftyDollars;
    std::vector<Handle<Transform>> twentyFiveDollars;
    std::vector<Handle<Transform>> hundredDollars;
    std::vector<Handle<Transform>> fiveHundredDollars;
    float objectRotateSpeed = 100;                 // degrees per second of frame time

    static void Fields(FieldVisitor& f, Kora_CollectableObjects& c);

    void InitializeObjects();
    Routine AnimateObjects();

    void OnStart() override;
};

}  // namespace kora
