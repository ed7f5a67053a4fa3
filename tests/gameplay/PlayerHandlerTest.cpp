// The player handler's scoring and survival rules: over-speed coins, the battery, near misses and
// their combo, pickups, the crash rule and the banking of coins.
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/Collision.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

// These tests check the car's rules in two ways. Some take a loose car, write its fields and the
// frame time by hand and call one rule method, so the expected number follows from the inputs
// alone. Others start a play in a given mode and run whole frames, or hand the car a trigger or
// collision, then look at the car, the gameplay handler, the run report and the coin store. A car
// belongs to the fixture's world, so tables that need a fresh play reset the world for each row
// and fetch a new car pointer.
class PlayerHandlerTest : public test::GameplayFixture {
protected:
    // A copy of the car template outside any play (no gameplay handler).
    Kora_PlayerHandler* LooseCar(Vector3 at = {0, 0.5f, 0}) {
        // A world the test has already built is kept, so a car can be put down above ground that
        // is already there.
        if (!world) MakeWorld();
        std::string error;
        const SceneObject* prefab = PrefabLibrary::Get(world->ContentDir(), world->settings, "PlayerCar", &error);
        // A fatal assertion cannot be used in a function that returns a value, so a failed load is
        // recorded here and null is returned. That is why the callers assert on the pointer before
        // using it.
        EXPECT_NE(prefab, nullptr) << error;
        if (!prefab) return nullptr;
        return world->Instantiate(*prefab, at, Quaternion::Identity())->GetComponent<Kora_PlayerHandler>();
    }
    // Drives the play's car at `kmh` along +Z for `frames` frames of `realSeconds`, holding it at
    // the spawn point so the scenery beside it stays beside it.
    void Drive(Kora_PlayerHandler& car, float kmh, int frames, double realSeconds = 1.0 / 60) {
        // Position and velocity are written again before every frame, because the step moves the
        // car and may change its speed. Dividing by 3.6 turns km/h into m/s: 90 km/h becomes 25
        // m/s.
        for (int i = 0; i < frames; ++i) {
            car.GetTransform().SetPosition({0, 0.5f, 0});
            car.rigid->SetVelocity({0, 0, kmh / 3.6f});
            Frame(realSeconds);
        }
    }
};

TEST_F(PlayerHandlerTest, OverSpeedCoinsAccrueFromTheThresholdOn) {
    Kora_PlayerHandler* car = LooseCar();
    ASSERT_NE(car, nullptr);
    // Coins accrue at ten per second once the speed is at least 60 km/h, and the pending count is
    // the running fraction rounded up. One frame of 1/60 s at 61 km/h gives about 0.17, which
    // already shows as 1.
    struct Case {
        float kmh;
        float seconds;
        int pending;
    } cases[] = {
        {59.9f, 1.0f, 0},   // just below: nothing
        {60.0f, 0.1f, 1},   // at the threshold a single frame already shows 1
        {61.0f, 1.0f / 60, 1},
        {60.0f, 0.25f, 3},  // 2.5 rounded up
        {90.0f, 1.0f, 10},  // ten per second
    };
    for (const Case& c : cases) {
        // The pending count and its fraction are both cleared, since a leftover fraction from the
        // row before would carry into this row's rounding.
        car->overSpeedCoins = 0;
        car->overSpeedCoinsFloat = 0;
        car->totalCoins = 0;
        car->speed = c.kmh;
        SetDeltaTime(c.seconds);
        car->OverSpeed();
        EXPECT_EQ(car->overSpeedCoins, c.pending) << c.kmh << " km/h for " << c.seconds << " s";
        EXPECT_EQ(car->totalCoins, 0) << "nothing is banked while fast";
    }
}

TEST_F(PlayerHandlerTest, SlowingDownBanksThePendingCoinsOnce) {
    Kora_PlayerHandler* car = LooseCar();
    ASSERT_NE(car, nullptr);
    // One frame accrues only about 0.17 of a coin, but the rounded-up count of 1 is what gets
    // banked on slowing down. The fraction is cleared with the count, so the next fast stretch
    // starts from zero.
    car->speed = 61;
    SetDeltaTime(1.0f / 60);
    car->OverSpeed();
    car->speed = 59;
    car->OverSpeed();
    EXPECT_EQ(car->totalCoins, 1);
    EXPECT_EQ(car->overSpeedCoins, 0);
    EXPECT_FLOAT_EQ(car->overSpeedCoinsFloat, 0);
    car->OverSpeed();  // still slow: nothing more
    EXPECT_EQ(car->totalCoins, 1);
}

