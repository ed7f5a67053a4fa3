// The small main menu: stepping through cars and modes, the stored choice, the showroom car and
// starting the chosen scene.
#include <gtest/gtest.h>

#include "frontend/Kora_QuickMenu.h"
#include "gameplay/GameAudio.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

// Builds a Kora_QuickMenu in code, wired to four text labels and a turntable, and checks what it
// shows, stores and loads. SetUp writes a catalogue of two cars, so valid car indices are 0 and 1.
// A test puts stored values in place first, then calls MakeMenu and runs a frame before it reads
// the labels. After that it calls methods such as NextCar and Play directly, without any input
// events.
class QuickMenuTest : public test::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        // The Buggy has a heavy body and a looping engine sound, so the showroom test has a car
        // that would fall and hum if it were shown unchanged.
        Write("prefabs/Buggy.json", R"({"root": {"name": "Buggy", "components": [
          {"type": "RigidBody", "mass": 150}, {"type": "BoxCollider", "size": [1.2, 0.5, 2.4]},
          {"type": "AudioSource", "clip": "EngineHum", "loop": true}]}})");
        // The order here fixes the indices: PlayerCar is 0 and Buggy is 1.
        Write("assets/Kora_PlayerVehicles.json", R"({"type": "Kora_PlayerVehicles", "vehicles": [
          {"vehicle": "prefab:PlayerCar"}, {"vehicle": "prefab:Buggy"}]})");
    }

    Kora_QuickMenu* MakeMenu() {
        // A world the test has already made is kept, with its time scale. After world.reset() a
        // new one is made, so the menu starts from scratch.
        if (!world) MakeWorld();
        auto label = [&](const char* name) { return world->CreateObject(name)->AddComponent<Text>(); };
        carName = label("CarName");
        carIndex = label("CarIndex");
        modeName = label("ModeName");
        coins = label("Coins");
        table = world->CreateObject("Turntable");
        table->GetTransform().SetPosition({0, 0.3f, 0});
        auto* menu = world->CreateObject("Menu")->AddComponent<Kora_QuickMenu>();
        menu->carNameText = carName;
        menu->carIndexText = carIndex;
        menu->modeNameText = modeName;
        menu->coinsText = coins;
        menu->showroom = &table->GetTransform();
        // Each mode is a shown name and a scene name. "Highway" is index 1 and leads to the scene
        // "Play", so the label and the stored scene differ on purpose.
        menu->modes = {{"Free Roam", "Menu"}, {"Highway", "Play"}};
        return menu;
    }

    Text *carName = nullptr, *carIndex = nullptr, *modeName = nullptr, *coins = nullptr;
    SceneObject* table = nullptr;
};

TEST_F(QuickMenuTest, StepsWrapAroundTheCatalogueAndTheModes) {
    Kora_QuickMenu* menu = MakeMenu();
    Frame();
    EXPECT_EQ(carName->text, "PlayerCar");
    // The label counts from one, while carIndex counts from zero.
    EXPECT_EQ(carIndex->text, "1 / 2");
    EXPECT_EQ(modeName->text, "Free Roam");

    struct Step {
        // A pointer to the method lets one table list the button presses. The rows run in order on
        // the same menu, so each expected state builds on the row before: the car goes 1, 0, 1 and
        // stays, then the mode goes 1, 0.
        void (Kora_QuickMenu::*op)();
        int car, mode;
        const char* name;
    };
    const Step steps[] = {
        {&Kora_QuickMenu::NextCar, 1, 0, "Buggy"},          {&Kora_QuickMenu::NextCar, 0, 0, "PlayerCar"},
        {&Kora_QuickMenu::PreviousCar, 1, 0, "Buggy"},      {&Kora_QuickMenu::PreviousMode, 1, 1, "Buggy"},
        {&Kora_QuickMenu::NextMode, 1, 0, "Buggy"},
    };
    for (const Step& s : steps) {
        (menu->*s.op)();
        EXPECT_EQ(menu->carIndex, s.car);
        EXPECT_EQ(menu->modeIndex, s.mode);
        EXPECT_EQ(carName->text, s.name);
    }
    menu->SelectCar(-3);  // far out of range still lands on a car
    // Two cars give valid indices 0 and 1. In C++ -3 % 2 is -1, so a plain remainder would not do,
    // and clamping would give 0; only a true wrap gives 1.
    EXPECT_EQ(menu->carIndex, 1);
}

