// The main menu handler (entry, start, panels, showroom, mode and scene, coins, rating) and the
// mode ownership with its priced purchase.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "frontend/Kora_Error.h"
#include "frontend/Kora_LevelHandler.h"
#include "frontend/Kora_MenuHandlerMainMenu.h"
#include "gameplay/GameAudio.h"
#include "gameplay/GameProperties.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/QualitySettings.h"
#include "platform/services/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

// Assembles the main menu and the mode shop in code, calls their button handlers, and checks
// panels, texts, log lines and the store. The fixture writes a five-vehicle catalogue to disk,
// from which the menu makes its showroom cars. MakeMenu enables the menu, which counts the entry
// for the rating dialog; the next Frame runs start, so tests needing coins, sound or cars call
// Frame first. Mode tests add their own objects and, to compare purchases, close and reopen the
// store, once in a forked process that is killed mid-purchase.
class MainMenuTest : public test::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        Device::SetHeadless(true);  // store pages are logged, not opened
        // The prefabs carry the Player tag so that the start test can tell whether the showroom
        // copies lose it.
        for (const char* name : {"Buggy", "Van", "Tank", "Pickup"})
            Write(std::string("prefabs/") + name + ".json",
                  std::string(R"({"root": {"name": ")") + name + R"(", "tag": "Player"}})");
        // The order here is the showroom index: PlayerCar is 0 and Pickup is 4, the last one,
        // where stepping back from 0 lands.
        Write("assets/Kora_PlayerVehicles.json", R"({"type": "Kora_PlayerVehicles", "vehicles": [
          {"vehicle": "prefab:PlayerCar"}, {"vehicle": "prefab:Buggy"}, {"vehicle": "prefab:Van"},
          {"vehicle": "prefab:Tank"}, {"vehicle": "prefab:Pickup"}]})");
    }

    // A menu scene object with every panel, made in one batch; start runs in the next frame.
    Kora_MenuHandlerMainMenu* MakeMenu() {
        // An existing world is reused, so a test that wants a fresh entry to the menu resets world
        // first. Without that a second menu joins the first in the same world.
        if (!world) MakeWorld();
        auto panel = [&](const char* name, bool active = false) {
            SceneObject* o = world->CreateObject(name);
            o->SetActive(active);
            return Handle<SceneObject>(o);
        };
        SceneObject* o = world->CreateObject("Menu");
        // Switched off before the component is added, so that enabling waits until all the fields
        // below are set.
        o->SetActive(false);
        auto* m = o->AddComponent<Kora_MenuHandlerMainMenu>();
        m->coinsText = world->CreateObject("Coins")->AddComponent<Text>();
        m->backgroundMenu = panel("Background", true);
        m->entranceMenu = panel("Entrance", true);
        m->optionsMenu = panel("Options");
        m->graphicsMenu = panel("Graphics");
        m->gameTypeMenu = panel("GameType");
        m->selectVehicleMenu = panel("SelectVehicle");
        m->showroom = panel("Showroom");
        m->freeRideStagesMenu = panel("FreeRide");
        m->parkingStagesMenu = panel("Parking");
        m->getCoinsMenu = panel("GetCoins");
        m->loadingMenu = panel("Loading");
        // Starts visible, so the start test can see that start hides it.
        m->showroomCamera = panel("ShowroomCamera", true);
        m->RateUsDialog = panel("RateUsDialog");
        m->soundSprite = world->CreateObject("SoundIcon")->AddComponent<Image>();
        m->soundsONSprite = "SoundOn";
        m->soundsOFFSprite = "SoundOff";
        SceneObject* spawn = world->CreateObject("Spawn");
        spawn->GetTransform().SetPosition({0, 0.4f, 0});
        // A plain pointer into the spawn object, so that object has to stay in the world as long
        // as the menu uses it.
        m->spawnTransform = &spawn->GetTransform();
        o->SetActive(true);  // enabling: the rate dialog's count
        return m;
    }

    // An empty handle counts as hidden, and the state of parent objects is not looked at.
    bool Shown(const Handle<SceneObject>& o) const { return o && o->ActiveSelf(); }
};

