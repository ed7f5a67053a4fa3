#pragma once
// The vehicle shop panel: one car at a time with left and right arrows, its price, a lock mark and a
// buy button over a car not yet owned, the shop's own coin balance ("TotalEarning", not the driving
// modes' "PlayerCoins"), a buy confirmation and a not-enough-coins message. Next on an owned car
// stores it as the chosen car and starts the scene the menu stored under "SceneIndex".
//
// Car k (k = 1..5) is owned when "SelectedVehicleIndex<k>" is 1; the first car is granted every
// time the panel is shown and cars past the fifth are always owned. Ownership and coins are read
// from the stored settings every frame, so changes made elsewhere show within a frame.
//
// A purchase takes the coins and grants the car in one all-or-nothing change of the stored
// settings: a crash or a kill in between leaves both as they were. When the change could not reach
// the disk the player is told so (saveFailedDialog) instead of being shown a finished purchase.
//
// The cars on show are `vehicleList`; left empty, the shop fills it when first shown with still
// copies of the vehicle catalogue's cars on `turntable`, in catalogue order, so the index of the car
// shown is the index the gameplay reads back.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class Button;
class SceneObject;
class Text;
class Transform;

class VehicleSelection : public Component {
public:
    Handle<SceneObject> mainCamera;  // the object tagged "MainCamera", found at creation
    bool isLocked = false;           // the car shown is not owned yet; recomputed every frame
    Handle<Text> price;              // "$" + the shown price
    Handle<Text> totalEarningTxt;    // "$" + the shop's balance
    Vector3 cameraOffset;
    Handle<SceneObject> lockedImage;  // lock mark over a car not owned
    int activeObjectIdx = 0;          // the car shown, 0-based
    Handle<SceneObject> rightButton, leftButton;
    std::vector<Handle<SceneObject>> vehicleList;  // the cars on show, one per index
    std::vector<Handle<SceneObject>> vehicles;
    int Vehicle2Price = 0, Vehicle3Price = 0, Vehicle4Price = 0, Vehicle5Price = 0;  // charged, cars 1..4
    int Vehicle6Price = 0, Vehicle7Price = 0;  // the gadget cars, 5 and 6
    Handle<SceneObject> unlockDialog;                                                // buy confirmation
    Handle<SceneObject> insuficientCash;                                             // not enough coins
    std::vector<int> vehiclepricetext;  // shown on the price label, one per index
    Handle<SceneObject> loading;        // cover shown while the chosen scene starts
    Handle<SceneObject> buyBtn;         // shown over a car not owned
    int i = 0;                          // a random 1 or 2, drawn every frame
    Handle<SceneObject> rewardedfailed, rewardedsuccess;

    // --- additions of this game ---
    Handle<Text> carName;                   // the shown car's name
    std::vector<std::string> vehicleNames;  // names to show per index; else the car object's name
    Handle<Transform> turntable;            // where the shop places its own cars when vehicleList is empty
    float turnDegreesPerSecond = 20;        // the turntable's spin, real time
    Handle<Text> unlockDialogText;          // the buy confirmation's line: which car, what it costs
    Handle<SceneObject> saveFailedDialog;   // "the purchase could not be saved"
    Handle<Text> saveFailedText;            // its message, with the reason
    // Keys while the panel is up: Left/Right step the cars, Return is Next (or Yes / OK in a dialog),
    // Escape closes a dialog or presses backButton. Off by default so a menu that already routes
    // keys to its panels does not get each press twice.
    bool keyboardControls = false;
    Handle<Button> backButton;

    static Handle<VehicleSelection> instance;  // the last shop created

    static void Fields(FieldVisitor& f, VehicleSelection& c);

    // --- button operations ---
    void LeftFun();
    void RightFun();
    void NextBtnFun();
    void UnlockYesFun();
    void UnlockNoBtn();
    void CashOKBtnFun();
    void BackButtonFun();
    void GiveReward();
    void showAd();
    void SaveFailedOKBtnFun();

    // The stored "TotalEarning" when it is a 32-bit whole number; empty when the key holds text.
    static std::optional<int> Coins();
    // What the balance label shows after "$": the number, or the stored text as it is.
    static std::string CoinsShown();
    // The price charged for the car at `index` (1..4); nullopt for an index that is not sold.
    std::optional<int> ChargedPrice(int index) const;
    // The stored ownership key of the car at `index`, or "" for a car that is always owned.
    static std::string OwnershipKey(int index);
    bool Owns(int index) const;

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void FillFromCatalogue();
    void ShowCar(int index);
    std::string ShownName(int index) const;
    void HideCars();
    void RefreshBalance();
    void RefreshArrows();
    void RefreshLock();
    void HandleKeys();
    bool Purchase();  // false when nothing was bought
    Routine StartScene();
    Routine Back();
};

}  // namespace kora