TEST_F(PlayerHandlerTest, BatteryDrainsWithSpeedUpToTheFullRate) {
    Kora_PlayerHandler* car = LooseCar();
    ASSERT_NE(car, nullptr);
    // The drain is consumption × min(speed / 60, 1) × seconds. At 30 km/h with a consumption of 2
    // that is 2 × 0.5 × 1 = 1, leaving 99; at 150 km/h the factor stays at 1, leaving 98.
    struct Case {
        float kmh;
        float consumption;  // % per second at 60 km/h
        float seconds;
        float left;
    } cases[] = {
        {0, 2, 10, 100},   // a standing car drains nothing
        {30, 2, 1, 99},    // half the full-drain speed: 1 % per second
        {60, 2, 1, 98},
        {150, 2, 1, 98},   // no more than the full rate
        {30, 4, 1, 98},    // per-car consumption
        {60, 2, 50, 0},    // a full battery lasts 50 s at speed, and exactly 0 is still alive
    };
    for (const Case& c : cases) {
        // Each row starts from a full battery, because the drain works on what the previous call
        // left.
        car->totalEnergy = 100;
        car->energyConsumption = c.consumption;
        car->speed = c.kmh;
        SetDeltaTime(c.seconds);
        car->EnergyConsumption();
        EXPECT_NEAR(car->totalEnergy, c.left, 1e-4f) << c.kmh << " km/h";
    }
}

TEST_F(PlayerHandlerTest, BatteryDrainOverFramesOfAFreeRoamPlay) {
    Kora_PlayerHandler* car = StartPlay(GameType::freeRoamMode);
    ASSERT_NE(car, nullptr);
    // At the play's time scale of 1.2, a real frame of 1/60 s is 0.02 game seconds, so 150 frames
    // make 3 s. The battery must run on game time, not real time, for the figures below to hold.
    Drive(*car, 0, 150);  // 3 game seconds at a standstill
    EXPECT_FLOAT_EQ(car->totalEnergy, 100);
    Drive(*car, 30, 50);  // 1 game second (real 1/60 s frames at time scale 1.2) at 30 km/h
    // The speed is checked first because here it comes from the body's velocity rather than from
    // the test, and the expected drain of 1 % depends on it.
    EXPECT_NEAR(car->speed, 30, 0.01f);
    EXPECT_NEAR(car->totalEnergy, 99, 0.01f);
}

TEST_F(PlayerHandlerTest, EmptyBatteryEndsThePlayOnlyBelowZero) {
    Kora_PlayerHandler* car = StartPlay(GameType::freeRoamMode);
    ASSERT_NE(car, nullptr);
    auto* controller = car->GetComponent<VehicleController>();
    car->totalEnergy = 0.5f;
    car->speed = 60;
    // The count and the fraction are set as over-speed driving would leave them, 6.2 rounded up to
    // 7. The whole 7 is expected in the bank later, not 6.
    car->overSpeedCoins = 7;
    car->overSpeedCoinsFloat = 6.2f;
    SetDeltaTime(0.25f);  // drains exactly 0.5
    car->EnergyConsumption();
    EXPECT_FLOAT_EQ(car->totalEnergy, 0);
    EXPECT_TRUE(handler->gameStarted) << "exactly empty is not yet out of battery";
    EXPECT_TRUE(controller->canControl);

    // The second call takes the charge from 0 to -0.5. Being below zero is what ends the play, and
    // the charge is then set back to 0.
    car->EnergyConsumption();
    EXPECT_FLOAT_EQ(car->totalEnergy, 0) << "clamped after ending the play";
    EXPECT_FALSE(handler->gameStarted);
    EXPECT_EQ(car->totalCoins, 7) << "pending over-speed coins are banked";
    EXPECT_EQ(car->overSpeedCoins, 0);
    EXPECT_FALSE(controller->canControl);
    EXPECT_EQ(controller->indicatorMode, VehicleController::IndicatorMode::All);
    EXPECT_FALSE(controller->engineRunning);
    // The play is already over at this point, while the rest of the game over waits in a routine.
    // Code that runs in between must go by gameStarted and not by that routine having finished.
    EXPECT_TRUE(handler->IsRoutineRunning("DelayedGameOver"));
    EXPECT_EQ(std::get<std::string>(RunReport::All().at("gameOver")), "OutOfBattery");
}