TEST_F(MainMenuTest, TheRateDialogComesUpOnEveryThirdEntryUntilRated) {
    struct Entry {
        bool shown;
        int storedAfter;
    };
    // An absent counter counts as 1, so the first entry stores 2. The dialog comes up on entries 3
    // and 6, which leave 4 and 7 behind.
    const Entry entries[] = {{false, 2}, {false, 3}, {true, 4}, {false, 5}, {false, 6}, {true, 7}};
    for (const Entry& e : entries) {
        world.reset();
        Kora_MenuHandlerMainMenu* m = MakeMenu();
        EXPECT_EQ(Shown(m->RateUsDialog), e.shown) << e.storedAfter;
        EXPECT_EQ(Store().GetInt("ShowRateDialog", 0), e.storedAfter);
    }
    // The world of the sixth entry is still there; adding a menu to it counts as an entry all the
    // same and takes the counter from 7 to 8.
    Kora_MenuHandlerMainMenu* m = MakeMenu();  // the 7th entry; then rated
    m->RateUsButtonNew();
    EXPECT_EQ(Store().GetInt("AlreadyRated", 0), 1);
    EXPECT_TRUE(LogRecord::Contains("opener (local record, nothing launched): " + m->secondStorePageAddress));
    // These are entries 8, 9 and 10. Entry 9 would be due for the dialog, so its absence shows the
    // rating took effect.
    for (int i = 0; i < 3; ++i) {
        world.reset();
        EXPECT_FALSE(Shown(MakeMenu()->RateUsDialog));
    }
    // Counting goes on after the rating: 8 plus three entries is 11. The rating stops the dialog,
    // not the counter.
    EXPECT_EQ(Store().GetInt("ShowRateDialog", 0), 11);
}

TEST_F(MainMenuTest, StartPreparesCoinsSoundAndOneHiddenDisplayCarPerCatalogueEntry) {
    // A value other than 0 and 1, so that any write to the volume during start would show.
    GameAudio::SetVolume(0.5f);
    Kora_MenuHandlerMainMenu* m = MakeMenu();
    Frame();
    EXPECT_EQ(Store().GetInt("PlayerCoins", -1), 0);
    EXPECT_EQ(m->coinsText->text, "0");
    // PlayerVolume is inverted: 0 means sound on and 1 means muted. Start writes the 0 when the
    // key is missing.
    EXPECT_EQ(Store().GetInt("PlayerVolume", -1), 0);
    EXPECT_TRUE(m->soundsOn);
    EXPECT_FLOAT_EQ(GameAudio::Volume(), 0.5f) << "a missing setting leaves the volume alone";
    EXPECT_FALSE(Shown(m->showroomCamera));
    EXPECT_FLOAT_EQ(world->time.timeScale, GameProperties().timeScale);
    // Asserted rather than expected, because the loop below indexes five entries.
    ASSERT_EQ(m->spawnedPlayerVehicles.size(), 5u);
    const char* names[] = {"PlayerCar", "Buggy", "Van", "Tank", "Pickup"};
    for (size_t i = 0; i < 5; ++i) {
        SceneObject* car = m->spawnedPlayerVehicles[i].Get();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->name, names[i]);
        EXPECT_FALSE(car->ActiveSelf());
        EXPECT_NE(car->tag, "Player") << "a display piece is nobody's player";
    }

    // Muted before: the next start mutes and shows the off icon; the balance is shown as stored.
    Store().SetInt("PlayerVolume", 1);
    // A negative balance is shown as it is, not raised to 0.
    Store().SetInt("PlayerCoins", -250);
    world.reset();
    m = MakeMenu();
    Frame();
    EXPECT_FALSE(m->soundsOn);
    EXPECT_FLOAT_EQ(GameAudio::Volume(), 0);
    EXPECT_EQ(m->soundSprite->sprite, "SoundOff");
    EXPECT_EQ(m->coinsText->text, "-250");
    // Leaving the muted state brings the volume to full 1, not back to the 0.5 it had earlier.
    m->EnableSound();
    EXPECT_EQ(Store().GetInt("PlayerVolume", -1), 0);
    EXPECT_EQ(m->soundSprite->sprite, "SoundOn");
    EXPECT_FLOAT_EQ(GameAudio::Volume(), 1);
}

TEST_F(MainMenuTest, TheTestingFlagResetsTheBalanceOnEveryEntry) {
    // Written before the menu is made, so start finds the flag. The stored 7 is replaced with
    // 100000, not added to.
    WriteProperties(R"(, "_1MMoneyForTesting": true)");
    Store().SetInt("PlayerCoins", 7);
    MakeMenu();
    Frame();
    EXPECT_EQ(Store().GetInt("PlayerCoins", 0), 100000);
}

