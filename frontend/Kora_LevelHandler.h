#pragma once
// Which driving modes the player owns. Each mode is shown by a scene object (a mode button); a
// mode not owned yet does not take presses and shows its child "Price Label" instead. Modes 0 and
// 1 are owned from the first launch; ownership is the existence of "OwnedModeIndex" + index.
//
// BuyMode charges the mode's price in "PlayerCoins" (the driving coins shown on the menu's
// balance) and grants the mode in one store change: a crash between the two cannot leave coins
// taken and no mode, or a mode and the coins kept. Purchase only grants, for callers that have
// charged already.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;

class Kora_LevelHandler : public Component {
public:
    std::vector<Handle<SceneObject>> modes;   // one per mode, in mode-index order
    std::vector<Handle<SceneObject>> levels;  // kept for the designer; read by nothing
    std::vector<int> modePrices;              // coins per mode; a missing price reads 0
    std::string notEnoughCoinsText = "Not enough coins";

    static void Fields(FieldVisitor& f, Kora_LevelHandler& c);

    static bool Owns(int index);
    int PriceOf(int index) const;

    void Check();
    void Purchase(int index);
    // True when the mode is owned afterwards. One coin short (or a negative balance) changes
    // nothing and shows the not-enough-coins message (Kora_Error) when the scene has one.
    bool BuyMode(int index);
    void Buy(int index) { BuyMode(index); }  // for buttons ("BuyMode")

    // Tests only: called inside the store change, after the coins are taken and before the mode
    // is granted (a test kills the process there).
    static inline std::function<void()> betweenChargeAndGrantForTests;

    void OnCreated() override;
    void OnStart() override { Check(); }

private:
    static std::string Key(int index);
};

}  // namespace kora
