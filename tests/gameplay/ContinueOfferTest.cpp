// The rewarded-video continue offer on the game-over canvas.
#include <gtest/gtest.h>

#include "gameplay/Kora_ContinueOffer.h"
#include "gameplay/Kora_MenuHandlerGameplay.h"
#include "platform/ui/UiActions.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

class ContinueOfferTest : public test::GameplayFixture {
protected:
    // Menu with both canvases; the offer (and its button) lives on the hidden game-over canvas.
    void MakeScene(GameType type = GameType::highwayMode) {
        MakeWorld();
        SceneObject* play = world->CreateObject("GameplayCanvas");
        SceneObject* over = world->CreateObject("GameOverCanvas");
        button = world->CreateObject("WatchVideoButton", over);
        offer = over->AddComponent<Kora_ContinueOffer>();
        offer->button = button;
        over->SetActive(false);
        auto* menu = world->CreateObject("Menu")->AddComponent<Kora_MenuHandlerGameplay>();
        menu->gameplayCanvas = play;
        menu->gameoverCanvas = over;
        car = StartPlay(type);
    }
    // Ends the play and waits until the game-over canvas is up.
    void Die() {
        car->totalEnergy = -1;
        car->EnergyConsumption();
        Frames(120);
    }

    SceneObject* button = nullptr;
    Kora_ContinueOffer* offer = nullptr;
    Kora_PlayerHandler* car = nullptr;
};

TEST_F(ContinueOfferTest, OfferedOnlyWhenSwitchedOnAndCooledDown) {
    struct Case {
        bool switchedOn;
        float cooldown;
        bool offered;
    } cases[] = {{false, 100, false}, {true, 59.9f, false}, {true, 60, true}, {true, 300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cooldown);
        world.reset();
        WriteProperties(c.switchedOn ? R"(, "useOrlaAdsForContinueTheGame": true)" : "");
        MakeScene();
        Die();
        ASSERT_TRUE(offer->Owner().ActiveSelf());
        handler->cooldownTimeForVideoAd = c.cooldown;
        EXPECT_EQ(Kora_ContinueOffer::Allowed(), c.offered);
        offer->Owner().SetActive(false);
        offer->Owner().SetActive(true);  // the canvas shown again decides afresh
        EXPECT_EQ(button->ActiveSelf(), c.offered);
    }
}

TEST_F(ContinueOfferTest, WatchingTheVideoResumesThePlay) {
    WriteProperties(R"(, "useOrlaAdsForContinueTheGame": true)");
    MakeScene();
    Die();
    ASSERT_FLOAT_EQ(world->time.timeScale, 0);
    ASSERT_TRUE(GameAudio::IsPaused());
    const UiActions::Action* watch = UiActions::Find(*offer, "WatchVideoToContinue");
    ASSERT_NE(watch, nullptr);
    watch->call(*offer, {});
    EXPECT_TRUE(handler->gameStarted);
    EXPECT_FLOAT_EQ(car->totalEnergy, 100);
    EXPECT_FLOAT_EQ(world->time.timeScale, 1.2f);
    EXPECT_FALSE(GameAudio::IsPaused());
    auto* menu = Kora_MenuHandlerGameplay::Instance();
    EXPECT_TRUE(menu->gameplayCanvas->ActiveSelf());
    EXPECT_FALSE(menu->gameoverCanvas->ActiveSelf());
    EXPECT_FLOAT_EQ(handler->cooldownTimeForVideoAd, 0);

    // A second game over soon after: the offer stays hidden until the cooldown has passed.
    Die();
    EXPECT_TRUE(menu->gameoverCanvas->ActiveSelf());
    EXPECT_FALSE(button->ActiveSelf());
    watch->call(*offer, {});
    EXPECT_FALSE(handler->gameStarted) << "a stale press pays nothing";
}

TEST_F(ContinueOfferTest, InFreeRoamTheCarContinuesFromTheSpawnPoint) {
    WriteProperties(R"(, "useOrlaAdsForContinueTheGame": true)");
    MakeScene(GameType::freeRoamMode);
    ASSERT_TRUE(handler->spawnPoint);
    const Vector3 spawn = handler->spawnPoint->Position();
    Die();
    car->GetTransform().SetPosition(spawn + Vector3{30, -12, 40});  // at the bottom of a pit
    UiActions::Find(*offer, "WatchVideoToContinue")->call(*offer, {});
    EXPECT_TRUE(handler->gameStarted);
    EXPECT_NEAR(Vector3::Distance(car->GetTransform().Position(), spawn), 0, 1e-3f);
}

}  // namespace
}  // namespace kora
