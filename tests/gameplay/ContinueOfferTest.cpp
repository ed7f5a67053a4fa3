// The rewarded-video continue offer on the game-over canvas.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gameplay/Kora_ContinueOffer.h"
#include "gameplay/Kora_MenuHandlerGameplay.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/MainThreadExecutor.h"
#include "platform/ui/UiActions.h"
#include "services/AdsPluginScript.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

class ContinueOfferTest : public test::GameplayFixture {
protected:
    // Menu with both canvases; the offer (and its button) lives on the hidden game-over canvas.
    void MakeScene(GameType type = GameType::highwayMode) {
        MakeWorld();
        // The ad facade over the local network, answering in hundredths of a second.
        AdsPluginScript::instance = nullptr;
        MainThreadExecutor::Clear();
        ads = world->CreateObject("AdsPlugin")->AddComponent<AdsPluginScript>();
        LocalAdNetwork::Get().Reset();
        LocalAdNetwork::Settings fast;
        fast.loadDelaySeconds = 0.02;
        fast.rewardedSeconds = 0.5;
        LocalAdNetwork::Get().Configure(fast);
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

    void TearDown() override {
        world.reset();
        LocalAdNetwork::Get().Reset();
        MainThreadExecutor::Clear();
        AdsPluginScript::instance = nullptr;
        test::GameplayFixture::TearDown();
    }
    // Frames with short real pauses (the network answers in real time) until `done`, at most 3 s.
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Presses the offer, lets the video play for `seconds` and closes it as the player would.
    void WatchAndClose(double seconds) {
        ASSERT_TRUE(Until([&] { return ads->IsRewardedVideoReady(); })) << "the game-over canvas asked for a video";
        UiActions::Find(*offer, "WatchVideoToContinue")->call(*offer, {});
        ASSERT_TRUE(LocalAdNetwork::Get().Presented());
        RunFor(seconds);
        LocalAdNetwork::Get().ClosePresented();
        RunFor(0.1);  // the close, and a reward, reach the game in the frames after
    }
    void RunFor(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    AdsPluginScript* ads = nullptr;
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
    WatchAndClose(0);
    EXPECT_FALSE(handler->gameStarted) << "a video closed early continues nothing";
    EXPECT_FLOAT_EQ(world->time.timeScale, 0);
    WatchAndClose(0.7);
    EXPECT_TRUE(handler->gameStarted);
    EXPECT_GT(car->totalEnergy, 99) << "a full battery, less a tenth of a second of driving";
    EXPECT_FLOAT_EQ(world->time.timeScale, 1.2f);
    EXPECT_FALSE(GameAudio::IsPaused());
    auto* menu = Kora_MenuHandlerGameplay::Instance();
    EXPECT_TRUE(menu->gameplayCanvas->ActiveSelf());
    EXPECT_FALSE(menu->gameoverCanvas->ActiveSelf());
    EXPECT_LT(handler->cooldownTimeForVideoAd, 0.5f) << "counted again from the continue";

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
    WatchAndClose(0.7);
    EXPECT_TRUE(handler->gameStarted);
    EXPECT_NEAR(Vector3::Distance(car->GetTransform().Position(), spawn), 0, 1e-3f);
}

}  // namespace
}  // namespace kora
