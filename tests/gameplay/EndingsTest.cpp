// How a play ends and comes back, as the player sees it: the reason on the game-over panel, the
// crash moment, the panel's buttons closing up, the grace after a continue, and the car's first
// frame on the highway.
#include <gtest/gtest.h>

#include <string>

#include "gameplay/Kora_GameOverPanel.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collision.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/GameplayFixture.h"

#if KORA_WITH_HIGHWAY
#include "highway/Kora_RoadPooling.h"
#include "highway/Kora_TrafficPooling.h"
#endif

namespace kora {
namespace {

// Must agree with layers[8], "TrafficCar", in the fixture's settings, which the properties asset
// names as the traffic layer.
constexpr int kTrafficLayer = 8;

// Most tests here follow one order: StartPlay makes the world and the car, MakeGameOverCanvas adds
// the panel to that world, and only then does the play end. The canvas and panel pointers belong
// to the world and dangle after world.reset() until the canvas is built again.
class EndingsTest : public test::GameplayFixture {
protected:
    // The game-over canvas (hidden) with its panel and three stacked buttons, shown on the died
    // event the way the in-game menu does.
    void MakeGameOverCanvas() {
        canvas = world->CreateObject("GameOverCanvas");
        canvas->SetActive(false);
        SceneObject* panelObject = world->CreateObject("Panel", canvas);
        panelObject->AddComponent<RectTransform>()->sizeDelta = {480, 530, 0};
        panel = panelObject->AddComponent<Kora_GameOverPanel>();
        panel->titleText = world->CreateObject("Title", panelObject)->AddComponent<Text>();
        panel->reasonText = world->CreateObject("Reason", panelObject)->AddComponent<Text>();
        panel->scoreText = world->CreateObject("Score", panelObject)->AddComponent<Text>();
        // The buttons land at -256, -340 and -424. The 84 step is also the amount the panel must
        // shrink by when one button is hidden.
        float y = -256;
        for (const char* name : {"Continue", "Restart", "MainMenu"}) {
            SceneObject* button = world->CreateObject(name, panelObject);
            button->AddComponent<RectTransform>()->anchoredPosition.y = y;
            panel->buttons.emplace_back(button);
            y -= 84;
        }
        // The event is static and outlives the world. A test that builds the canvas more than once
        // has to clear it first, or the earlier subscription would run as well.
        Kora_GameplayHandler::OnPlayerDied.Subscribe([this] { canvas->SetActive(true); });
    }
    float ButtonY(size_t i) const { return panel->buttons[i]->GetComponent<RectTransform>()->anchoredPosition.y; }
    float PanelHeight() const { return panel->GetComponent<RectTransform>()->sizeDelta.y; }

    // Counts wall-clock time in frames of 1/60 s, whatever the time scale is. The added 0.5 rounds
    // to the nearest frame, so 0.45 s gives 27 frames even if the product comes out slightly below
    // 27.
    void RealSeconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    // A hit on traffic as the physics reports it to the player's car.
    void HitTraffic(Kora_PlayerHandler& car, float impact) {
        // The van stands 30 m to the side, out of the car's way, so the only hit is the one handed
        // over by the call below. The impact speed is the length of relativeVelocity.
        SceneObject* van = Box("Van", {30, 0, 0}, {1, 1, 1}, kTrafficLayer);
        Collision hit;
        hit.collider = van->GetComponent<BoxCollider>();
        hit.object = van;
        hit.relativeVelocity = {0, 0, -impact};
        car.OnCollisionEnter(hit);
    }

    // Plays to the panel and continues the way the continue offer does (time and audio back).
    void GameOverAndContinue() {
        handler->GameOver(GameOverState::OutOfBattery);
        // At time scale 1.2 this is 2.4 game seconds, past the 2 second wait, so the play is
        // already frozen when the continue comes. ContinueToGame leaves time and audio as they
        // are, hence the two lines after it.
        RealSeconds(2);
        handler->ContinueToGame();
        world->time.timeScale = 1.2f;
        GameAudio::SetPaused(false);
    }