TEST_F(PlayerHandlerTest, DrainCanBeSwitchedOffForBenchmarks) {
    Kora_PlayerHandler* car = LooseCar();
    ASSERT_NE(car, nullptr);
    // The switch is static, so it holds for all cars and not just this one. At the usual 2 % per
    // second, the 10 s below would otherwise take 20 % off the battery.
    Kora_PlayerHandler::drainDisabled = true;
    car->speed = 100;
    SetDeltaTime(10);
    car->EnergyConsumption();
    EXPECT_FLOAT_EQ(car->totalEnergy, 100);
}

TEST_F(PlayerHandlerTest, BatteryPickupIsCappedByTheNextDrainOnly) {
    Kora_PlayerHandler* car = StartPlay(GameType::arenaMode);
    ASSERT_NE(car, nullptr);
    // The box stands 20 m to the side, away from the car, so the only trigger event is the one the
    // test passes in by hand.
    SceneObject* battery = Box("Battery", {20, 0, 0}, {1, 1, 1}, 0, true, "Battery");
    // A battery pickup adds 33, so 90 becomes 123.
    car->totalEnergy = 90;
    car->OnTriggerEnter(*battery->GetComponent<BoxCollider>());
    EXPECT_FLOAT_EQ(car->totalEnergy, 123) << "no cap at the pickup (the arena never drains)";
    EXPECT_FALSE(battery->ActiveSelf());
    // At a standstill nothing is drained, so the fall from 123 to 100 can come only from the cap
    // applied inside the drain step.
    car->speed = 0;
    SetDeltaTime(0.1f);
    car->EnergyConsumption();
    EXPECT_FLOAT_EQ(car->totalEnergy, 100);
}

TEST(NearMissPoints, GrowWithTheComboUpToTwentyTimes) {
    // From combo 2 on, the points match combo × 100 / 1.5 with the fraction dropped: 4 gives
    // 266.67, so 266. A combo of 1 would give 66 that way but is worth 100, and from 30 on the
    // value stays at 2000.
    struct Case {
        int combo;
        int points;
    } cases[] = {{1, 100}, {2, 133}, {3, 200}, {4, 266}, {5, 333}, {6, 400}, {29, 1933}, {30, 2000}, {31, 2000}, {500, 2000}};
    for (const Case& c : cases) EXPECT_EQ(Kora_PlayerHandler::NearMissPoints(c.combo), c.points) << "combo " << c.combo;
}

TEST_F(PlayerHandlerTest, PassingATrafficCarFasterThanTheThresholdScores) {
    struct Case {
        float kmh;
        bool scores;
    } cases[] = {{60, false}, {60.5f, true}, {120, true}, {20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kmh);
        // The old world goes first so that each row gets a new play with no near misses, coins or
        // combo left over.
        world.reset();
        Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
        ASSERT_NE(car, nullptr);
        world->time.timeScale = 1;
        // The van covers x from 1.0 to 1.8, just right of the car, and is long enough to stay
        // alongside. Layer 8 is the one that counts as traffic.
        SceneObject* traffic = Box("Van", {1.4f, 0.5f, 0}, {0.8f, 1, 40}, 8);
        // A near miss needs two stages: the side first has to see the traffic car and remember its
        // name, and only later be found clear. These frames do the first stage.
        Drive(*car, c.kmh, 2);
        EXPECT_EQ(car->currentTrafficCarNameRight, "Van");
        EXPECT_EQ(car->currentTrafficCarNameLeft, "");
        traffic->SetActive(false);
        // The threshold is strict, so 60 must not score while 60.5 does. Going to m/s and back
        // could turn 60 into a value slightly above it and make that row score, so the check is
        // called directly with the exact number.
        car->speed = c.kmh;  // exactly, not through the body's velocity
        car->CheckNearMiss();
        EXPECT_EQ(car->currentTrafficCarNameRight, "") << "the clear side forgets the car either way";
        EXPECT_EQ(car->nearMisses, c.scores ? 1 : 0);
        EXPECT_EQ(car->totalCoins, c.scores ? 100 : 0);
    }
}

