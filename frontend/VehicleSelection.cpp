/*
 * Runs the car shop: steps through display cars, sells locked ones for stored coins and starts the
 * chosen scene. ShowCar sets activeObjectIdx, and the price, ownership, arrows, purchase and start
 * all follow that index. Coins and ownership live in StoredSettings and are read again when
 * needed, so OnFrame can redraw the balance and the lock without being told of a change.
 * NextBtnFun opens a dialog for a car not yet owned, whose Yes leads to Purchase; for an owned car
 * it starts the StartScene routine.
 */
#include "frontend/VehicleSelection.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "frontend/ShowroomCar.h"
#include "gameplay/Kora_PlayerVehicles.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"

namespace kora {

KORA_REGISTER_COMPONENT(VehicleSelection);
KORA_UI_ACTION(VehicleSelection, LeftFun);
KORA_UI_ACTION(VehicleSelection, RightFun);
KORA_UI_ACTION(VehicleSelection, NextBtnFun);
KORA_UI_ACTION(VehicleSelection, UnlockYesFun);
KORA_UI_ACTION(VehicleSelection, UnlockNoBtn);
KORA_UI_ACTION(VehicleSelection, CashOKBtnFun);
KORA_UI_ACTION(VehicleSelection, BackButtonFun);
KORA_UI_ACTION(VehicleSelection, GiveReward);
KORA_UI_ACTION(VehicleSelection, showAd);
KORA_UI_ACTION(VehicleSelection, SaveFailedOKBtnFun);

Handle<VehicleSelection> VehicleSelection::instance;

namespace {
constexpr const char* kCoinsKey = "TotalEarning";
constexpr const char* kChosenCarKey = "SelectedVehicleIndex";
constexpr const char* kSceneKey = "SceneIndex";  // holds the scene's name
constexpr int kSoldCars = 7;                     // cars with an ownership key
constexpr int kRewardCoins = 100;

void SetShown(Handle<SceneObject>& o, bool shown) {
    if (SceneObject* obj = o.Get()) obj->SetActive(shown);
}

// Asks for activity in the hierarchy, so a dialog whose parent is hidden does not count as shown.
bool IsShown(const Handle<SceneObject>& o) {
    const SceneObject* obj = o.Get();
    return obj && obj->ActiveInHierarchy();
}

// Test hook: the seconds to hold a purchase between taking the coins and granting the car, so a
// test can kill the process right there. Unset (always, outside that test) holds nothing.
double PurchasePauseSeconds() {
    const char* text = std::getenv("KORA_TEST_PURCHASE_PAUSE");
    return text ? std::atof(text) : 0;
}
}  // namespace

void VehicleSelection::Fields(FieldVisitor& f, VehicleSelection& c) {
    f("mainCamera", c.mainCamera);
    f("isLocked", c.isLocked);
    f("price", c.price);
    f("totalEarningTxt", c.totalEarningTxt);
    f("cameraOffset", c.cameraOffset);
    f("lockedImage", c.lockedImage);
    f("activeObjectIdx", c.activeObjectIdx);
    f("rightButton", c.rightButton);
    f("leftButton", c.leftButton);
    f("vehicleList", c.vehicleList);
    f("vehicles", c.vehicles);
    f("Vehicle2Price", c.Vehicle2Price);
    f("Vehicle3Price", c.Vehicle3Price);
    f("Vehicle4Price", c.Vehicle4Price);
    f("Vehicle5Price", c.Vehicle5Price);
    f("Vehicle6Price", c.Vehicle6Price);
    f("Vehicle7Price", c.Vehicle7Price);
    f("unlockDialog", c.unlockDialog);
    f("insuficientCash", c.insuficientCash);
    f("vehiclepricetext", c.vehiclepricetext);
    f("loading", c.loading);
    f("buyBtn", c.buyBtn);
    f("i", c.i);
    f("rewardedfailed", c.rewardedfailed);
    f("rewardedsuccess", c.rewardedsuccess);
    f("carName", c.carName);
    f("vehicleNames", c.vehicleNames);
    f("turntable", c.turntable);
    f("turnDegreesPerSecond", c.turnDegreesPerSecond);
    f("unlockDialogText", c.unlockDialogText);
    f("saveFailedDialog", c.saveFailedDialog);
    f("saveFailedText", c.saveFailedText);
    f("keyboardControls", c.keyboardControls);
    f("backButton", c.backButton);
}

// --- stored state ---

std::optional<int> VehicleSelection::Coins() {
    const StoredSettings& store = StoredSettings::Current();
    // An int key reads back the same whatever the default; a text key (a hand-edited store, say)
    // reads back each default and is not a balance anyone can spend.
    const int value = store.GetInt(kCoinsKey, 0);
    // A missing key echoes each default as well, which is why HasKey is asked: without it a new
    // player would have no readable balance instead of 0.
    if (store.HasKey(kCoinsKey) && value != store.GetInt(kCoinsKey, 1)) return std::nullopt;
    return value;
}

// A balance that is not a number is shown just as it is stored, though it cannot be spent.
std::string VehicleSelection::CoinsShown() {
    const std::optional<int> coins = Coins();
    return coins ? std::to_string(*coins) : StoredSettings::Current().GetText(kCoinsKey);
}

// The price fields count cars from 1 and the index from 0, so index 1 is charged Vehicle2Price.
// Index 0 and those above 6 have no price and cannot be bought. The label in ShowCar comes from
// vehiclepricetext instead, so a changed price has to be changed in both places.
std::optional<int> VehicleSelection::ChargedPrice(int index) const {
    switch (index) {
        case 1:
            return Vehicle2Price;
        case 2:
            return Vehicle3Price;
        case 3:
            return Vehicle4Price;
        case 4:
            return Vehicle5Price;
        case 5:
            return Vehicle6Price;
        case 6:
            return Vehicle7Price;
        default:
            return std::nullopt;
    }
}

// Index 0 gives "SelectedVehicleIndex1" and index 6 gives "SelectedVehicleIndex7". The same word
// without a number is the key of the chosen car, so the number must stay. Changing this scheme
// would lose the cars players already own.
std::string VehicleSelection::OwnershipKey(int index) {
    if (index < 0 || index >= kSoldCars) return "";
    return "SelectedVehicleIndex" + std::to_string(index + 1);
}

// An index without a key counts as owned, so an eighth car (index 7) can be started without buying
// it.
bool VehicleSelection::Owns(int index) const {
    const std::string key = OwnershipKey(index);
    return key.empty() || StoredSettings::Current().GetInt(key, 0) != 0;
}

// --- hooks ---

void VehicleSelection::OnCreated() {
    instance = this;
    mainCamera = GetWorld().FindWithTag("MainCamera");
}

void VehicleSelection::OnEnabled() {
    // Filled at the first showing with a turntable, so code that copies the panel can still set
    // `turntable` before it shows it.
    if (vehicleList.empty()) FillFromCatalogue();
    // A panel shown again starts clean: no dialog or cover left over from the last visit.
    SetShown(unlockDialog, false);
    SetShown(insuficientCash, false);
    SetShown(loading, false);
    activeObjectIdx = 0;
    ShowCar(0);
    RefreshBalance();
    isLocked = false;
    StoredSettings& store = StoredSettings::Current();
    // The first car belongs to everybody. The check before the write spares the store a change at
    // each showing.
    if (store.GetInt(OwnershipKey(0), 0) != 1) store.SetInt(OwnershipKey(0), 1);
}

void VehicleSelection::OnDisabled() {
    // The cars stand outside the panel: hiding the shop takes its car off the turntable too.
    HideCars();
}

void VehicleSelection::OnFrame() {
    i = GetWorld().random.Range(1, 3);
    RefreshBalance();
    RefreshArrows();
    RefreshLock();
    if (keyboardControls) HandleKeys();
    // Unscaled time keeps the table turning even while the game's time scale is 0.
    if (Transform* table = turntable.Get())
        table->Rotate({0, turnDegreesPerSecond * Time().unscaledDeltaTime, 0}, false);
}

void VehicleSelection::OnDestroyed() {
    // Only the current holder clears the handle; if a newer shop has taken it over, that one stays
    // reachable.
    if (instance.Get() == this) instance.Reset();
}

// --- button operations ---

void VehicleSelection::LeftFun() {
    const int count = static_cast<int>(vehicleList.size());
    if (count == 0) return;
    // Wraps from the first car to the last. The min pulls back an index beyond the list: with 5
    // cars, 3 goes to 2 and 9 goes to 4.
    ShowCar(activeObjectIdx <= 0 ? count - 1 : std::min(activeObjectIdx - 1, count - 1));
}

void VehicleSelection::RightFun() {
    const int count = static_cast<int>(vehicleList.size());
    if (count == 0) return;
    // Wraps from the last car to the first; the max turns an index below zero into 0.
    ShowCar(activeObjectIdx >= count - 1 ? 0 : std::max(activeObjectIdx + 1, 0));
}

void VehicleSelection::NextBtnFun() {
    if (!Owns(activeObjectIdx)) {
        const std::optional<int> cost = ChargedPrice(activeObjectIdx);
        const std::optional<int> coins = Coins();
        // The offer needs a known price that is not negative and a readable balance that covers
        // it; failing any of these opens the other dialog. Nothing is charged here, as Purchase
        // does that after Yes.
        const bool affordable = cost && *cost >= 0 && coins && *coins >= *cost;
        if (affordable)
            if (Text* line = unlockDialogText.Get())
                line->text = ShownName(activeObjectIdx) + " costs $" + std::to_string(*cost) + " of your $" +
                             std::to_string(*coins) + " shop coins.";
        SetShown(affordable ? unlockDialog : insuficientCash, true);
        return;
    }
    if (IsRoutineRunning("StartScene")) return;  // a second press while the cover is up
    SetShown(loading, true);
    StartRoutine("StartScene", StartScene());
}

void VehicleSelection::UnlockYesFun() {
    // The dialog closes whether or not the sale went through; RefreshLock shows the outcome at the
    // next frame.
    Purchase();
    RefreshBalance();
    SetShown(unlockDialog, false);
}

void VehicleSelection::UnlockNoBtn() {
    SetShown(unlockDialog, false);
}

void VehicleSelection::CashOKBtnFun() {
    SetShown(insuficientCash, false);
}

void VehicleSelection::SaveFailedOKBtnFun() {
    SetShown(saveFailedDialog, false);
}

void VehicleSelection::BackButtonFun() {
    StartRoutine("Back", Back());
}

void VehicleSelection::GiveReward() {
    const std::optional<int> coins = Coins();
    if (!coins) {
        Log("VehicleSelection: \"TotalEarning\" holds text, not coins; the reward is not added over it");
        return;
    }
    // Compared before adding, because overflowing an int is undefined behaviour. A balance of
    // 2147483600 is above INT_MAX - 100, so it becomes 2147483647.
    StoredSettings::Current().SetInt(kCoinsKey,
                                     *coins > INT_MAX - kRewardCoins ? INT_MAX : *coins + kRewardCoins);
}

void VehicleSelection::showAd() {
    i = GetWorld().random.Range(1, 3);
    Log(i == 1 ? "VehicleSelection: rewarded video from the first ad source"
               : "VehicleSelection: rewarded video from the second ad source");
}

// --- private steps ---

void VehicleSelection::FillFromCatalogue() {
    Transform* table = turntable.Get();
    const Kora_PlayerVehicles* catalogue = Kora_PlayerVehicles::Instance();
    // The list then stays empty, and since OnEnabled fills an empty list, the next showing tries
    // again.
    if (!table || !catalogue) return;
    for (const Kora_PlayerVehicles::Vehicles& entry : catalogue->vehicles) {
        const SceneObject* original = entry.vehicle.Get();
        if (!original) {
            vehicleList.emplace_back();  // keeps the indexes in step with the catalogue
            continue;
        }
        SceneObject* car =
            GetWorld().Instantiate(*original, table->Position(), table->Rotation(), &table->Owner());
        MakeShowroomCar(*car);
        // Copies wait hidden until ShowCar picks one.
        car->SetActive(false);
        vehicleList.emplace_back(car);
    }
}

void VehicleSelection::HideCars() {
    for (Handle<SceneObject>& car : vehicleList) SetShown(car, false);
}

// Hides the whole row before showing one car, so no two stand on the table together. Cars, prices
// and names are separate lists that may differ in length, so each is checked by itself; a car
// without a price gets an empty label.
void VehicleSelection::ShowCar(int index) {
    activeObjectIdx = index;
    HideCars();
    // A negative index turns into a huge number here, so the tests below ask for index >= 0 first.
    const auto at = static_cast<size_t>(index);
    if (index >= 0 && at < vehicleList.size()) SetShown(vehicleList[at], true);
    if (Text* label = price.Get())
        label->text =
            index >= 0 && at < vehiclepricetext.size() ? "$" + std::to_string(vehiclepricetext[at]) : "";
    if (Text* label = carName.Get()) label->text = ShownName(index);
}

std::string VehicleSelection::ShownName(int index) const {
    const auto at = static_cast<size_t>(index);
    if (index < 0) return "";
    // A listed name wins, even an empty one; the object's own name serves only for cars beyond the
    // end of the list.
    if (at < vehicleNames.size()) return vehicleNames[at];
    const SceneObject* car = at < vehicleList.size() ? vehicleList[at].Get() : nullptr;
    return car ? car->name : "";
}

void VehicleSelection::HandleKeys() {
    const Input& input = GetWorld().input;
    const bool confirm = input.GetKeyDown("Return"), cancel = input.GetKeyDown("Escape");
    // Under the cover the keys do nothing, so the car cannot be changed from the keyboard while
    // StartScene waits.
    if (IsShown(loading)) return;
    // The dialog on top takes the keys; the panel under it waits.
    if (IsShown(saveFailedDialog)) {
        if (confirm || cancel) SaveFailedOKBtnFun();
    } else if (IsShown(insuficientCash)) {
        if (confirm || cancel) CashOKBtnFun();
    } else if (IsShown(unlockDialog)) {
        if (confirm) UnlockYesFun();
        if (cancel) UnlockNoBtn();
    } else if (cancel) {
        // Presses the button itself instead of calling BackButtonFun, so the key does whatever a
        // click on that button does.
        if (Button* back = backButton.Get()) back->Click();
    } else {
        // The arrow's visibility also gates its key, which keeps the keyboard from wrapping round
        // at the ends of the row.
        if (input.GetKeyDown("Left") && IsShown(leftButton)) LeftFun();
        if (input.GetKeyDown("Right") && IsShown(rightButton)) RightFun();
        if (confirm) NextBtnFun();
    }
}

void VehicleSelection::RefreshBalance() {
    if (Text* label = totalEarningTxt.Get()) label->text = "$" + CoinsShown();
}

void VehicleSelection::RefreshArrows() {
    const int last = static_cast<int>(vehicleList.size()) - 1;
    if (last < 0) {
        SetShown(leftButton, false);
        SetShown(rightButton, false);
        return;
    }
    // With 5 cars, indexes 1 to 3 show both arrows, 0 only the right one and 4 only the left one.
    if (activeObjectIdx != 0 && activeObjectIdx != last) {
        SetShown(leftButton, true);
        SetShown(rightButton, true);
    }
    if (activeObjectIdx == 0) {
        SetShown(leftButton, false);
        SetShown(rightButton, true);
    }
    if (activeObjectIdx == last) {
        SetShown(rightButton, false);
        SetShown(leftButton, true);
    }
}

void VehicleSelection::RefreshLock() {
    SetShown(buyBtn, false);
    SetShown(lockedImage, false);
    isLocked = false;
    if (!Owns(activeObjectIdx)) {
        SetShown(buyBtn, true);
        SetShown(lockedImage, true);
        isLocked = true;
    }
}

bool VehicleSelection::Purchase() {
    // Taken once, so that the price, the ownership check and the grant all concern the same car.
    const int index = activeObjectIdx;
    const std::optional<int> cost = ChargedPrice(index);
    if (!cost || Owns(index)) return false;  // an owned car is never charged twice
    if (*cost < 0) {
        Log("VehicleSelection: car " + std::to_string(index) + " has a negative price (" +
            std::to_string(*cost) + "); it is not sold");
        return false;
    }
    const std::optional<int> coins = Coins();
    // Checked again although NextBtnFun has done so, because the balance is read afresh here and
    // may have changed while the dialog was open.
    if (!coins || *coins < *cost) return false;

    StoredSettings& store = StoredSettings::Current();
    const double pause = PurchasePauseSeconds();
    // The two writes are grouped because the first without the second would take coins and give no
    // car. With 500 coins and a price of 200, the store goes to 300 coins and an ownership key of
    // 1.
    store.Atomically([&] {
        store.SetInt(kCoinsKey, *coins - *cost);
        if (pause > 0) {
            Log("VehicleSelection: coins taken, granting the car");
            std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        }
        store.SetInt(OwnershipKey(index), 1);
    });
    // A failed save does not take the sale back: nothing is refunded and the result is still true.
    // The dialog only warns the player.
    if (!store.Saved()) {
        Log("VehicleSelection: the purchase of car " + std::to_string(index) +
            " did not reach the disk: " + store.SaveError());
        if (Text* label = saveFailedText.Get())
            label->text = "The purchase is not saved on this device yet (" + store.SaveError() +
                          "). The game keeps trying; closing it first loses the purchase.";
        SetShown(saveFailedDialog, true);
    }
    return true;
}

Routine VehicleSelection::StartScene() {
    co_await WaitSeconds(1);
    StoredSettings& store = StoredSettings::Current();
    // Stored before the scene is loaded, so the choice is already there for it to read.
    store.SetInt(kChosenCarKey, activeObjectIdx);
    const std::string scene = store.GetText(kSceneKey);
    std::string error;
    if (scene.empty()) {
        Log("VehicleSelection: no scene chosen yet (\"SceneIndex\" is empty); the shop stays open");
    } else if (GetWorld().LoadScene(scene, &error)) {
        co_return;  // the cover stays up until the scene changes at the end of the frame
    } else {
        Log("VehicleSelection: cannot start \"" + scene + "\": " + error);
    }
    // Both failures end here and lift the cover, so the player can go on using the shop.
    SetShown(loading, false);
}

Routine VehicleSelection::Back() {
    co_await WaitSeconds(1);
    // The index is read after the wait, so the car hidden is the one on show by then. The range
    // check covers an empty list.
    const auto at = static_cast<size_t>(activeObjectIdx);
    if (activeObjectIdx >= 0 && at < vehicleList.size()) SetShown(vehicleList[at], false);
}

}  // namespace kora
