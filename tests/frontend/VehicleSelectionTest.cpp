// The vehicle shop: arrows, lock marks, the purchase dialogs and the purchase itself against the
// stored settings, starting the stored scene, and the cars it places on its turntable.
#include <gtest/gtest.h>

#include <climits>

#include "frontend/VehicleSelection.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

// Drives the shop component through its public handlers in a small built scene, then compares what
// is visible, what the labels say and what the settings store holds. A test seeds the store where
// it needs to, MakeShop builds the panel, labels and cars, and the test calls the handlers
// directly and steps frames between them. The store outlives the world, so a test that loops over
// cases must clear what the last case left. Ownership keys count from one and list indices from
// zero: vehicleList[1] is owned when SelectedVehicleIndex2 is 1.
class VehicleSelectionTest : public test::GameplayFixture {
protected:
    // A shop over `cars` plain objects, prices 500 / 1000 / 2000 / 4000 for cars 1..4.
    VehicleSelection* MakeShop(int cars = 3, bool shown = true) {
        // A world the test has already made is kept, because it may hold objects the shop is to
        // use, such as the turntable.
        if (!world) MakeWorld();
        auto object = [&](const char* name) { return world->CreateObject(name); };
        auto label = [&](const char* name) { return object(name)->AddComponent<Text>(); };
        SceneObject* panel = object("Shop");
        // The panel stays inactive while its fields are filled, so that whatever the shop does on
        // being shown finds its labels, cars and prices in place.
        panel->SetActive(false);
        shop = panel->AddComponent<VehicleSelection>();
        shop->price = label("Price");
        shop->totalEarningTxt = label("Balance");
        shop->carName = label("CarName");
        shop->saveFailedText = label("SaveFailedText");
        shop->unlockDialogText = label("UnlockText");
        // Only cars 0 and 1 get a name here. The purchase test counts on that: it expects the
        // dialog to call the third one Car2, like its object.
        shop->vehicleNames = {"Buggy", "Pickup"};
        for (auto [field, name] : {std::pair{&shop->lockedImage, "Lock"},
                                   {&shop->rightButton, "Right"},
                                   {&shop->leftButton, "Left"},
                                   {&shop->unlockDialog, "Unlock"},
                                   {&shop->insuficientCash, "NotEnough"},
                                   {&shop->loading, "Loading"},
                                   {&shop->buyBtn, "Buy"},
                                   {&shop->saveFailedDialog, "SaveFailed"}}) {
            SceneObject* o = object(name);
            // All but the arrows start hidden, so a dialog, lock mark or Buy button that a test
            // sees was put up by the shop itself.
            if (field != &shop->rightButton && field != &shop->leftButton) o->SetActive(false);
            *field = o;
        }
        for (int i = 0; i < cars; ++i)
            shop->vehicleList.emplace_back(object(("Car" + std::to_string(i)).c_str()));
        // The number in a price field counts from one, so Vehicle2Price belongs to vehicleList[1].
        // The table below goes by list index, with 0 for the first car.
        shop->Vehicle2Price = 500, shop->Vehicle3Price = 1000, shop->Vehicle4Price = 2000,
        shop->Vehicle5Price = 4000;
        shop->vehiclepricetext = {0, 500, 1000, 2000, 4000};
        if (shown) panel->SetActive(true);
        return shop;
    }

    // A name that no object carries also counts as not shown, so names checked with EXPECT_FALSE
    // must match those given in MakeShop.
    bool Shown(const char* name) const {
        SceneObject* o = world->Find(name);
        return o && o->ActiveInHierarchy();
    }
    // The odd default tells a missing key apart from a balance of 0.
    int Coins() { return Store().GetInt("TotalEarning", -12345); }

    VehicleSelection* shop = nullptr;
};