TEST_F(MainMenuTest, ShowroomStepsWrapAroundAndOnlySelectStoresTheCar) {
    Kora_MenuHandlerMainMenu* m = MakeMenu();
    Frame();
    m->ShowroomMenu();
    EXPECT_TRUE(Shown(m->showroom));
    EXPECT_TRUE(Shown(m->showroomCamera));
    // Lists the index of each visible car, so comparing with a single-element list proves both
    // that the right car shows and that no other does.
    auto shownCars = [&] {
        std::vector<int> shown;
        for (size_t i = 0; i < m->spawnedPlayerVehicles.size(); ++i)
            if (Shown(m->spawnedPlayerVehicles[i])) shown.push_back(static_cast<int>(i));
        return shown;
    };
    EXPECT_EQ(shownCars(), std::vector<int>{0});
    // One step back from 0 wraps to 4 and one step on from 4 wraps to 0. The three steps that
    // follow go 4, 0, 1.
    m->negativeCarIndex();
    EXPECT_EQ(shownCars(), std::vector<int>{4});
    m->positiveCarIndex();
    EXPECT_EQ(shownCars(), std::vector<int>{0});
    m->negativeCarIndex();
    m->positiveCarIndex();
    m->positiveCarIndex();
    EXPECT_EQ(shownCars(), std::vector<int>{1});
    // Browsing leaves no trace in the store; the choice is written when SelectCar is called.
    EXPECT_FALSE(Store().HasKey("SelectedVehicleIndex"));
    m->SelectCar();
    EXPECT_EQ(Store().GetInt("SelectedVehicleIndex", -1), 1);
    // The same call opens and closes the showroom. Closing hides the panel and the camera but
    // leaves the chosen car visible.
    m->ShowroomMenu();
    EXPECT_FALSE(Shown(m->showroom));
    EXPECT_FALSE(Shown(m->showroomCamera));
    EXPECT_EQ(shownCars(), std::vector<int>{1}) << "the car is not inside the showroom panel";
}

TEST_F(MainMenuTest, ModesScenesCoinsAndGraphics) {
    Kora_MenuHandlerMainMenu* m = MakeMenu();
    Frame();
    m->SelectMode(2);
    EXPECT_EQ(m->_gameType, Kora_MenuHandlerMainMenu::GameType::arenaMode);
    // An index outside the known modes is still stored under ModeIndex, but _gameType keeps its
    // last valid value, arenaMode.
    for (int outside : {3, -1}) {
        m->SelectMode(outside);
        EXPECT_EQ(Store().GetInt("ModeIndex", 0), outside);
        EXPECT_EQ(m->_gameType, Kora_MenuHandlerMainMenu::GameType::arenaMode);
    }

    Store().SetInt("PlayerCoins", 250);
    m->EarnVirtualItem(false);
    EXPECT_EQ(Store().GetInt("PlayerCoins", 0), 250);
    // A successful earning adds 1500, so 250 becomes 1750; a false argument adds nothing. The
    // label follows on the next frame, hence the Frame before it is read.
    m->EarnVirtualItem(true);
    EXPECT_EQ(Store().GetInt("PlayerCoins", 0), 1750);
    Frame();
    EXPECT_EQ(m->coinsText->text, "1750");

    // The order 0, 2, 1 makes each call change the level left by the one before, so a handler that
    // did nothing would be caught.
    for (int level : {0, 2, 1}) {
        if (level == 0) m->LowGraphics();
        if (level == 1) m->MedGraphics();
        if (level == 2) m->HighGraphics();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), level);
    }

    // Before any play, quick play takes the way through the panels.
    m->QuickPlay();
    EXPECT_TRUE(Shown(m->loadingMenu));
    EXPECT_EQ(world->ActiveSceneName(), "");

    // A scene outside the build is neither stored nor loaded: the menu stays usable.
    m->SelectScene("Arena");
    EXPECT_FALSE(Store().HasKey("SceneIndex"));
    EXPECT_TRUE(LogRecord::Contains("scene \"Arena\" is not in this build"));
    // The scene name is stored at once, but the scene becomes active only after the next frame.
    m->SelectScene("Play");
    EXPECT_EQ(Store().GetText("SceneIndex"), "Play");
    Frame();
    EXPECT_EQ(world->ActiveSceneName(), "Play");
}