TEST_F(PlayerHandlerTest, ComboGrowsWithinTwoSecondsAndStartsAgainAfter) {
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    // At a scale of 1, a frame of 0.25 real seconds is also 0.25 game seconds. With the usual 1.2
    // the frames would no longer add up to the 2 s window.
    world->time.timeScale = 1;
    SceneObject* left = Box("Left", {-1.4f, 0.5f, 0}, {0.8f, 1, 40}, 8);
    SceneObject* right = Box("Right", {1.4f, 0.5f, 0}, {0.8f, 1, 40}, 8);
    const double frame = 0.25;  // exact in binary: eight frames are exactly the 2 s window
    Drive(*car, 100, 1, frame);
    // Both sides clear in one frame: two near misses, left first.
    left->SetActive(false);
    right->SetActive(false);
    Drive(*car, 100, 1, frame);
    EXPECT_EQ(car->nearMisses, 2);
    EXPECT_EQ(car->combo, 2);
    // Driving at 100 km/h also collects over-speed coins, but they stay pending while the car is
    // fast, so this total holds near-miss points only.
    EXPECT_EQ(car->totalCoins, 100 + 133);

    // Makes one pass on the right, a chosen number of frames after the last one, and returns the
    // coins it earned. Of those frames, one shows the car beside the player and one is the pass
    // itself, hence the minus 2: for 7 it drives 5 + 1 + 1 frames, or 1.75 s.
    auto passOne = [&](int framesLater) {
        Drive(*car, 100, framesLater - 2, frame);
        right->SetActive(true);  // tracked in the frame before the pass
        Drive(*car, 100, 1, frame);
        right->SetActive(false);
        const int before = car->totalCoins;
        Drive(*car, 100, 1, frame);  // the pass, framesLater frames after the previous one
        return car->totalCoins - before;
    };
    EXPECT_EQ(passOne(7), 200) << "1.75 s later: combo 3";
    // Exactly 2 s already counts as too late, so the combo starts again at 1 and pays 100.
    EXPECT_EQ(passOne(8), 100) << "2 s later: the combo had run out";
    // The best combo is kept apart from the current one, which has just gone back to 1.
    EXPECT_EQ(car->maxCombo, 3);
    EXPECT_EQ(car->nearMisses, 4);
    // Whole numbers are stored in the report as long long, and std::get throws if asked for
    // another type.
    EXPECT_EQ(std::get<long long>(RunReport::All().at("nearMisses")), 4);
    EXPECT_EQ(std::get<long long>(RunReport::All().at("maxCombo")), 3);
    EXPECT_EQ(std::get<long long>(RunReport::All().at("coins")), car->totalCoins);
}

TEST_F(PlayerHandlerTest, AGuardRailBesideATrackedCarKeepsItTracked) {
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    world->time.timeScale = 1;
    SceneObject* traffic = Box("Van", {1.4f, 0.5f, 0}, {0.8f, 1, 40}, 8);
    Drive(*car, 100, 1);
    traffic->SetActive(false);
    // The rail covers x from 1.1 to 1.5 on layer 0, so it is not traffic but still blocks the
    // side. The side has to be free of solid objects before the remembered van counts as passed.
    SceneObject* rail = Box("Rail", {1.3f, 0.5f, 0}, {0.4f, 1, 40}, 0);
    Drive(*car, 100, 3);
    EXPECT_EQ(car->currentTrafficCarNameRight, "Van");
    EXPECT_EQ(car->nearMisses, 0);
    rail->SetActive(false);
    // A trigger alone on that side counts as clear.
    Box("Volume", {1.3f, 0.5f, 0}, {0.4f, 1, 40}, 9, true);
    Drive(*car, 100, 1);
    EXPECT_EQ(car->nearMisses, 1);
    EXPECT_EQ(car->totalCoins, 100);
}