TEST_F(QuickMenuTest, OpensOnTheStoredChoiceAndUnfreezesAPlayThatEnded) {
    Store().SetInt("SelectedVehicleIndex", 1);
    // The mode is found again by its scene name, not by index or label: "Play" brings back
    // "Highway".
    Store().SetText("SceneIndex", "Play");
    Store().SetInt("PlayerCoins", 1234);
    MakeWorld();
    world->time.timeScale = 0;  // a game over froze the play before the player came back
    GameAudio::SetPaused(true);
    MakeMenu();
    Frame();
    EXPECT_EQ(carName->text, "Buggy");
    EXPECT_EQ(modeName->text, "Highway");
    EXPECT_EQ(coins->text, "1234");
    EXPECT_FLOAT_EQ(world->time.timeScale, 1);
    EXPECT_FALSE(GameAudio::IsPaused());

    // A stored index the catalogue no longer has falls back into range.
    Store().SetInt("SelectedVehicleIndex", 7);
    // Dropping the world makes MakeMenu build a new menu that reads the store again. The label
    // pointers are set anew there, and the old ones must not be used after this.
    world.reset();
    MakeMenu();
    Frame();
    EXPECT_EQ(carName->text, "Buggy");  // 7 wraps to 1
}

TEST_F(QuickMenuTest, TheShowroomHoldsOneStillSilentCopyOfTheChosenCar) {
    Kora_QuickMenu* menu = MakeMenu();
    Frame();
    SceneObject* first = menu->ShownCar();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent(), table);
    menu->NextCar();
    // The children are counted only after two frames, so an old copy whose removal waits for the
    // end of a frame is not counted.
    Frames(2);
    SceneObject* car = menu->ShownCar();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name, "Buggy");
    EXPECT_EQ(table->ChildCount(), 1u);  // the first copy is gone
    ASSERT_NE(car->GetComponent<RigidBody>(), nullptr);
    // A kinematic body is not moved by gravity, which matters because nothing here gives the car a
    // floor to stand on.
    EXPECT_TRUE(car->GetComponent<RigidBody>()->isKinematic);
    EXPECT_FALSE(car->GetComponent<AudioSource>()->IsEnabled());
    const Vector3 before = car->GetTransform().Position();
    // Sixty frames would let a free body drop far more than the 0.0001 allowed below.
    Frames(60);
    EXPECT_NEAR(car->GetTransform().Position().y, before.y, 1e-4f);  // it does not fall off the table
    EXPECT_GT(Quaternion::Angle(table->GetTransform().Rotation(), Quaternion::Identity()), 5);  // it turns
}

TEST_F(QuickMenuTest, PlayStoresTheChoiceAndLoadsTheModesScene) {
    Kora_QuickMenu* menu = MakeMenu();
    Frame();
    menu->NextCar();
    menu->NextMode();
    menu->Play();
    Frame();
    EXPECT_EQ(world->ActiveSceneName(), "Play");
    // The default of -1 tells a missing key from a stored index of 0.
    EXPECT_EQ(Store().GetInt("SelectedVehicleIndex", -1), 1);
    EXPECT_EQ(Store().GetText("SceneIndex"), "Play");
}

TEST_F(QuickMenuTest, AModeWhoseSceneCannotLoadStoresNothing) {
    Kora_QuickMenu* menu = MakeMenu();
    // The scene named here does not exist. The car is stepped before Play, so a choice written
    // ahead of the failed load would leave a key behind.
    menu->modes = {{"Broken", "NoSuchScene"}};
    Frame();
    menu->NextCar();
    menu->Play();
    Frame();
    EXPECT_FALSE(Store().HasKey("SelectedVehicleIndex"));
    EXPECT_FALSE(Store().HasKey("SceneIndex"));
    EXPECT_NE(world->Find("Menu"), nullptr);  // still in the menu
}

}  // namespace
}  // namespace kora
