// The gameplay handler: start of a play (time scale, lens flares, spawn, hand-over, counters), the
// delayed game over and the continue.
#include <gtest/gtest.h>

#include <string>

#include "gameplay/Kora_GameOverPanel.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleLight.h"
#include "tests/gameplay/GameplayFixture.h"
#include "tests/gameplay/TestComponents.h"

#if KORA_WITH_CAMERAS
#include "cameras/Kora_VehicleCamera.h"
#endif
#if KORA_WITH_HIGHWAY
#include "highway/Kora_CoinsPooling.h"
#include "highway/Kora_RoadPooling.h"
#include "highway/Kora_TrafficPooling.h"
#endif

namespace kora {
namespace {

// The tests drive the handler through whole frames and read the results from the panel, the stored
// settings, the run report and the car. Objects belong to the world, so the pointers below are
// stale after world.reset() until MakeGameOverCanvas runs again.
class GameplayHandlerTest : public test::GameplayFixture {
protected:
    // The game-over canvas (hidden) with its panel, and a died-event listener that shows it the way
    // the in-game menu does.
    void MakeGameOverCanvas() {
        // Here the panel sits on the canvas itself, which is hidden only after its components were
        // added while active. No reason text is set, so showing the panel has to work without one.
        canvas = world->CreateObject("GameOverCanvas");
        panel = canvas->AddComponent<Kora_GameOverPanel>();
        panel->titleText = world->CreateObject("Title", canvas)->AddComponent<Text>();
        panel->scoreText = world->CreateObject("Score", canvas)->AddComponent<Text>();
        canvas->SetActive(false);
        // The count shows whether the event fired more than once, which the canvas, once visible,
        // could not tell.
        Kora_GameplayHandler::OnPlayerDied.Subscribe([this] {
            ++died;
            canvas->SetActive(true);
        });
    }
    std::string Title() const { return panel->titleText->text; }
    std::string Score() const { return panel->scoreText->text; }
    // Real-time frames of 1/60 s until `seconds` of real time have passed.
    void RealSeconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    SceneObject* canvas = nullptr;
    Kora_GameOverPanel* panel = nullptr;
    int died = 0;
};

TEST_F(GameplayHandlerTest, CreationSetsThePropertiesTimeScale) {
    MakeWorld();
    // Nothing else resets the scale when a new play starts, so a handler that left it alone would
    // begin in a frozen game.
    world->time.timeScale = 0;  // a previous play ended frozen
    MakeHandler(GameType::freeRoamMode);
    // The asset written by SetUp has no timeScale field, so this is the default value.
    EXPECT_FLOAT_EQ(world->time.timeScale, 1.2f);
    world.reset();
    // WriteProperties also drops the cached instance; otherwise the new handler would still see
    // the old scale.
    WriteProperties(R"(, "timeScale": 1.5)");
    MakeHandler(GameType::freeRoamMode);
    EXPECT_FLOAT_EQ(world->time.timeScale, 1.5f);
}

TEST_F(GameplayHandlerTest, SpawnsTheStoredCarAtTheSpawnPointAndAnnouncesIt) {
    // Swaps the first "PlayerCar", nine characters long, which is the name of the root object. The
    // rest of the template stays the same, so the two cars differ only by name.
    Write("prefabs/Buggy.json", std::string(test::kPlayerCarPrefab).replace(std::string(test::kPlayerCarPrefab).find("PlayerCar"), 9, "Buggy"));
    Write("assets/Kora_PlayerVehicles.json",
          R"({"type": "Kora_PlayerVehicles", "vehicles": [{"vehicle": "prefab:PlayerCar"}, {"vehicle": "prefab:Buggy"}]})");
    Store().SetInt("SelectedVehicleIndex", 1);
    MakeWorld();
    Kora_PlayerHandler* announced = nullptr;
    int announcements = 0;
    // The listener has to be in place before the first frame, since the spawn and its announcement
    // happen there. It refers to local variables, so no later spawn may follow in this test;
    // TearDown clears the event.
    Kora_GameplayHandler::OnPlayerSpawned.Subscribe([&](Kora_PlayerHandler* p) {
        announced = p;
        ++announcements;
    });
    handler = MakeHandler(GameType::freeRoamMode, DayType::day, {3, 0.5f, 7});
    // Turning the spawn point after the handler was created still counts, because position and
    // rotation are read at the spawn.
    handler->spawnPoint->SetEulerAngles({0, 90, 0});
    EXPECT_FALSE(handler->newPlayerVehicle) << "the spawn waits for the first frame";
    Frame();
    ASSERT_TRUE(handler->newPlayerVehicle);
    SceneObject* car = handler->newPlayerVehicle.Get();
    EXPECT_EQ(car->name, "Buggy");
    EXPECT_NEAR(car->GetTransform().Position().x, 3, 1e-3f);
    EXPECT_NEAR(car->GetTransform().Position().z, 7, 1e-3f);
    EXPECT_NEAR(car->GetTransform().EulerAngles().y, 90, 1e-2f);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(announced, car->GetComponent<Kora_PlayerHandler>());
    EXPECT_EQ(handler->playerHandler.Get(), announced);
    EXPECT_TRUE(handler->gameStarted);
    EXPECT_EQ(Kora_GameplayHandler::Instance(), handler);
}

TEST_F(GameplayHandlerTest, SpawnedCarTakesInputAndNightLights) {
    for (DayType day : {DayType::day, DayType::night}) {
        // A new world for each time of day, so that the light switched on at night cannot come
        // from an earlier car.
        world.reset();
        Kora_PlayerHandler* car = StartPlay(GameType::freeRoamMode, day);
        ASSERT_NE(car, nullptr);
        auto* controller = car->GetComponent<VehicleController>();
        EXPECT_TRUE(controller->canControl);
        EXPECT_EQ(controller->indicatorMode, VehicleController::IndicatorMode::Off);
        EXPECT_EQ(controller->lowBeamHeadlightsOn, day == DayType::night);
    }
}

TEST_F(GameplayHandlerTest, StoredIndexOutsideTheCatalogueFallsBackToTheFirstCar) {
    // The catalogue of the fixture holds one car: 1 is the first index past its end, 7 is far
    // outside and -1 lies below it. All three have to be caught before the list is read.
    for (int index : {1, 7, -1}) {
        SCOPED_TRACE(index);
        world.reset();
        Store().SetInt("SelectedVehicleIndex", index);
        // Cleared for each index, so the single line counted below belongs to this spawn. Only
        // lines naming the setting count; other log output is allowed.
        LogRecord::Clear();
        Kora_PlayerHandler* car = StartPlay(GameType::freeRoamMode);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->Owner().name, "PlayerCar");
        EXPECT_TRUE(handler->gameStarted);
        int lines = 0;
        for (const std::string& line : LogRecord::Lines())
            if (line.find("SelectedVehicleIndex") != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1);
    }
}

TEST_F(GameplayHandlerTest, NoCatalogueSpawnsNothingAndCountsNothing) {
    // Works because SetUp forgot the cached catalogue and nothing has loaded it since, so the
    // handler finds no file at its spawn.
    std::filesystem::remove(dir / "assets/Kora_PlayerVehicles.json");
    MakeHandler(GameType::freeRoamMode);
    Frame();
    EXPECT_FALSE(Kora_GameplayHandler::Instance()->newPlayerVehicle);
    EXPECT_FALSE(Kora_GameplayHandler::Instance()->gameStarted);
    // A play is counted only once there is a car; a failed spawn must not raise the totals.
    EXPECT_FALSE(Store().HasKey("TotalPlays"));
}

TEST_F(GameplayHandlerTest, EachPlayCountsInItsModeAndInTheTotal) {
    struct Case {
        GameType mode;
        const char* counter;  // nullptr: a mode outside the three
    } cases[] = {
        {GameType::freeRoamMode, "FreeRoamPlays"},
        {GameType::highwayMode, "TotalHighwayPlays"},
        {GameType::arenaMode, "TotalArenaPlays"},
        {static_cast<GameType>(7), nullptr},
    };
    const char* counters[] = {"FreeRoamPlays", "TotalHighwayPlays", "TotalArenaPlays"};
    int total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter ? c.counter : "unknown mode");
        std::map<std::string, int> before;
        // The store outlives world.reset(), so counts from earlier cases are still there and each
        // case is checked as a difference.
        for (const char* k : counters) before[k] = Store().GetInt(k, 0);
        world.reset();
        Kora_PlayerHandler* car = StartPlay(c.mode);
        ASSERT_NE(car, nullptr) << "the car is spawned in every case";
        // The total rises for the unknown mode too and reaches 4 after the loop, while none of the
        // three mode counters moves.
        EXPECT_EQ(Store().GetInt("TotalPlays"), ++total);
        for (const char* k : counters)
            EXPECT_EQ(Store().GetInt(k, 0), before[k] + (c.counter && std::string(k) == c.counter ? 1 : 0)) << k;
        // The unknown mode gets its car, but the play does not start.
        EXPECT_EQ(handler->gameStarted, c.counter != nullptr);
    }
    // No reset before this one: a second handler is added to the world of the last case. Free roam
    // has been counted once in the loop, so it now stands at 2.
    StartPlay(GameType::freeRoamMode);  // a second play in the same mode
    EXPECT_EQ(Store().GetInt("FreeRoamPlays"), 2);
}