TEST_F(PlayerHandlerTest, NearMissesAndOverSpeedOnlyOnTheirModes) {
    // The over-speed and near-miss rules run in different sets of modes: free roam has the first
    // but not the second, the highway has both and the arena has neither.
    struct Case {
        GameType mode;
        bool drains, overSpeed, nearMisses;
    } cases[] = {
        {GameType::freeRoamMode, true, true, false},
        {GameType::highwayMode, true, true, true},
        {GameType::arenaMode, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        world.reset();
        Kora_PlayerHandler* car = StartPlay(c.mode);
        ASSERT_NE(car, nullptr);
        SceneObject* traffic = Box("Van", {1.4f, 0.5f, 0}, {0.8f, 1, 40}, 8);
        // The van is beside the car for the first drive and gone for the second, which makes a
        // full near miss wherever the mode allows one.
        Drive(*car, 100, 2);
        traffic->SetActive(false);
        Drive(*car, 100, 2);
        EXPECT_EQ(car->totalEnergy < 100, c.drains);
        EXPECT_EQ(car->overSpeedCoins > 0, c.overSpeed);
        EXPECT_EQ(car->nearMisses, c.nearMisses ? 1 : 0);
    }
}

TEST_F(PlayerHandlerTest, PickupsByTag) {
    // The magic box pays, disappears and ends the play, while the dead zone ends it but stays in
    // the scene. An unknown tag changes nothing.
    struct Case {
        const char* tag;
        int coins;
        bool hidden;
        bool started;  // the play still runs afterwards
    } cases[] = {
        {"TwentyFiveCoins", 25, true, true}, {"FiftyCoins", 50, true, true},
        {"HundredCoins", 100, true, true},   {"FiveHundredCoins", 500, true, true},
        {"MagicBox", 5000, true, false},      {"DeadZone", 0, false, false},
        {"Untagged", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        world.reset();
        Kora_PlayerHandler* car = StartPlay(GameType::freeRoamMode);
        ASSERT_NE(car, nullptr);
        car->overSpeedCoins = 4;  // the dead zone and the magic box do not bank these
        SceneObject* volume = Box("Volume", {20, 0, 0}, {1, 1, 1}, 0, true, c.tag);
        car->OnTriggerEnter(*volume->GetComponent<BoxCollider>());
        EXPECT_EQ(car->totalCoins, c.coins);
        EXPECT_EQ(!volume->ActiveSelf(), c.hidden);
        EXPECT_EQ(handler->gameStarted, c.started);
        EXPECT_EQ(car->GetComponent<VehicleController>()->canControl, c.started);
        // These endings take away control but leave the engine on, unlike an empty battery or a
        // traffic crash, which also stop the engine.
        EXPECT_TRUE(car->GetComponent<VehicleController>()->engineRunning) << "no engine cut";
        EXPECT_EQ(car->overSpeedCoins, 4);
    }
}

TEST_F(PlayerHandlerTest, TriggersAreIgnoredOnceThePlayHasEnded) {
    Kora_PlayerHandler* car = StartPlay(GameType::freeRoamMode);
    ASSERT_NE(car, nullptr);
    // The play is ended through the handler rather than by the car, so the trigger check has to
    // follow the handler's state.
    handler->GameOver(GameOverState::GameOver);
    SceneObject* coin = Box("Coin", {20, 0, 0}, {1, 1, 1}, 0, true, "HundredCoins");
    car->OnTriggerEnter(*coin->GetComponent<BoxCollider>());
    EXPECT_EQ(car->totalCoins, 0);
    EXPECT_TRUE(coin->ActiveSelf());
}

TEST_F(PlayerHandlerTest, WithoutAGameplayHandlerTheDeadZoneStillDisablesTheCar) {
    // A loose car has no play to end, so the dead zone must take control away on the car itself
    // and cope with there being no handler.
    Kora_PlayerHandler* car = LooseCar();
    ASSERT_NE(car, nullptr);
    SceneObject* zone = Box("Zone", {20, 0, 0}, {1, 1, 1}, 0, true, "DeadZone");
    car->OnTriggerEnter(*zone->GetComponent<BoxCollider>());
    EXPECT_FALSE(car->GetComponent<VehicleController>()->canControl);
}

TEST_F(PlayerHandlerTest, CrashIntoTrafficAtTenMetresPerSecondEndsTheHighwayPlay) {
    // A crash needs all three conditions at once: highway mode, layer 8 and an impact of at least
    // 10 m/s. The rows that do not end the play each break just one of them.
    struct Case {
        GameType mode;
        int layer;
        float impact;  // m/s
        bool ends;
    } cases[] = {
        {GameType::highwayMode, 8, 9.99f, false},
        {GameType::highwayMode, 8, 10, true},
        {GameType::highwayMode, 8, 25, true},
        {GameType::highwayMode, 0, 25, false},  // a guard rail
        {GameType::freeRoamMode, 8, 25, false},
        {GameType::arenaMode, 8, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.impact) + " layer " + std::to_string(c.layer));
        world.reset();
        Kora_PlayerHandler* car = StartPlay(c.mode);
        ASSERT_NE(car, nullptr);
        // Pending coins show whether the crash path ran: it banks these 3, while a harmless hit
        // leaves the total at 0.
        car->overSpeedCoins = 3;
        SceneObject* other = Box("Van", {20, 0, 0}, {1, 1, 1}, c.layer);
        Collision hit;
        hit.collider = other->GetComponent<BoxCollider>();
        hit.object = other;
        // The direction (0, 0.6, -0.8) has length 1, so the vector's length is the impact. At 10
        // the parts are 6 and -8, both under the limit, which shows that the rule uses the whole
        // length and not a single axis.
        hit.relativeVelocity = Vector3{0, 0.6f, -0.8f} * c.impact;
        car->OnCollisionEnter(hit);
        EXPECT_EQ(handler->gameStarted, !c.ends);
        EXPECT_EQ(car->totalCoins, c.ends ? 3 : 0);
        EXPECT_EQ(car->GetComponent<VehicleController>()->engineRunning, !c.ends);
    }
}

TEST_F(PlayerHandlerTest, ThePhysicsDeliversPickupsAndCrashes) {
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    // The coin is centred 6 m ahead and the van's near face is at 14 m, so the car reaches the
    // coin first, while the play is still running.
    SceneObject* coin = Box("Coin", {0, 0.5f, 6}, {1, 1, 1}, 0, true, "HundredCoins");
    Box("Van", {0, 0.5f, 16}, {2, 1.5f, 4}, 8);
    // The loop stops as soon as the play ends; 90 frames is only an upper bound, so a missed
    // collision fails the checks below instead of looping forever.
    for (int i = 0; i < 90 && handler->gameStarted; ++i) {
        // 15 m/s is 54 km/h: above the 10 m/s crash limit but below the 60 km/h where over-speed
        // coins begin. It is set every frame so the car keeps its pace up to the impact.
        car->rigid->SetVelocity({0, 0, 15});
        Frame();
    }
    EXPECT_FALSE(coin->ActiveSelf());
    EXPECT_GE(car->totalCoins, 100);
    EXPECT_FALSE(handler->gameStarted) << "driven into the van at 15 m/s";
    EXPECT_EQ(std::get<std::string>(RunReport::All().at("gameOver")), "GameOver");
}

TEST_F(PlayerHandlerTest, CrashLayerIsFixedWhateverThePropertiesName) {
    // The properties are written before the play starts, so that they are in place when it is set
    // up.
    WriteProperties(R"(, "trafficCarsLayer": "Road")");
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    SceneObject* road = Box("Road", {20, 0, 0}, {1, 1, 1}, 11);
    Collision hit;
    hit.object = road;
    hit.collider = road->GetComponent<BoxCollider>();
    hit.relativeVelocity = {0, 0, 30};
    car->OnCollisionEnter(hit);
    EXPECT_TRUE(handler->gameStarted) << "the properties' layer does not make a crash";
    SceneObject* van = Box("Van", {25, 0, 0}, {1, 1, 1}, 8);
    // The same hit is used again with its 30 m/s, so the layer of the object struck is what
    // decides between the two outcomes.
    hit.object = van;
    hit.collider = van->GetComponent<BoxCollider>();
    car->OnCollisionEnter(hit);
    EXPECT_FALSE(handler->gameStarted);
}

TEST_F(PlayerHandlerTest, CoinsAreBankedWhenTheCarIsDisabledPendingOnesLost) {
    // Starting from 1000 shows that banking adds to the stored coins and does not replace them.
    Store().SetInt("PlayerCoins", 1000);
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    car->totalCoins = 250;
    car->overSpeedCoins = 7;
    car->Owner().SetActive(false);
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 1250);
    car->Owner().SetActive(true);
    car->Owner().SetActive(false);
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 1250) << "disabled again: nothing new to bank";
    car->Owner().SetActive(true);
    // The car's total keeps running and is not reset by banking. With 250 already paid, a total of
    // 300 adds only 50, giving 1300.
    car->totalCoins = 300;
    // Destroying the world disables the car as well, which does the banking. The car pointer is
    // invalid from here on, so only the store can be checked.
    world.reset();  // leaving the scene
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 1300);
}

