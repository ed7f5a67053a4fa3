/*
 * Runs a car carousel on top of the stored settings, which hold both the coin balance and the
 * ownership flags. The arrow handlers hide the cars, move the class-wide index, show the new car
 * and then refresh the lock widgets from that index. Buying goes from BuyButton, directly or
 * through Yes, into Purchase, which checks price and balance before it writes. Next and Back share
 * one named loading routine, which ends by deactivating this object. While enabled, the screen
 * listens for completed rewarded ads and adds coins for them.
 */
#include "frontend/CarSelectionScript.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <thread>

#include "frontend/AudioScript.h"
#include "frontend/LoadingDisplay.h"
#include "frontend/VehicleSelection.h"
#include "platform/anim/Tween.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/services/AddressOpener.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiActions.h"
#include "services/AdsPluginScript.h"

namespace kora {

KORA_REGISTER_COMPONENT(CarSelectionScript);
KORA_UI_ACTION(CarSelectionScript, LeftButtonFun);
KORA_UI_ACTION(CarSelectionScript, RightButtonFun);
KORA_UI_ACTION(CarSelectionScript, Next);
KORA_UI_ACTION(CarSelectionScript, BuyButton);
KORA_UI_ACTION(CarSelectionScript, Yes);
KORA_UI_ACTION(CarSelectionScript, NO);
KORA_UI_ACTION(CarSelectionScript, OK);
KORA_UI_ACTION(CarSelectionScript, Back);
KORA_UI_ACTION(CarSelectionScript, Showadd);
KORA_UI_ACTION(CarSelectionScript, OpenURL);
KORA_UI_ACTION(CarSelectionScript, SpecsChecker);

namespace {
constexpr const char* kCoinsKey = "TotalEarning";
constexpr int kRewardCoins = 100;
const Vector3 kStand{0, 0.15f, 0};  // where the shown car's body stands, world space

void SetShown(const Handle<SceneObject>& o, bool shown) {
    // An unset handle is skipped, so a scene may leave out widgets it does not have.
    if (SceneObject* obj = o.Get()) obj->SetActive(shown);
}

void Click() {
    if (AudioScript* audio = AudioScript::instance.Get()) audio->PlayClickSound();
}

// Test hook shared with the vehicle shop: seconds to hold a purchase between taking the coins and
// granting the car, so a test can kill the process right there. Unset outside that test.
double PurchasePauseSeconds() {
    const char* text = std::getenv("KORA_TEST_PURCHASE_PAUSE");
    // Text that is not a number gives 0 from atof, and Purchase then skips the pause.
    return text ? std::atof(text) : 0;
}
}  // namespace

void CarSelectionScript::Fields(FieldVisitor& f, CarSelectionScript& c) {
    f("mainMenu", c.mainMenu);
    f("vehicleSelection", c.vehicleSelection);
    f("levelSelection", c.levelSelection);
    f("loadingPanel", c.loadingPanel);
    f("price", c.price);
    f("lockedImage", c.lockedImage);
    f("insufficientCashPanel", c.insufficientCashPanel);
    f("unlockPanel", c.unlockPanel);
    f("buyButton", c.buyButton);
    f("leftArrow", c.leftArrow);
    f("rightArrow", c.rightArrow);
    f("Cars", c.Cars);
    f("loadingBar", c.loadingBar);
    f("mainCamera", c.mainCamera);
    f("prices", c.prices);
    f("timeToLoad", c.timeToLoad);
    f("loadingPercentageText", c.loadingPercentageText);
    f("Earning", c.Earning);
    f("Cash", c.Cash);
    f("cameraOffset", c.cameraOffset);
}

std::string CarSelectionScript::OwnershipKey(int index) { return "car" + std::to_string(index); }

bool CarSelectionScript::Owns(int index) const {
    return StoredSettings::Current().GetInt(OwnershipKey(index), 0) != 0;
}

// --- hooks ---

void CarSelectionScript::OnCreated() {
    mainCamera = Camera::MainOf(GetWorld());
    // The class-wide index may still hold a car from an earlier visit here; OnEnabled sets it to 0
    // and checks the locks again.
    CheckLocks();
    if (Text* t = Earning.Get()) t->text = VehicleSelection::CoinsShown() + "$";
}

void CarSelectionScript::OnEnabled() {
    if (AdsPluginScript* ads = AdsPluginScript::Instance()) {
        // Kept together with the token so that OnDisabled unsubscribes from the same object that
        // issued it.
        ads_ = ads;
        rewardToken_ = ads->rewardedAdComplete.Subscribe([this] { GiveReward(); });
    }
    SetShown(leftArrow, false);
    Deactivateall();
    vehicleIndex = 0;
    ShowShownCar();
    StoredSettings& store = StoredSettings::Current();
    // Granted before CheckLocks below, which would otherwise show car 0 as locked on a fresh
    // store. The test avoids a write when the flag is already 1.
    if (store.GetInt(OwnershipKey(0), 0) != 1) store.SetInt(OwnershipKey(0), 1);
    CheckLocks();
}

void CarSelectionScript::OnDisabled() {
    if (AdsPluginScript* ads = ads_.Get()) ads->rewardedAdComplete.Unsubscribe(rewardToken_);
    ads_.Reset();
    rewardToken_ = 0;
}

// --- carousel ---

void CarSelectionScript::CheckLocks() {
    SetShown(lockedImage, false);
    // Reads the current index, so callers must move vehicleIndex before calling this.
    const bool owned = Owns(vehicleIndex);
    SetShown(price, !owned);
    SetShown(lockedImage, !owned);
    SetShown(buyButton, !owned);
}

void CarSelectionScript::Deactivateall() {
    for (const Handle<SceneObject>& car : Cars) SetShown(car, false);
}

void CarSelectionScript::LeftButtonFun() {
    Deactivateall();
    if (AudioScript* audio = AudioScript::instance.Get()) audio->PlaySettingsClickSound();
    // Stops at the first car instead of wrapping round: from 1 it goes to 0, and the left arrow is
    // then hidden.
    if (vehicleIndex > 0) --vehicleIndex;
    ShowShownCar();
    CheckLocks();
    const auto at = static_cast<size_t>(vehicleIndex);
    // A car beyond the end of prices shows a bare "$" rather than reading past the vector.
    if (Text* t = Cash.Get()) t->text = (at < prices.size() ? std::to_string(prices[at]) : "") + "$";
    SetShown(rightArrow, true);
    SetShown(leftArrow, vehicleIndex != 0);
}

void CarSelectionScript::RightButtonFun() {
    Deactivateall();
    if (AudioScript* audio = AudioScript::instance.Get()) audio->PlaySettingsClickSound();
    const int count = static_cast<int>(Cars.size());
    // Stops at the last car: with 5 cars the index goes no higher than 4, where the right arrow
    // disappears.
    if (vehicleIndex + 1 < count) ++vehicleIndex;
    ShowShownCar();
    CheckLocks();
    const auto at = static_cast<size_t>(vehicleIndex);
    if (Text* t = Cash.Get()) t->text = (at < prices.size() ? std::to_string(prices[at]) : "") + " $ ";
    SetShown(rightArrow, vehicleIndex != count - 1);
    SetShown(leftArrow, true);
}

void CarSelectionScript::ShowShownCar() {
    const auto at = static_cast<size_t>(vehicleIndex);
    // Checked before indexing because the index is shared by the whole class while Cars belongs to
    // this scene's object.
    if (vehicleIndex < 0 || at >= Cars.size()) return;
    SceneObject* car = Cars[at].Get();
    if (!car) return;
    car->SetActive(true);
    // Only the first child is moved, in world space, so the car ends up on the stand wherever its
    // parent object is placed.
    if (SceneObject* body = car->Child(0)) body->GetTransform().SetPosition(kStand);
}

// --- buying ---

void CarSelectionScript::Next() {
    Click();
    if (StoredSettings::Current().GetInt(OwnershipKey(vehicleIndex), 0) != 1) {
        SetShown(unlockPanel, true);
        return;
    }
    if (IsRoutineRunning("WaitForLoading")) return;  // a second press while the cover is up
    Deactivateall();
    SetShown(loadingPanel, true);
    StartRoutine("WaitForLoading", WaitForLoading(levelSelection));
}

void CarSelectionScript::BuyButton() {
    Click();
    // False covers a car already owned, one without a price, an unreadable balance and too few
    // coins; none of these changes the store.
    if (!Purchase()) {
        SetShown(insufficientCashPanel, true);
        return;
    }
    // Read after Purchase, so it is the balance with the price already taken off.
    const std::string balance = VehicleSelection::CoinsShown();
    if (Text* t = Earning.Get()) {
        t->text = balance + "$";
        Tweens::Text(*t, " " + balance + " $ ", 0.4f, true, true);
    }
    SetShown(buyButton, false);
    // The car is owned now: its lock badge and price go too, not only at the next arrow press.
    CheckLocks();
}

bool CarSelectionScript::Purchase() {
    const int index = vehicleIndex;
    if (Owns(index)) return false;
    const auto at = static_cast<size_t>(index);
    // A price of 0 passes, a negative one does not. With 3 prices, car 3 and later ones are
    // refused here, before prices[at] is read for the cost.
    if (index < 0 || at >= prices.size() || prices[at] < 0) {
        Log("CarSelectionScript: car " + std::to_string(index) + " has no price; it is not sold");
        return false;
    }
    const int cost = prices[at];
    const std::optional<int> coins = VehicleSelection::Coins();
    if (!coins || *coins < cost) return false;

    StoredSettings& store = StoredSettings::Current();
    const double pause = PurchasePauseSeconds();
    // Both writes must stay inside this one change. With 250 coins and a price of 200, the balance
    // 50 and the ownership flag are stored together or not at all.
    store.Atomically([&] {
        store.SetInt(kCoinsKey, *coins - cost);
        if (pause > 0) {
            Log("CarSelectionScript: coins taken, granting the car");
            std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        }
        store.SetInt(OwnershipKey(index), 1);
    });
    // A failed save is only logged: the purchase stands in the settings, so the caller still gets
    // true and updates the screen.
    if (!store.Saved())
        Log("CarSelectionScript: the purchase of car " + std::to_string(index) +
            " did not reach the disk yet: " + store.SaveError());
    return true;
}

void CarSelectionScript::Yes() {
    // If the purchase is refused, BuyButton opens the not-enough-coins panel; closing the offer
    // afterwards leaves that panel up until OK.
    BuyButton();
    Click();
    SetShown(unlockPanel, false);
    CheckLocks();
}

void CarSelectionScript::NO() {
    Click();
    SetShown(unlockPanel, false);
    CheckLocks();
}

void CarSelectionScript::OK() {
    Click();
    SetShown(insufficientCashPanel, false);
}

// --- leaving, links, rewards ---

void CarSelectionScript::Back() {
    Click();
    // Next and Back start their routine under the same name, so whichever was pressed first blocks
    // the other until the transition ends.
    if (IsRoutineRunning("WaitForLoading")) return;
    // The turntable stands behind the screen we go back to: the shown car leaves with the carousel
    // (the index stays, so the level game still drives the last car chosen).
    Deactivateall();
    SetShown(loadingPanel, true);
    StartRoutine("WaitForLoading", WaitForLoading(mainMenu));
}

void CarSelectionScript::DoLoadingAnimation(Handle<SceneObject> panel) {
    // Runs the same transition to a panel the caller picks, but neither raises the loading cover
    // nor hides the cars first.
    StartRoutine("WaitForLoading", WaitForLoading(panel));
}

void CarSelectionScript::OpenURL(const std::string& url) {
    Click();
    AddressOpener::Open(url);
}

void CarSelectionScript::Showadd() {
    // No coins are added here; they come through GiveReward once the plugin raises
    // rewardedAdComplete.
    if (AdsPluginScript* ads = AdsPluginScript::Instance()) ads->ShowRewardedAd();
}

void CarSelectionScript::GiveReward() {
    const std::optional<int> coins = VehicleSelection::Coins();
    if (!coins) {
        Log("CarSelectionScript: \"TotalEarning\" holds text, not coins; the reward is not added over it");
        return;
    }
    // Compares by subtraction because adding first could overflow. A balance of 250 becomes 350,
    // while one less than 100 below INT_MAX is capped at INT_MAX.
    const int balance = *coins > INT_MAX - kRewardCoins ? INT_MAX : *coins + kRewardCoins;
    StoredSettings::Current().SetInt(kCoinsKey, balance);
    if (Text* t = Earning.Get()) {
        Tweens::Kill(*t);  // a purchase's count-up still running would overwrite the new balance
        t->text = std::to_string(balance);
    }
}

// The handle is taken by value, so the coroutine keeps its own copy across the wait; a reference
// could outlive the caller's variable.
Routine CarSelectionScript::WaitForLoading(Handle<SceneObject> objectToActivate) {
    if (Slider* bar = loadingBar.Get()) bar->SetValue(0);
    co_await LoadingDisplay::FillBar(loadingBar, loadingPercentageText, timeToLoad);
    // The target appears before the cover goes, so no moment is left with neither of them active.
    SetShown(objectToActivate, true);
    SetShown(loadingPanel, false);
    Owner().SetActive(false);  // last: hiding this object ends the routine
}

}  // namespace kora