// The handlers are called directly, so a press counts even where its arrow is hidden; only that
// way can the wrap at either end be reached.
TEST_F(VehicleSelectionTest, ArrowsWrapAtBothEndsAndHideAtTheEnds) {
    MakeShop(3);
    Frame();
    EXPECT_TRUE(Shown("Car0"));
    EXPECT_FALSE(Shown("Left"));
    EXPECT_TRUE(Shown("Right"));
    EXPECT_EQ(shop->price->text, "$0");

    struct Step {
        bool pressRight;  // else the left arrow
        int index;
        bool left, right;
        const char* price;
    };
    const Step steps[] = {
        {false, 2, true, false, "$1000"},  // wraps from the first to the last
        {true, 0, false, true, "$0"},      // and from the last to the first
        {true, 1, true, true, "$500"},
        {true, 2, true, false, "$1000"},
    };
    // Each step starts from the index the one before it left: 0, then 2, 0, 1 and 2.
    for (const Step& s : steps) {
        if (s.pressRight)
            shop->RightFun();
        else
            shop->LeftFun();
        Frame();
        EXPECT_EQ(shop->activeObjectIdx, s.index);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Shown(("Car" + std::to_string(i)).c_str()), i == s.index);
        EXPECT_EQ(Shown("Left"), s.left);
        EXPECT_EQ(Shown("Right"), s.right);
        EXPECT_EQ(shop->price->text, s.price);
    }
}

// Index 0 is both the first and the last car here, and the arrows take the state of the last one,
// as at index 2 in a shop of three.
TEST_F(VehicleSelectionTest, WithASingleCarOnlyTheLeftArrowShows) {
    MakeShop(1);
    Frame();
    shop->RightFun();
    Frame();
    EXPECT_EQ(shop->activeObjectIdx, 0);
    EXPECT_TRUE(Shown("Left"));
    EXPECT_FALSE(Shown("Right"));
}

TEST_F(VehicleSelectionTest, TheFirstCarIsOwnedOnEveryShowingAndTheOthersCarryLocks) {
    MakeShop(3);
    Frame();
    // The test stores no ownership itself; showing the shop is what marks the first car as bought.
    EXPECT_EQ(Store().GetInt("SelectedVehicleIndex1"), 1);
    EXPECT_FALSE(shop->isLocked);
    shop->NextBtnFun();  // owned: no dialog, the start routine instead
    EXPECT_FALSE(Shown("Unlock"));
    EXPECT_FALSE(Shown("NotEnough"));
    EXPECT_TRUE(Shown("Loading"));

    shop->RightFun();
    Frame();
    EXPECT_TRUE(shop->isLocked);
    EXPECT_TRUE(Shown("Lock"));
    EXPECT_TRUE(Shown("Buy"));
    Store().SetInt("SelectedVehicleIndex2", 1);  // bought elsewhere: the next frame knows
    Frame();
    EXPECT_FALSE(shop->isLocked);
    EXPECT_FALSE(Shown("Lock"));
}

// The balance runs 1499 - 1000 = 499, which is one short of 500 and buys nothing more, and later
// 500 - 500 = 0.
TEST_F(VehicleSelectionTest, BuyingWithExactlyThePriceLeavesNothingAndOneCoinShortChangesNothing) {
    Store().SetInt("TotalEarning", 1499);
    MakeShop(3);
    Frame();
    shop->RightFun();
    shop->RightFun();  // car 2, 1000
    Frame();
    shop->NextBtnFun();
    ASSERT_TRUE(Shown("Unlock"));
    EXPECT_EQ(shop->unlockDialogText->text, "Car2 costs $1000 of your $1499 shop coins.");
    shop->UnlockYesFun();
    Frame();
    EXPECT_FALSE(Shown("Unlock"));
    EXPECT_EQ(Coins(), 499);
    EXPECT_EQ(Store().GetInt("SelectedVehicleIndex3"), 1);
    EXPECT_EQ(shop->totalEarningTxt->text, "$499");
    EXPECT_FALSE(shop->isLocked);
    shop->UnlockYesFun();  // a second press charges nothing for a car already owned
    EXPECT_EQ(Coins(), 499);

    shop->LeftFun();  // car 1, 500: one coin short
    Frame();
    shop->NextBtnFun();
    EXPECT_FALSE(Shown("Unlock"));
    EXPECT_TRUE(Shown("NotEnough"));
    // UnlockYesFun checks the balance itself and doesn't rely on the dialog having been offered.
    shop->UnlockYesFun();  // even if the purchase is asked for anyway
    EXPECT_EQ(Coins(), 499);
    EXPECT_EQ(Store().GetInt("SelectedVehicleIndex2"), 0);
    shop->CashOKBtnFun();
    EXPECT_FALSE(Shown("NotEnough"));

    Store().SetInt("TotalEarning", 500);  // exactly the price
    // The label follows the store on the next frame, even when something other than the shop
    // changed the balance.
    Frame();
    EXPECT_EQ(shop->totalEarningTxt->text, "$500");
    shop->NextBtnFun();
    ASSERT_TRUE(Shown("Unlock"));
    shop->UnlockYesFun();
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Store().GetInt("SelectedVehicleIndex2"), 1);
    EXPECT_EQ(Store().GetInt("PlayerCoins", -1), -1);  // the driving modes' balance is another one
    EXPECT_FALSE(Shown("SaveFailed"));
}