// A play can end more than once (a continue after a game over), and the car is disabled when the
// scene is left after all of that: every coin is paid exactly once, and already at the game over.
TEST_F(PlayerHandlerTest, CoinsAreBankedAtEachGameOverAndOnDisableOnlyOnce) {
    // The stored amount through this test is 1000, then 1257 after the crash (250 + 7), then 1357
    // after the dead zone (100 more).
    Store().SetInt("PlayerCoins", 1000);
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    car->totalCoins = 250;
    car->overSpeedCoins = 7;
    SceneObject* van = Box("Van", {20, 0, 0}, {1, 1, 1}, 8);
    Collision crash;
    crash.collider = van->GetComponent<BoxCollider>();
    crash.object = van;
    crash.relativeVelocity = {0, 0, -20};
    car->OnCollisionEnter(crash);
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 1257) << "banked at the crash, with the pending over-speed coins";
    // Enough frames for the delayed part of the game over to run, which must not pay the same
    // coins a second time.
    Frames(200);  // the panel shows and game time stops
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 1257);

    handler->ContinueToGame();
    SceneObject* coin = Box("Coin", {30, 0, 0}, {1, 1, 1}, 0, true, "HundredCoins");
    car->OnTriggerEnter(*coin->GetComponent<BoxCollider>());
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 1257) << "a running play banks nothing";
    SceneObject* zone = Box("Zone", {40, 0, 0}, {1, 1, 1}, 0, true, "DeadZone");
    car->OnTriggerEnter(*zone->GetComponent<BoxCollider>());
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 1357) << "the second game over pays what is new";

    car->Owner().SetActive(false);
    world.reset();  // leaving the scene
    EXPECT_EQ(Store().GetInt("PlayerCoins"), 1357) << "disabling pays nothing twice";
}