    // A traffic car 12 m ahead of the player's car, driving back into it at 15 m/s.
    SceneObject* OncomingTraffic(const Kora_PlayerHandler& car) {
        // With the car driving at 10 m/s the two close at 25 m/s. The half lengths are 1.6 m and 2
        // m, so 8.4 m lie between the bumpers and they meet after about 0.34 game seconds, or 0.28
        // real seconds.
        const Vector3 at = car.GetTransform().Position() + Vector3{0, 0, 12};
        SceneObject* van = Box("Oncoming", at, {1.8f, 1.2f, 4}, kTrafficLayer);
        auto* body = van->AddComponent<RigidBody>();
        body->useGravity = false;
        body->mass = 1000;
        body->SetVelocity({0, 0, -15});
        return van;
    }

    SceneObject* canvas = nullptr;
    Kora_GameOverPanel* panel = nullptr;
};

TEST_F(EndingsTest, ThePanelSaysWhyThePlayEnded) {
    struct Case {
        const char* ending;
        const char* title;   // as before
        const char* reason;  // under it
    } cases[] = {
        {"battery", "Out Of Battery", "Out of battery"},
        {"traffic", "Game Over", "Crashed into traffic"},
        {"dead zone", "Game Over", "Fell off"},
        {"magic box", "You Win", "You found the magic box!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        // Each case gets a fresh world, and the listener of the case before is dropped before
        // MakeGameOverCanvas subscribes again.
        world.reset();
        Kora_GameplayHandler::OnPlayerDied.Clear();
        Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
        ASSERT_NE(car, nullptr);
        MakeGameOverCanvas();
        const std::string ending = c.ending;
        if (ending == "battery") {
            // Calling the consumption step directly on a battery below zero ends the play at once,
            // without waiting for it to drain.
            car->totalEnergy = -1;
            car->EnergyConsumption();
        } else if (ending == "traffic") {
            HitTraffic(*car, 20);
        } else {
            SceneObject* v = Box("Volume", {20, 0, 0}, {1, 1, 1}, 0, true, ending == "dead zone" ? "DeadZone" : "MagicBox");
            car->OnTriggerEnter(*v->GetComponent<BoxCollider>());
        }
        ASSERT_FALSE(handler->gameStarted);
        // Long enough for the slowest ending: a traffic crash needs about 2.02 real seconds
        // because of its slow motion, the others 2 / 1.2, about 1.67.
        RealSeconds(2.5);
        ASSERT_TRUE(canvas->ActiveSelf());
        EXPECT_EQ(panel->titleText->text, c.title);
        EXPECT_EQ(panel->reasonText->text, c.reason);
    }
}

// A fall leaves the car where driving on is impossible, so a continue has to move it. After an
// empty battery the place is kept, even though this test puts the car at the same height in both
// cases: the reason for the ending decides, not the position.
TEST_F(EndingsTest, AContinueAfterAFallPutsTheCarBackAtTheSpawnPoint) {
    struct Case {
        GameType mode;
        bool fell;        // into a dead zone, else an empty battery
        bool backAtSpawn;
    } cases[] = {
        {GameType::arenaMode, true, true},
        {GameType::freeRoamMode, true, true},
        {GameType::arenaMode, false, false},  // the car stands where its battery ran out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << (c.fell ? " fell" : " battery"));
        world.reset();
        Kora_GameplayHandler::OnPlayerDied.Clear();
        Kora_PlayerHandler* car = StartPlay(c.mode);
        ASSERT_NE(car, nullptr);
        MakeGameOverCanvas();
        const Vector3 where{12, -30, 7};  // below the platform, falling
        car->GetTransform().SetPosition(where);
        car->rigid->SetVelocity({0, -20, 3});
        if (c.fell) {
            SceneObject* v = Box("Volume", where, {1, 1, 1}, 0, true, "DeadZone");
            car->OnTriggerEnter(*v->GetComponent<BoxCollider>());
        } else {
            car->totalEnergy = -1;
            car->EnergyConsumption();
        }
        RealSeconds(2.5);
        ASSERT_TRUE(canvas->ActiveSelf());
        // Taken after the wait, because the car may go on moving until time freezes. Comparing
        // with the starting place instead would count that drift as a jump.
        const Vector3 before = car->GetTransform().Position();
        handler->ContinueToGame();
        // No frame runs between the continue and this read, so any change of position comes from
        // ContinueToGame itself.
        const Vector3 p = car->GetTransform().Position();
        if (c.backAtSpawn) {
            EXPECT_LT(Vector3::Distance(p, handler->spawnPoint->Position()), 1e-3f);
            // Without this the car would arrive at the spawn point still falling at the speed it
            // had in the dead zone.
            EXPECT_LT(car->rigid->Velocity().Magnitude(), 1e-3f);
        } else {
            EXPECT_LT(Vector3::Distance(p, before), 1e-3f);
        }
    }
}

TEST_F(EndingsTest, ACrashIntoTrafficIsACrunchAndHalfASecondOfSlowMotionInsideTheWait) {
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    MakeGameOverCanvas();
    // Just under the 10 m/s limit. The same car is then hit at 12 m/s, which shows that the weaker
    // hit left nothing behind that blocks a later crash.
    HitTraffic(*car, 9.9f);
    EXPECT_TRUE(handler->gameStarted) << "the rule stays: below 10 m/s nothing happens";
    HitTraffic(*car, 12);
    ASSERT_FALSE(handler->gameStarted);
    bool crunch = false;
    // The sound may sit on a child object of the car, so the whole subtree is searched, inactive
    // objects included.
    for (AudioSource* s : car->Owner().GetComponentsInChildren<AudioSource>(true)) crunch |= s->clip == "Crunch";
    EXPECT_TRUE(crunch);
    EXPECT_FLOAT_EQ(world->time.timeScale, 1.2f * Kora_GameplayHandler::kSlowMotionShare);
    // The slow motion is timed in real seconds: 27 frames are still inside it and the 33rd is past
    // it. Half a second of game time at a scale of 0.36 would last about 1.39 real seconds and
    // fail the check that follows.
    RealSeconds(0.45);
    EXPECT_LT(world->time.timeScale, 1.2f);
    RealSeconds(0.1);
    EXPECT_FLOAT_EQ(world->time.timeScale, 1.2f) << "back to the play's speed after half a second";
    // The rest of the 2 game seconds: 2 - 0.5 × 0.36 = 1.82 s at 1.2, about 1.52 real seconds.
    RealSeconds(1.4);
    // 1.95 real seconds after the crash, against about 2.02 needed. The next 0.2 s cross that
    // point.
    EXPECT_FALSE(canvas->ActiveSelf());
    RealSeconds(0.2);
    EXPECT_TRUE(canvas->ActiveSelf());
    EXPECT_FLOAT_EQ(world->time.timeScale, 0);
}

TEST_F(EndingsTest, APauseDuringTheSlowMotionKeepsTheGameFrozen) {
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    HitTraffic(*car, 20);
    // Written while the slow motion still runs. Its end, half a real second after the crash, must
    // not put the play's speed over this zero; the 2 seconds waited go well past that moment.
    world->time.timeScale = 0;  // the pause menu
    RealSeconds(2);
    EXPECT_FLOAT_EQ(world->time.timeScale, 0) << "the crash does not undo a pause";
}

TEST_F(EndingsTest, HiddenContinueLeavesNoGapBetweenTheButtons) {
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    MakeGameOverCanvas();
    handler->GameOver(GameOverState::GameOver);
    // 2.52 game seconds, so the panel has been shown once with all three buttons, which gives the
    // full layout to compare with.
    RealSeconds(2.1);
    EXPECT_FLOAT_EQ(ButtonY(0), -256);
    EXPECT_FLOAT_EQ(ButtonY(1), -340);
    EXPECT_FLOAT_EQ(ButtonY(2), -424);
    EXPECT_FLOAT_EQ(PanelHeight(), 530);

    // Hiding a button moves nothing by itself; the layout is worked out again in Show. The two
    // remaining buttons move up by 84 each and the height drops from 530 to 446.
    panel->buttons[0]->SetActive(false);  // no continue on a second game over
    panel->Show("Game Over", 10, "Fell off");
    EXPECT_FLOAT_EQ(ButtonY(1), -256) << "Restart takes the first place";
    EXPECT_FLOAT_EQ(ButtonY(2), -340);
    EXPECT_FLOAT_EQ(PanelHeight(), 530 - 84);

    // Bringing the button back must restore the first layout exactly. Show therefore has to place
    // the buttons from their original positions and height, not from those of the previous call,
    // or repeated game overs would shift the panel further each time.
    panel->buttons[0]->SetActive(true);
    panel->Show("Game Over", 10, "Fell off");
    EXPECT_FLOAT_EQ(ButtonY(0), -256);
    EXPECT_FLOAT_EQ(ButtonY(2), -424);
    EXPECT_FLOAT_EQ(PanelHeight(), 530);
}

TEST_F(EndingsTest, AfterAContinueTrafficPassesThroughTheBlinkingCarForAFewSeconds) {
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    // The blink is seen as this renderer being switched off and on. It hangs under the car, so the
    // handler has to reach the renderers of child objects.
    auto* paint = world->CreateObject("Body", &car->Owner())->AddComponent<MeshRenderer>();
    // Read before the game over, since the grace replaces the layer and has to give this one back.
    const int ownLayer = car->Owner().layer;
    GameOverAndContinue();
    ASSERT_TRUE(handler->gameStarted);
    EXPECT_TRUE(handler->InGrace());
    // The fixture clears the collision bits between this layer and the traffic layer in both
    // directions, which is what lets the van through.
    EXPECT_EQ(car->Owner().layer, settings.LayerIndex("PlayerGrace"));

    SceneObject* van = OncomingTraffic(*car);
    bool blinked = false;
    for (int i = 0; i < 90; ++i) {  // 1.5 s: the van meets the car and passes through it
        // Set again on each frame so that nothing in the car's own physics slows it and changes
        // the time of the meeting. The 90 frames are 1.8 game seconds, still inside the grace.
        car->rigid->SetVelocity({0, 0, 10});
        Frame();
        blinked |= !paint->IsEnabled();
    }
    EXPECT_TRUE(handler->gameStarted) << "a hit during the grace does not end the play";
    // A solid contact would have kept the van ahead of the car, so a smaller z means they passed
    // through each other.
    EXPECT_LT(van->GetTransform().Position().z, car->GetTransform().Position().z) << "it drove through";
    EXPECT_TRUE(blinked);
    // A hit that the physics would report anyway counts for nothing during the grace.
    HitTraffic(*car, 30);
    EXPECT_TRUE(handler->gameStarted);

    // Together with the 1.5 s above this makes 4 real seconds, or 4.8 game seconds since the
    // continue.
    RealSeconds(2.5);  // past the 3 game seconds
    EXPECT_FALSE(handler->InGrace());
    EXPECT_EQ(car->Owner().layer, ownLayer);
    EXPECT_TRUE(paint->IsEnabled());
    OncomingTraffic(*car);
    // Stops on the frame that ends the play. Contact is due after about 17 frames, so 90 leave
    // ample room.
    for (int i = 0; i < 90 && handler->gameStarted; ++i) {
        car->rigid->SetVelocity({0, 0, 10});
        Frame();
    }
    EXPECT_FALSE(handler->gameStarted) << "after the grace a hit ends the play again";
    EXPECT_EQ(handler->endReason, Kora_GameplayHandler::EndReason::CrashedIntoTraffic);
}

#if KORA_WITH_HIGHWAY
// Adds lanes to the scene. They have to exist before the handler's first frame, because the car is
// spawned and placed in that frame.
class HighwayLanesTest : public EndingsTest {
protected:
    // The night highway's four lanes and a road pool (which switches the road keeper on).
    Kora_TrafficPooling* MakeLanes() {
        MakeWorld();
        world->CreateObject("Roads")->AddComponent<Kora_RoadPooling>();
        auto* pool = world->CreateObject("Traffic")->AddComponent<Kora_TrafficPooling>();
        // Lane centres 3 m apart, with the road's centre line at 0 between the two inner lanes. A
        // car at x = 0 is thus in no lane, which makes a wrong placement easy to tell apart.
        for (float x : {-4.5f, -1.5f, 1.5f, 4.5f}) {
            SceneObject* lane = world->CreateObject("Lane");
            lane->GetTransform().SetPosition({x, 0, 0});
            pool->lines.emplace_back(&lane->GetTransform());
        }
        return pool;
    }
};

TEST_F(HighwayLanesTest, TheCarStartsInTheMiddleOfALaneWhateverTheFirstFrameLasts) {
    // A first frame shorter than a physics step has no step: the car must not stand still then, or
    // the road keeper puts it on the centre line.
    for (double firstFrame : {1.0 / 60, 1.0 / 144, 0.001}) {
        SCOPED_TRACE(firstFrame);
        world.reset();
        MakeLanes();
        // The spawn point is at x = 1.2, 0.3 m from the lane at 1.5 and 2.7 m from the one at
        // -1.5, so the car must move to 1.5.
        handler = MakeHandler(GameType::highwayMode, DayType::night, {1.2f, 0.5f, 4});
        // At scale 1.2 the three frames last 0.02, 0.0083 and 0.0012 game seconds. Only the first
        // is as long as a 0.02 s physics step, yet position and speed must come out the same for
        // all three.
        Frame(firstFrame);
        Kora_PlayerHandler* car = handler->playerHandler.Get();
        ASSERT_NE(car, nullptr);
        EXPECT_NEAR(car->GetTransform().Position().x, 1.5f, 1e-3f);
        EXPECT_NEAR(car->rigid->Velocity().z, 2, 0.05f) << "the push, from the first frame on";
    }
}

TEST_F(HighwayLanesTest, AContinuedCarIsPutUprightInItsLaneAndRolling) {
    MakeLanes();
    handler = MakeHandler(GameType::highwayMode);
    Frame();
    Kora_PlayerHandler* car = handler->playerHandler.Get();
    ASSERT_NE(car, nullptr);
    // 1.1 m from the lane at -1.5 and 1.9 m from the one at -4.5, turned 40 degrees and rolled
    // almost onto its roof. Only x, the rotation and the speed should change on the continue; the
    // distance driven, z = 300, must stay.
    car->GetTransform().SetPositionAndRotation({-2.6f, 0.4f, 300}, Quaternion::Euler(0, 40, 170));
    // The wait for the panel runs physics, so any speed left here would carry the car away from z
    // = 300 before the continue.
    car->rigid->SetVelocity(Vector3::Zero());
    GameOverAndContinue();
    const Vector3 p = car->GetTransform().Position();
    EXPECT_NEAR(p.x, -1.5f, 1e-3f);
    EXPECT_NEAR(p.z, 300, 1e-3f);
    EXPECT_LT(Quaternion::Angle(car->GetTransform().Rotation(), Quaternion::Identity()), 1e-2f);
    EXPECT_NEAR(car->rigid->Velocity().z, 10, 1e-3f);
    // One more frame lets the road keeper act. Without forward speed it would pull the car to the
    // centre line.
    Frame();
    EXPECT_NEAR(car->GetTransform().Position().x, -1.5f, 0.05f) << "the road keeper leaves it there";
}
#endif

}  // namespace
}  // namespace kora