// A balance that isn't a number in int range is shown character for character but can't pay for
// anything, and the refused purchase must not overwrite the stored text.
TEST_F(VehicleSelectionTest, StrangeBalancesBuyNothingAndShowAsStored) {
    struct Case {
        const char* stored;  // an int, or text when it is not a number in range
        bool text;
        const char* shown;
        bool buys;
    };
    const Case cases[] = {
        {"-50", false, "$-50", false},
        {"99999999999", true, "$99999999999", false},
        {"lots", true, "$lots", false},
        {"2147483647", false, "$2147483647", true},  // the top of the range still buys, and stays in range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Dropping the world makes MakeShop build a fresh scene, so no dialog from the previous
        // case is still open.
        world.reset();
        // Ownership stays in the store between cases; without this reset a car bought in one case
        // would no longer be for sale in the next.
        Store().SetInt("SelectedVehicleIndex2", 0);
        if (c.text)
            Store().SetText("TotalEarning", c.stored);
        else
            Store().SetInt("TotalEarning", std::stoi(c.stored));
        MakeShop(3);
        shop->RightFun();
        Frame();
        EXPECT_EQ(shop->totalEarningTxt->text, c.shown);
        shop->NextBtnFun();
        EXPECT_EQ(Shown("Unlock"), c.buys);
        EXPECT_EQ(Shown("NotEnough"), !c.buys);
        shop->UnlockYesFun();
        EXPECT_EQ(Store().GetInt("SelectedVehicleIndex2"), c.buys ? 1 : 0);
        if (c.buys) {
            EXPECT_EQ(Coins(), INT_MAX - 500);
        }
        if (c.text) {
            EXPECT_EQ(Store().GetText("TotalEarning"), c.stored);  // left as it was
        }
    }
}

TEST_F(VehicleSelectionTest, APurchaseThatDidNotReachTheDiskSaysSo) {
    // A path can't lead on through a plain file, so the data folder below it can't be created and
    // nothing can be written there.
    Write("blocker", "a file where the data folder should be");
    StoredSettings::Open(dir / "blocker" / "data");  // nowhere to save
    Store().SetInt("TotalEarning", 800);
    MakeShop(3);
    shop->RightFun();
    Frame();
    shop->NextBtnFun();
    shop->UnlockYesFun();
    // The purchase still stands in memory, 800 - 500 = 300; only the failed save is reported.
    EXPECT_EQ(Coins(), 300);
    EXPECT_TRUE(Shown("SaveFailed"));
    EXPECT_NE(shop->saveFailedText->text.find("not saved on this device"), std::string::npos);
    shop->SaveFailedOKBtnFun();
    EXPECT_FALSE(Shown("SaveFailed"));
}