TEST_F(PlayerHandlerTest, LeavingAContinuedPlayBanksWhatCameAfterTheGameOver) {
    Kora_PlayerHandler* car = StartPlay(GameType::highwayMode);
    ASSERT_NE(car, nullptr);
    car->totalCoins = 40;
    // One frame at 80 km/h drains about 0.04 %, far more than this, so the charge falls below zero
    // in that frame.
    car->totalEnergy = 0.001f;
    Drive(*car, 80, 1);  // the battery runs empty
    ASSERT_FALSE(handler->gameStarted);
    EXPECT_EQ(Store().GetInt("PlayerCoins"), car->totalCoins);
    // Copied now because the car is destroyed with the world before the last check. It is read
    // from the car and not assumed to be 40, since the fast frame may have added over-speed coins.
    const int atGameOver = car->totalCoins;
    handler->ContinueToGame();
    car->totalCoins += 60;
    world.reset();
    EXPECT_EQ(Store().GetInt("PlayerCoins"), atGameOver + 60);
}

TEST_F(PlayerHandlerTest, SettlesOnTheGroundBelowItsFirstWheel) {
    MakeWorld();
    // The box is 1 high and centred at -0.5, so its top face is at y = 0.
    Box("Ground", {0, -0.5f, 0}, {50, 1, 50});
    Frame();  // the ground joins the simulation
    // Origin 0.3 above the wheels; radius 0.32 and half of 0.2 suspension travel.
    Kora_PlayerHandler* car = LooseCar({2, 4, 3});
    ASSERT_NE(car, nullptr);
    const Vector3 p = car->GetTransform().Position();
    // The sum is 0.72. No frame runs after the car is created at y = 4, so the settling happens
    // while it is being created.
    EXPECT_NEAR(p.y, 0 + 0.3f + 0.32f + 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.z, 3);
    // The ground reaches x = 25, so it does lie below this car, but the wheel is at about 11.7,
    // beyond the 10 m search. With nothing found, the car keeps the height it was given.
    Kora_PlayerHandler* high = LooseCar({10, 12, 0});  // no ground within 10 m of the wheel
    EXPECT_FLOAT_EQ(high->GetTransform().Position().y, 12);
}

}  // namespace
}  // namespace kora