TEST_F(MainMenuTest, PanelsOpenInTurnAndBackStepsOnePanelAtATime) {
    Kora_MenuHandlerMainMenu* m = MakeMenu();
    Frame();
    m->OptionsMenu();
    EXPECT_TRUE(Shown(m->optionsMenu));
    m->GraphicsMenu();
    EXPECT_TRUE(Shown(m->graphicsMenu));
    EXPECT_FALSE(Shown(m->optionsMenu));
    m->Back();
    EXPECT_FALSE(Shown(m->graphicsMenu));

    m->PlayButton();
    EXPECT_TRUE(Shown(m->loadingMenu));
    m->Back();  // nothing while the cover is up
    Frames(100);  // 2 game seconds at the menu's time scale
    EXPECT_TRUE(Shown(m->gameTypeMenu));
    EXPECT_FALSE(Shown(m->entranceMenu));
    EXPECT_FALSE(Shown(m->loadingMenu));

    // Opens the vehicle panel directly, then the showroom on top of it, so the way back has to
    // close both.
    m->EnableMenu(m->selectVehicleMenu.Get());
    m->ShowroomMenu();
    m->StageSelection();
    // The stage panels appear after a wait, and both are opened by the same StageSelection call.
    Frames(60);
    EXPECT_TRUE(Shown(m->freeRideStagesMenu));
    EXPECT_TRUE(Shown(m->parkingStagesMenu));

    m->ShowRateDialog();
    // What each Back in turn should leave: the first closes just the rating dialog, the next
    // returns from the stages to the vehicle panel, then come the game type and the entrance.
    const std::vector<std::pair<Handle<SceneObject>, bool>> path = {
        {m->RateUsDialog, false}, {m->selectVehicleMenu, true}, {m->gameTypeMenu, true}, {m->entranceMenu, true}};
    for (const auto& [panel, shown] : path) {
        m->Back();
        EXPECT_EQ(Shown(panel), shown) << panel->name;
    }
    EXPECT_FALSE(m->showroomMenuOn);
    m->Back();  // the entrance is the end of the way back
    EXPECT_TRUE(Shown(m->entranceMenu));
}

// ---------------- mode ownership ----------------

class ModeOwnershipTest : public MainMenuTest {
protected:
    // Builds three modes, each with a collider, a button and a price label, plus the error
    // display, and enables the handler last. Mode 2 is the one with a price. The handler's object
    // stays inactive until then, so enabling finds the modes, the prices and the error display in
    // place.
    Kora_LevelHandler* MakeModes() {
        if (!world) MakeWorld();
        SceneObject* holder = world->CreateObject("Modes");
        holder->SetActive(false);
        auto* h = holder->AddComponent<Kora_LevelHandler>();
        for (int i = 0; i < 3; ++i) {
            SceneObject* mode = world->CreateObject("Mode" + std::to_string(i));
            mode->AddComponent<BoxCollider>();
            mode->AddComponent<Button>();
            SceneObject* label = world->CreateObject("Price Label", mode);
            world->CreateObject("Price", label)->AddComponent<Text>();
            h->modes.emplace_back(mode);
        }
        h->modePrices = {0, 0, 500};
        SceneObject* errors = world->CreateObject("Errors");
        auto* error = errors->AddComponent<Kora_Error>();
        SceneObject* content = world->CreateObject("Panel", errors);
        // The message panel is a hidden child while its parent stays active, so the error
        // component keeps running and can open and close it.
        content->SetActive(false);
        error->content = content;
        error->infoText = content->AddComponent<Text>();
        holder->SetActive(true);
        Frame();
        return h;
    }
    // Three things must agree on a mode being open: collider enabled, button clickable, price
    // label hidden. The helper fails the test if they differ and returns the common answer.
    bool Open(Kora_LevelHandler* h, int i) {
        SceneObject* mode = h->modes[static_cast<size_t>(i)].Get();
        const bool box = mode->GetComponent<BoxCollider>()->IsEnabled();
        EXPECT_EQ(box, mode->GetComponent<Button>()->interactable);
        EXPECT_EQ(box, !mode->FindChild("Price Label")->ActiveSelf());
        return box;
    }
    SceneObject* ErrorPanel() { return world->Find("Errors")->FindChild("Panel"); }
};

TEST_F(ModeOwnershipTest, TheFirstTwoModesAreOwnedFromTheStartAndAKeyOfZeroStillOwns) {
    Kora_LevelHandler* h = MakeModes();
    EXPECT_TRUE(Open(h, 0));
    EXPECT_TRUE(Open(h, 1));
    EXPECT_FALSE(Open(h, 2));
    EXPECT_EQ(h->modes[2]->FindChild("Price Label/Price")->GetComponent<Text>()->text, "500");
    // Ownership is the presence of the key, not its value, so a stored 0 opens the mode once Check
    // has read the store again.
    Store().SetInt("OwnedModeIndex2", 0);
    h->Check();
    EXPECT_TRUE(Open(h, 2));
}