TEST_F(VehicleSelectionTest, NextOnAnOwnedCarStoresItAndStartsTheStoredSceneOneSecondLater) {
    Store().SetText("SceneIndex", "Play");
    Store().SetInt("SelectedVehicleIndex3", 1);
    MakeShop(3);
    Frame();
    // One step left from car 0 wraps to car 2, whose ownership was stored above under the key
    // ending in 3.
    shop->LeftFun();  // car 2, owned
    shop->NextBtnFun();
    Frames(30);
    // The chosen car is written when the wait ends, not at the press, so halfway through neither
    // the key nor the scene has changed.
    EXPECT_FALSE(Store().HasKey("SelectedVehicleIndex"));
    EXPECT_EQ(world->ActiveSceneName(), "");
    Frames(40);
    // This key holds the list index counted from zero, unlike the ownership keys.
    EXPECT_EQ(Store().GetInt("SelectedVehicleIndex", -1), 2);
    EXPECT_EQ(world->ActiveSceneName(), "Play");
}

TEST_F(VehicleSelectionTest, AnEmptyOrBrokenStoredSceneKeepsTheShopOpen) {
    for (const char* scene : {"", "NoSuchScene"}) {
        SCOPED_TRACE(scene);
        world.reset();
        // Without clearing, a message from the earlier case would still be in the record for the
        // check at the end.
        LogRecord::Clear();
        Store().SetText("SceneIndex", scene);
        MakeShop(3);
        Frame();
        shop->NextBtnFun();
        Frames(70);
        EXPECT_FALSE(Shown("Loading"));  // the cover comes down: the shop is usable again
        EXPECT_TRUE(Shown("Shop"));
        // The choice of car is stored even though no scene starts.
        EXPECT_EQ(Store().GetInt("SelectedVehicleIndex", -1), 0);
        EXPECT_TRUE(LogRecord::Contains(*scene ? "cannot start \"NoSuchScene\"" : "\"SceneIndex\" is empty"));
    }
}

TEST_F(VehicleSelectionTest, HidingThePanelTakesItsCarOffTheTurntable) {
    MakeShop(3);
    Frame();
    EXPECT_TRUE(Shown("Car0"));
    // The cars are root objects, not children of the panel, so hiding it doesn't hide them by
    // itself: the shop has to do it.
    world->Find("Shop")->SetActive(false);
    EXPECT_FALSE(Shown("Car0"));
}

TEST_F(VehicleSelectionTest, FillsItsTurntableFromTheCatalogueInOrder) {
    Write("prefabs/Buggy.json",
          R"({"root": {"name": "Buggy", "components": [{"type": "RigidBody", "mass": 150}]}})");
    Write("assets/Kora_PlayerVehicles.json", R"({"type": "Kora_PlayerVehicles", "vehicles": [
      {"vehicle": "prefab:PlayerCar"}, {"vehicle": "prefab:Buggy"}]})");
    MakeWorld();
    SceneObject* table = world->CreateObject("Turntable");
    // No cars are handed over and the panel stays hidden, so the list starts empty and the
    // turntable is set before the shop is first shown.
    MakeShop(0, false);
    shop->turntable = &table->GetTransform();
    shop->Owner().SetActive(true);
    Frame();
    ASSERT_EQ(shop->vehicleList.size(), 2u);
    EXPECT_EQ(shop->vehicleList[1]->name, "Buggy");
    EXPECT_EQ(shop->vehicleList[0]->Parent(), table);
    EXPECT_TRUE(shop->vehicleList[0]->ActiveSelf());
    EXPECT_FALSE(shop->vehicleList[1]->ActiveSelf());
    // A kinematic body isn't moved by gravity or contacts, so a car on display stays where it was
    // placed.
    EXPECT_TRUE(shop->vehicleList[1]->GetComponent<RigidBody>()->isKinematic);
    EXPECT_EQ(VehicleSelection::instance.Get(), shop);
}

TEST_F(VehicleSelectionTest, RewardsAddAHundredWithoutPassingTheTopOfTheRange) {
    MakeShop(3);
    // The second pair would reach INT_MAX + 50, and signed overflow is undefined in C++, so the
    // reward has to stop at INT_MAX.
    for (auto [before, after] : {std::pair{0, 100}, {INT_MAX - 50, INT_MAX}}) {
        Store().SetInt("TotalEarning", before);
        shop->GiveReward();
        EXPECT_EQ(Coins(), after);
    }
}

}  // namespace
}  // namespace kora