TEST_F(GameplayHandlerTest, GameOverShowsThePanelAfterTwoSecondsOfGameTime) {
    struct Case {
        GameOverState state;
        const char* title;
        // The game over is called directly here, so these are only the cuts made after the wait.
        // An empty battery reached through EnergyConsumption adds one of its own.
        int engineCuts;  // "DisableEngine" from the routine
    } cases[] = {
        {GameOverState::OutOfBattery, "Out Of Battery", 1},
        {GameOverState::GameOver, "Game Over", 0},
        {GameOverState::Win, "You Win", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        world.reset();
        Kora_GameplayHandler::OnPlayerDied.Clear();
        // The fixture object is shared by all cases, so the count has to start again. The audio,
        // paused at the end of the previous case, is released for the same reason.
        died = 0;
        GameAudio::SetPaused(false);
        Kora_PlayerHandler* car = StartPlay(GameType::freeRoamMode);
        ASSERT_NE(car, nullptr);
        MakeGameOverCanvas();
        // Added after the spawn, so messages sent to the car during the spawn are not counted.
        auto* messages = car->Owner().AddComponent<test::MessageCounter>();
        car->totalCoins = 345;
        handler->GameOver(c.state);
        EXPECT_FALSE(handler->gameStarted);
        // 96 frames of 0.02 game seconds each. The wait ends around frame 100, and the 6 frames
        // below carry it to 102.
        RealSeconds(1.6);  // 1.92 game seconds at time scale 1.2
        EXPECT_EQ(died, 0);
        EXPECT_FALSE(canvas->ActiveSelf());
        EXPECT_FLOAT_EQ(world->time.timeScale, 1.2f);
        EXPECT_FALSE(GameAudio::IsPaused());
        RealSeconds(0.1);  // 2.04 game seconds
        EXPECT_EQ(died, 1);
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(Score(), "345");
        EXPECT_FLOAT_EQ(world->time.timeScale, 0);
        EXPECT_TRUE(GameAudio::IsPaused());
        EXPECT_EQ(messages->Count("DisableEngine"), c.engineCuts);
        // Time is frozen by now, so a further 3 real seconds must not run the ending again.
        RealSeconds(3);
        EXPECT_EQ(died, 1) << "once";
    }
}

TEST_F(GameplayHandlerTest, EmptyBatteryCutsTheEngineTwice) {
    Kora_PlayerHandler* car = StartPlay(GameType::freeRoamMode);
    ASSERT_NE(car, nullptr);
    MakeGameOverCanvas();
    auto* messages = car->Owner().AddComponent<test::MessageCounter>();
    car->totalEnergy = -1;
    car->speed = 0;
    // Sends the first cut at once and starts the game over. The second comes from that routine
    // when its 2 game seconds are up, which is why the count goes from 1 to 2.
    car->EnergyConsumption();
    EXPECT_EQ(messages->Count("DisableEngine"), 1);
    EXPECT_EQ(messages->Count("DisableController"), 1);
    RealSeconds(2);
    EXPECT_EQ(messages->Count("DisableEngine"), 2);
    EXPECT_EQ(Title(), "Out Of Battery");
}

TEST_F(GameplayHandlerTest, ContinueWithinTheWaitCancelsTheGameOver) {
    Kora_PlayerHandler* car = StartPlay(GameType::freeRoamMode);
    ASSERT_NE(car, nullptr);
    MakeGameOverCanvas();
    // Emptied so that the refill to 100 by the continue can be seen.
    car->totalEnergy = 0;
    handler->GameOver(GameOverState::OutOfBattery);
    // 1.2 game seconds, so the continue arrives while the wait still runs.
    RealSeconds(1);
    handler->ContinueToGame();
    // Brings the total to 4.8 game seconds. If the waiting routine had not been cancelled, it
    // would have frozen the revived play in this time.
    RealSeconds(3);
    EXPECT_EQ(died, 0);
    EXPECT_FALSE(canvas->ActiveSelf());
    EXPECT_EQ(Title(), "");
    EXPECT_FLOAT_EQ(world->time.timeScale, 1.2f);
    EXPECT_FALSE(GameAudio::IsPaused());
    EXPECT_TRUE(handler->gameStarted);
    EXPECT_FLOAT_EQ(car->totalEnergy, 100);
    // The count starts at 60 or more, so about 3.6 means that the continue set it to zero and it
    // has run 3 real seconds at 1.2 since.
    EXPECT_NEAR(handler->cooldownTimeForVideoAd, 3 * 1.2f, 0.05f) << "counted from the continue";
    EXPECT_EQ(RunReport::All().at("gameOver"), RunReport::Value(nullptr));
}

TEST_F(GameplayHandlerTest, ContinueAfterThePanelRevivesTheCarButLeavesTimeFrozen) {
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    MakeGameOverCanvas();
    auto* controller = car->GetComponent<VehicleController>();
    auto* messages = car->Owner().AddComponent<test::MessageCounter>();
    car->totalEnergy = -1;
    car->EnergyConsumption();
    RealSeconds(2);
    // These three checks make sure that the car really is dead and the panel up; the revival
    // checks below would otherwise pass for a car that had not stopped.
    ASSERT_EQ(died, 1);
    ASSERT_FALSE(controller->canControl);
    ASSERT_FALSE(controller->engineRunning);
    handler->ContinueToGame();
    EXPECT_FLOAT_EQ(car->totalEnergy, 100);
    EXPECT_TRUE(controller->canControl);
    EXPECT_EQ(controller->indicatorMode, VehicleController::IndicatorMode::Off);
    EXPECT_EQ(messages->Count("EnableEngine"), 1);
    // Starting may take a while and no frame has run since the continue, so an engine that is
    // still starting counts as well.
    EXPECT_TRUE(controller->IsEngineStarting() || controller->engineRunning);
    EXPECT_TRUE(handler->gameStarted);
    EXPECT_FLOAT_EQ(handler->cooldownTimeForVideoAd, 0);
    EXPECT_FLOAT_EQ(world->time.timeScale, 0) << "the caller restores time";
    EXPECT_TRUE(GameAudio::IsPaused());
    EXPECT_TRUE(canvas->ActiveSelf()) << "the caller swaps the canvases";
    // The cooldown follows game time, which stands still until the caller sets the scale again, so
    // it stays at zero here.
    RealSeconds(1);
    EXPECT_FLOAT_EQ(handler->cooldownTimeForVideoAd, 0) << "no game time passes while frozen";
}

TEST_F(GameplayHandlerTest, RunReportFollowsThePlay) {
    Kora_PlayerHandler* car = StartPlay(GameType::freeRoamMode);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(RunReport::All().at("gameOver"), RunReport::Value(nullptr));
    EXPECT_EQ(RunReport::All().at("coins"), RunReport::Value(0LL));
    // The volume lies 20 m from the car, so the physics does not report it on its own and the
    // coins are added once, by the direct call.
    SceneObject* coin = Box("Coin", {20, 0, 0}, {1, 1, 1}, 0, true, "FiftyCoins");
    car->OnTriggerEnter(*coin->GetComponent<BoxCollider>());
    EXPECT_EQ(RunReport::All().at("coins"), RunReport::Value(50LL));
    SceneObject* zone = Box("Zone", {30, 0, 0}, {1, 1, 1}, 0, true, "DeadZone");
    car->OnTriggerEnter(*zone->GetComponent<BoxCollider>());
    // Read without running a frame: the report is written when the play ends, not when the panel
    // appears 2 game seconds later.
    EXPECT_EQ(RunReport::All().at("gameOver"), RunReport::Value(std::string("GameOver")));
}

TEST_F(GameplayHandlerTest, LensFlaresAreRemovedOnlyWhenSwitchedOff) {
    for (int stored : {-1, 1, 0}) {  // -1: no stored value
        SCOPED_TRACE(stored);
        world.reset();
        // Each case opens its own folder (-1 uses data0, 1 uses data2, 0 uses data1), so the case
        // without a stored value cannot find a key left by another.
        StoredSettings::Open(dir / ("data" + std::to_string(stored + 1)));
        if (stored >= 0) Store().SetInt("LensFlares", stored);
        MakeWorld();
        // The light, the lamp and the camera must exist before the handler. The flares are dealt
        // with as it is created, and no frame runs in this test.
        auto* sun = world->CreateObject("Sun")->AddComponent<Light>();
        sun->flare = true;
        auto* lamp = world->CreateObject("Lamp")->AddComponent<VehicleLight>();
        auto* camera = world->CreateObject("Camera")->AddComponent<Camera>();
        MakeHandler(GameType::freeRoamMode);
        // No stored value counts as switched on; only an explicit 0 removes the flares.
        const bool kept = stored != 0;
        EXPECT_EQ(sun->flare, kept);
        EXPECT_EQ(lamp->flareEnabled, kept);
        EXPECT_EQ(camera->flareLayerEnabled, kept);
    }
}

TEST_F(GameplayHandlerTest, VideoAdCooldownGrowsWithGameTime) {
    StartPlay(GameType::freeRoamMode);
    // The first frame has already run, so the count may be slightly above its starting value. The
    // checks below therefore use the difference.
    const float start = handler->cooldownTimeForVideoAd;
    EXPECT_GE(start, 60);
    RealSeconds(1);
    // 60 frames of 0.02 game seconds give 1.2. With the scale at zero the next 60 frames add
    // nothing.
    EXPECT_NEAR(handler->cooldownTimeForVideoAd - start, 1.2f, 0.03f);
    world->time.timeScale = 0;
    RealSeconds(1);
    EXPECT_NEAR(handler->cooldownTimeForVideoAd - start, 1.2f, 0.03f);
}

TEST_F(GameplayHandlerTest, InstanceIsFoundAgainInANewScene) {
    StartPlay(GameType::freeRoamMode);
    EXPECT_EQ(Kora_GameplayHandler::Instance(), handler);
    world.reset();
    MakeWorld();
    // The old handler died with its world, so the accessor must notice this and search again
    // instead of returning the old pointer. In a world without a handler it gives null.
    EXPECT_EQ(Kora_GameplayHandler::Instance(), nullptr);
    Kora_GameplayHandler* second = MakeHandler(GameType::arenaMode);
    EXPECT_EQ(Kora_GameplayHandler::Instance(), second);
}

#if KORA_WITH_CAMERAS
TEST_F(GameplayHandlerTest, FreeRoamGivesTheCarToTheChaseCamera) {
    // The rig is built first and StartPlay then reuses this world, so the handler can find the
    // chase camera when the car is spawned.
    MakeWorld();
    SceneObject* rig = world->CreateObject("CameraRig");
    world->CreateObject("Camera", rig)->AddComponent<Camera>();
    auto* chase = rig->AddComponent<Kora_VehicleCamera>();
    Kora_PlayerHandler* car = StartPlay(GameType::freeRoamMode);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(handler->vehicleCamera.Get(), chase);
    EXPECT_EQ(chase->playerCar.Get(), &car->GetTransform());
    EXPECT_TRUE(chase->reverseCam);
}
#endif

#if KORA_WITH_CAMERAS && KORA_WITH_HIGHWAY
TEST_F(GameplayHandlerTest, HighwayHandsTheCarToThePoolsAndFixesTheCamera) {
    // A car with its own camera settings: the highway overrides them.
    std::string prefab = test::kPlayerCarPrefab;
    // 30 is the length of the replaced text. The handler component is put back with a camera
    // config after it, whose distance of 3 and height of 1 would show up below if the car's own
    // settings won.
    prefab.replace(prefab.find(R"({"type": "Kora_PlayerHandler"})"), 30,
                   R"({"type": "Kora_PlayerHandler"}, {"type": "VehicleCameraConfig", "distance": 3, "height": 1})");
    Write("prefabs/PlayerCar.json", prefab);
    MakeWorld();
    SceneObject* rig = world->CreateObject("CameraRig");
    world->CreateObject("Camera", rig)->AddComponent<Camera>();
    auto* chase = rig->AddComponent<Kora_VehicleCamera>();
    // The pools must stand in the scene before the spawn frame, in which the handler gives each of
    // them the car's transform.
    auto* road = world->CreateObject("Roads")->AddComponent<Kora_RoadPooling>();
    auto* traffic = world->CreateObject("Traffic")->AddComponent<Kora_TrafficPooling>();
    auto* coins = world->CreateObject("Coins")->AddComponent<Kora_CoinsPooling>();
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    Transform* t = &car->GetTransform();
    EXPECT_EQ(road->reference.Get(), t);
    EXPECT_EQ(traffic->playerVehicle.Get(), t);
    EXPECT_EQ(coins->playerVehicle.Get(), t);
    EXPECT_EQ(chase->playerCar.Get(), t);
    EXPECT_FLOAT_EQ(chase->distance, 6.5f);
    EXPECT_FLOAT_EQ(chase->height, 7.5f);
    // Free roam switches this on, so the highway has to turn it off explicitly or rely on the
    // camera's own default; either way it must end up false here.
    EXPECT_FALSE(chase->reverseCam);
    EXPECT_FLOAT_EQ(car->GetComponent<VehicleController>()->highSpeedSteerAngle, 15);
}
#endif

TEST_F(GameplayHandlerTest, HighwayPushesTheCarOffTheLine) {
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    // 100 m/s² along the car's forward for one 0.02 s physics step.
    EXPECT_NEAR(car->rigid->Velocity().z, 2, 0.05f);
    // The template has no gravity and the car faces along z, so the push is the only source of
    // speed and nothing may leak into x.
    EXPECT_NEAR(car->rigid->Velocity().x, 0, 1e-3f);
    // The highway car is gone after this. The same template in free roam must stand still, which
    // ties the push to the highway mode.
    world.reset();
    Kora_PlayerHandler* roaming = StartPlay(GameType::freeRoamMode);
    EXPECT_NEAR(roaming->rigid->Velocity().Magnitude(), 0, 1e-3f);
}

}  // namespace
}  // namespace kora