TEST_F(ModeOwnershipTest, BuyingChargesThePriceInOneChangeOrChangesNothing) {
    struct Case {
        int balance;
        bool bought;
        int balanceAfter;
    };
    // Exactly 500 is enough and leaves 0, while 499 and a debt of 20 are refused untouched. The
    // largest int pays normally: 2147483647 less 500 is 2147483147.
    const Case cases[] = {{500, true, 0}, {499, false, 499}, {-20, false, -20}, {2147483647, true, 2147483147}};
    for (const Case& c : cases) {
        world.reset();
        // The old world is dropped first, then the store is closed before its directory is
        // deleted, so the handler made below sees nothing of the previous case.
        StoredSettings::Close();  // a fresh install for each case
        std::filesystem::remove_all(dir / "data");
        StoredSettings::Open(dir / "data");
        Store().SetInt("PlayerCoins", c.balance);
        Kora_LevelHandler* h = MakeModes();
        EXPECT_EQ(h->BuyMode(2), c.bought) << c.balance;
        EXPECT_EQ(Store().GetInt("PlayerCoins", 0), c.balanceAfter) << c.balance;
        EXPECT_EQ(Store().HasKey("OwnedModeIndex2"), c.bought) << c.balance;
        EXPECT_EQ(Open(h, 2), c.bought);
        EXPECT_EQ(ErrorPanel()->ActiveSelf(), !c.bought) << c.balance;
        if (!c.bought) {
            EXPECT_EQ(ErrorPanel()->GetComponent<Text>()->text, "Not enough coins");
            Frames(200);  // 3 game seconds later the message goes
            EXPECT_FALSE(ErrorPanel()->ActiveSelf());
        }
    }
}

// The shop hides the menu's canvas, message panel and all, within the message's three seconds:
// the panel must not come back with the menu and stay up for good.
TEST_F(ModeOwnershipTest, TheMessageDoesNotOutliveAScreenLeftWhileItIsUp) {
    Kora_LevelHandler* h = MakeModes();
    EXPECT_FALSE(h->BuyMode(2));
    ASSERT_TRUE(ErrorPanel()->ActiveSelf());
    // Short enough for the message to be still up when its parent is hidden. The 300 frames spent
    // hidden are then longer than its normal life.
    Frames(30);
    SceneObject* errors = world->Find("Errors");
    errors->SetActive(false);
    Frames(300);
    errors->SetActive(true);
    Frames(1);
    EXPECT_FALSE(ErrorPanel()->ActiveSelf());
    // Shown again, it still goes on its own.
    EXPECT_FALSE(h->BuyMode(2));
    EXPECT_TRUE(ErrorPanel()->ActiveSelf());
    Frames(200);
    EXPECT_FALSE(ErrorPanel()->ActiveSelf());
}

TEST_F(ModeOwnershipTest, AKillBetweenTheChargeAndTheGrantLeavesNeither) {
    Store().SetInt("PlayerCoins", 800);
    // Closed before the fork so that parent and child do not share an open store. The parent opens
    // it again after the child is dead and reads what was really saved.
    StoredSettings::Close();  // the child opens the store for itself
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StoredSettings::Open(dir / "data");
        // SIGKILL cannot be caught, so the child dies between the two writes with no destructor or
        // exit handler running to tidy up the store.
        Kora_LevelHandler::betweenChargeAndGrantForTests = [] { std::raise(SIGKILL); };
        MakeModes()->BuyMode(2);
        ::_exit(3);  // not reached: the process dies between the two writes
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the hook had not fired, the child would have ended with exit code 3 and this check would
    // fail instead of passing on a purchase that was never interrupted.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    StoredSettings::Open(dir / "data");
    EXPECT_FALSE(Store().HasKey("OwnedModeIndex2"));
    EXPECT_EQ(Store().GetInt("PlayerCoins", -1), 800) << "coins taken without the mode";
    // The same purchase, not interrupted, completes.
    EXPECT_TRUE(MakeModes()->BuyMode(2));
    EXPECT_EQ(Store().GetInt("PlayerCoins", -1), 300);
}

TEST_F(ModeOwnershipTest, AnOwnedModeIsNotChargedAgain) {
    Store().SetInt("PlayerCoins", 900);
    Kora_LevelHandler* h = MakeModes();
    // Mode 1 is owned from the start, so this answers true at no cost. Mode 2 then takes 500 of
    // the 900.
    EXPECT_TRUE(h->BuyMode(1));
    EXPECT_TRUE(h->BuyMode(2));
    // Only 400 coins are left, less than the price, so a true answer also shows that ownership is
    // looked at before the balance.
    EXPECT_TRUE(h->BuyMode(2));
    EXPECT_EQ(Store().GetInt("PlayerCoins", 0), 400);
    // There are three modes, so index 7 names none: the purchase is refused and the balance stays
    // at 400.
    EXPECT_FALSE(h->BuyMode(7));
    EXPECT_EQ(Store().GetInt("PlayerCoins", 0), 400);
}

}  // namespace
}  // namespace kora
