/*
 * Runs the screen where the player browses characters, buys a locked one with coins, and moves on
 * or goes back. The handlers share CharactersIndex: the arrows move it, and the display, price,
 * purchase and Next act on it. Ownership is read from the stored settings and not cached for the
 * display, so the per-frame CheckLocks picks up a purchase by itself. Next and Back leave through
 * the WaitForLoading routine, which swaps panels after a delay and switches this object off.
 */
#include "frontend/CharacterSelectionScript.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "frontend/VehicleSelection.h"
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

namespace kora {

KORA_REGISTER_COMPONENT(CharacterSelectionScript);
KORA_UI_ACTION(CharacterSelectionScript, LeftButtonFun);
KORA_UI_ACTION(CharacterSelectionScript, RightButtonFun);
KORA_UI_ACTION(CharacterSelectionScript, Next);
KORA_UI_ACTION(CharacterSelectionScript, BuyButton);
KORA_UI_ACTION(CharacterSelectionScript, Yes);
KORA_UI_ACTION(CharacterSelectionScript, NO);
KORA_UI_ACTION(CharacterSelectionScript, OK);
KORA_UI_ACTION(CharacterSelectionScript, Back);
KORA_UI_ACTION(CharacterSelectionScript, OpenURL);

namespace {
constexpr const char* kCoinsKey = "TotalEarning";

// A handle that resolves to nothing is skipped, so a panel left unassigned in a scene does no harm
// to the callers.
void SetShown(const Handle<SceneObject>& o, bool shown) {
    if (SceneObject* obj = o.Get()) obj->SetActive(shown);
}

// Unset, or text that atof cannot read as a number, gives 0, which Purchase takes as no pause.
double PurchasePauseSeconds() {  // the shops' test hook; see CarSelectionScript
    const char* text = std::getenv("KORA_TEST_PURCHASE_PAUSE");
    return text ? std::atof(text) : 0;
}
}  // namespace

void CharacterSelectionScript::Fields(FieldVisitor& f, CharacterSelectionScript& c) {
    f("mainMenu", c.mainMenu);
    f("CharacterSelection", c.CharacterSelection);
    f("levelSelection", c.levelSelection);
    f("loadingPanel", c.loadingPanel);
    f("price", c.price);
    f("lockedImage", c.lockedImage);
    f("insufficientCashPanel", c.insufficientCashPanel);
    f("unlockPanel", c.unlockPanel);
    f("buyButton", c.buyButton);
    f("leftArrow", c.leftArrow);
    f("rightArrow", c.rightArrow);
    f("Characters", c.Characters);
    f("loadingBar", c.loadingBar);
    f("mainCamera", c.mainCamera);
    f("prices", c.prices);
    f("timeToLoad", c.timeToLoad);
    f("Earning", c.Earning);
    f("Cash", c.Cash);
    f("cameraOffset", c.cameraOffset);
}

std::string CharacterSelectionScript::OwnershipKey(int index) { return "Character" + std::to_string(index); }

bool CharacterSelectionScript::Owns(int index) const {
    return StoredSettings::Current().GetInt(OwnershipKey(index), 0) != 0;
}

void CharacterSelectionScript::OnCreated() { mainCamera = Camera::MainOf(GetWorld()); }

// The index goes back to 0 before ShowShown, after everything has been hidden, so one character at
// most is visible when the screen opens.
void CharacterSelectionScript::OnEnabled() {
    SetShown(leftArrow, false);
    Deactivateall();
    if (Text* t = Earning.Get()) t->text = VehicleSelection::CoinsShown() + "$";
    CharactersIndex = 0;
    ShowShown();
    StoredSettings& store = StoredSettings::Current();
    // Written only when the value is not already 1, so reopening the screen does not store it
    // again.
    if (store.GetInt(OwnershipKey(0), 0) != 1) store.SetInt(OwnershipKey(0), 1);
}

// Runs each frame and also straight after an arrow press, so the badge, price group and buy button
// match the new character at once. The logged index and state start at -1, which no real state
// equals, so the first check is logged too.
void CharacterSelectionScript::CheckLocks() {
    const bool owned = Owns(CharactersIndex);
    if (CharactersIndex != loggedIndex_ || static_cast<int>(owned) != loggedOwned_) {
        Log("CharacterSelectionScript: " + OwnershipKey(CharactersIndex) + (owned ? " owned" : " locked"));
        loggedIndex_ = CharactersIndex;
        loggedOwned_ = owned;
    }
    SetShown(lockedImage, false);
    SetShown(price, !owned);
    SetShown(lockedImage, !owned);
    SetShown(buyButton, !owned);
}

void CharacterSelectionScript::Deactivateall() {
    for (const Handle<SceneObject>& c : Characters) SetShown(c, false);
}

void CharacterSelectionScript::ShowShown() {
    const auto at = static_cast<size_t>(CharactersIndex);
    if (CharactersIndex >= 0 && at < Characters.size()) SetShown(Characters[at], true);
}

// A missing price leaves just "$", while a price of 300 shows "300$". A negative index would
// become a huge size_t and so fail the same bounds test.
void CharacterSelectionScript::ShowPrice() {
    const auto at = static_cast<size_t>(CharactersIndex);
    if (Text* t = Cash.Get()) t->text = (at < prices.size() ? std::to_string(prices[at]) : "") + "$";
}

// Everything is hidden before the index moves, because ShowShown turns one character on but turns
// none off. At index 0 the index stays put and the same character is shown again.
void CharacterSelectionScript::LeftButtonFun() {
    Deactivateall();
    if (CharactersIndex > 0) --CharactersIndex;
    ShowShown();
    CheckLocks();
    ShowPrice();
    SetShown(rightArrow, true);
    SetShown(leftArrow, CharactersIndex != 0);
}

void CharacterSelectionScript::RightButtonFun() {
    Deactivateall();
    const int count = static_cast<int>(Characters.size());
    if (CharactersIndex + 1 < count) ++CharactersIndex;
    ShowShown();
    CheckLocks();
    if (Owns(CharactersIndex)) Log("Index" + std::to_string(CharactersIndex));
    ShowPrice();
    // With three characters, a press at index 1 moves to 2, which equals 3 - 1, so the right arrow
    // disappears.
    SetShown(rightArrow, CharactersIndex != count - 1);
    SetShown(leftArrow, true);
}

void CharacterSelectionScript::Next() {
    if (StoredSettings::Current().GetInt(OwnershipKey(CharactersIndex), 0) != 1) {
        SetShown(unlockPanel, true);
        return;
    }
    // Next and Back use the same routine name, so once either has started the wait, further
    // presses of both are ignored and two target panels cannot be opened by them.
    if (IsRoutineRunning("WaitForLoading")) return;
    Deactivateall();
    SetShown(loadingPanel, true);
    StartRoutine("WaitForLoading", WaitForLoading(levelSelection));
}

void CharacterSelectionScript::BuyButton() {
    Log("CharacterSelectionScript: " + OwnershipKey(CharactersIndex) + " owned " +
        std::to_string(StoredSettings::Current().GetInt(OwnershipKey(CharactersIndex), 0)));
    if (!Purchase()) {
        SetShown(insufficientCashPanel, true);
        return;
    }
    if (Text* t = Earning.Get()) t->text = VehicleSelection::CoinsShown() + "$";
    // Hidden here for an immediate response; the price group and lock badge follow at the next
    // CheckLocks.
    SetShown(buyButton, false);
}

// Every check comes before the first write, so a false result leaves balance and ownership as they
// were. With 500 coins and a price of 300, 200 is stored; with 250 coins nothing changes.
bool CharacterSelectionScript::Purchase() {
    const int index = CharactersIndex;
    if (Owns(index)) return false;
    const auto at = static_cast<size_t>(index);
    // The index is tested against prices, not Characters, since the two lists can differ in
    // length. A negative price marks a character as not for sale, while 0 passes and costs
    // nothing.
    if (index < 0 || at >= prices.size() || prices[at] < 0) {
        Log("CharacterSelectionScript: character " + std::to_string(index) + " has no price; it is not sold");
        return false;
    }
    const int cost = prices[at];
    const std::optional<int> coins = VehicleSelection::Coins();
    // An empty balance is refused just like one that is too small, and must be tested first
    // because *coins needs a value.
    if (!coins || *coins < cost) return false;
    StoredSettings& store = StoredSettings::Current();
    const double pause = PurchasePauseSeconds();
    // The deduction and the grant belong in the same Atomically call; splitting them could leave
    // the coins taken without the character granted.
    store.Atomically([&] {
        store.SetInt(kCoinsKey, *coins - cost);
        if (pause > 0) {
            Log("CharacterSelectionScript: coins taken, granting the character");
            std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        }
        store.SetInt(OwnershipKey(index), 1);
    });
    // A save that has not gone through is only logged. The purchase still counts as made, so the
    // caller updates the balance text.
    if (!store.Saved())
        Log("CharacterSelectionScript: the purchase of character " + std::to_string(index) +
            " did not reach the disk yet: " + store.SaveError());
    return true;
}

void CharacterSelectionScript::Yes() {
    BuyButton();
    SetShown(unlockPanel, false);
}

void CharacterSelectionScript::NO() { SetShown(unlockPanel, false); }

void CharacterSelectionScript::OK() { SetShown(insufficientCashPanel, false); }

void CharacterSelectionScript::Back() {
    if (IsRoutineRunning("WaitForLoading")) return;
    Deactivateall();
    SetShown(loadingPanel, true);
    StartRoutine("WaitForLoading", WaitForLoading(mainMenu));
}

void CharacterSelectionScript::OpenURL(const std::string& url) { AddressOpener::Open(url); }

void CharacterSelectionScript::DoLoadingAnimation(Handle<SceneObject> panel) {
    StartRoutine("WaitForLoading", WaitForLoading(panel));
}

// The handle is taken by value because the coroutine outlives the call that starts it; a reference
// could dangle by the time the wait ends. The target panel is turned on before the loading panel
// goes, so there is no gap between them.
Routine CharacterSelectionScript::WaitForLoading(Handle<SceneObject> objectToActivate) {
    co_await WaitSeconds(timeToLoad);
    SetShown(objectToActivate, true);
    SetShown(loadingPanel, false);
    Owner().SetActive(false);
}

}  // namespace kora
