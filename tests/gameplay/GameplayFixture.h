#pragma once
// A throw-away content folder (properties asset, vehicle catalogue, car prefab, scenes) and stored
// settings, a World with physics over it, and helpers to build the pieces of a gameplay scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "gameplay/GameAudio.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "gameplay/Kora_PlayerVehicles.h"
#include "gameplay/Kora_Properties.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/RunReport.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/storage/StoredSettings.h"

namespace kora::test {

// The player's car template: body without gravity (tests set its velocity), a box, the vehicle
// controller with its game additions, the player handler and four wheels 0.3 m below the origin.
inline const char* kPlayerCarPrefab = R"({"root": {"name": "PlayerCar", "components": [
  {"type": "RigidBody", "mass": 200, "useGravity": false, "angularDrag": 0},
  {"type": "BoxCollider", "size": [1.6, 0.5, 3.2]},
  {"type": "VehicleController", "downforce": 0, "antiRoll": 0},
  {"type": "Kora_VehicleControllerAdditions"},
  {"type": "Kora_PlayerHandler"}],
 "children": [
  {"name": "WheelFL", "position": [-0.75, -0.3, 1.1], "components": [{"type": "WheelCollider", "radius": 0.32, "suspensionDistance": 0.2}]},
  {"name": "WheelFR", "position": [0.75, -0.3, 1.1], "components": [{"type": "WheelCollider", "radius": 0.32, "suspensionDistance": 0.2}]},
  {"name": "WheelRL", "position": [-0.75, -0.3, -1.1], "components": [{"type": "WheelCollider", "radius": 0.32, "suspensionDistance": 0.2}]},
  {"name": "WheelRR", "position": [0.75, -0.3, -1.1], "components": [{"type": "WheelCollider", "radius": 0.32, "suspensionDistance": 0.2}]}
 ]}})";

class GameplayFixture : public ::testing::Test {
protected:
    using GameType = Kora_GameplayHandler::GameType;
    using DayType = Kora_GameplayHandler::DayType;
    using GameOverState = Kora_GameplayHandler::GameOverState;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kora-gameplay-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        for (const char* sub : {"assets", "prefabs", "scenes", "data"}) std::filesystem::create_directories(dir / sub);
        Content::SetDir(dir.string());
        StoredSettings::Open(dir / "data");
        Kora_Properties::ForgetForTests();
        Kora_PlayerVehicles::ForgetForTests();
        PrefabLibrary::Clear();
        LogRecord::Clear();
        RunReport::Clear();
        Kora_PlayerHandler::drainDisabled = false;
        GameAudio::SetPaused(false);
        GameAudio::SetVolume(1);

        settings.layers[2] = "Ignore Raycast";
        settings.layers[8] = "TrafficCar";
        settings.layers[9] = "TrafficCarVolume";
        settings.layers[11] = "Road";
        // The player's car during its grace after a continue: traffic passes through it.
        settings.layers[13] = "PlayerGrace";
        settings.collisionMask[13] &= ~(1u << 8);
        settings.collisionMask[8] &= ~(1u << 13);
        settings.tags = {"Player", "DeadZone", "MagicBox", "TwentyFiveCoins", "FiftyCoins", "HundredCoins",
                         "FiveHundredCoins", "Battery", "MainCamera"};
        settings.buildList = {"Menu", "Play"};
        Write("scenes/Menu.json", R"({"objects": [{"name": "MenuRoot"}]})");
        Write("scenes/Play.json", R"({"objects": [{"name": "PlayRoot"}]})");
        WriteProperties("");
        Write("prefabs/PlayerCar.json", kPlayerCarPrefab);
        Write("assets/Kora_PlayerVehicles.json",
              R"({"type": "Kora_PlayerVehicles", "vehicles": [{"vehicle": "prefab:PlayerCar"}]})");
    }

    void TearDown() override {
        world.reset();
        Kora_GameplayHandler::OnPlayerSpawned.Clear();
        Kora_GameplayHandler::OnPlayerDied.Clear();
        Kora_PlayerHandler::drainDisabled = false;
        GameAudio::SetPaused(false);
        GameAudio::SetVolume(1);
        Kora_Properties::ForgetForTests();
        Kora_PlayerVehicles::ForgetForTests();
        PrefabLibrary::Clear();
        StoredSettings::Close();
        Content::SetDir("");
        std::filesystem::remove_all(dir);
    }

    void Write(const std::string& relative, const std::string& text) { std::ofstream(dir / relative) << text; }

    // The properties asset with the test clips and traffic layer; `extra` adds or overrides fields
    // (",\"timeScale\": 1").
    void WriteProperties(const std::string& extra) {
        Kora_Properties::ForgetForTests();
        Write("assets/Kora_Properties.json",
              R"({"type": "Kora_Properties", "trafficCarsLayer": "TrafficCar", "nearMissAudioClip": "NearMiss",
                  "earnedCoin": "Coin", "energyBuzz": "BatteryBuzz", "lowBattery": "LowBattery")" +
                  extra + "}");
    }

    World& MakeWorld() {
        world = std::make_unique<World>(settings, dir.string());
        PhysicsWorld::Install(*world);
        return *world;
    }

    // A gameplay handler (created active, so its creation step has run) with a spawn point at `at`.
    // The spawn itself happens in the next frame.
    Kora_GameplayHandler* MakeHandler(GameType type, DayType day = DayType::day, Vector3 at = {0, 0.5f, 0}) {
        if (!world) MakeWorld();
        SceneObject* spawn = world->CreateObject("SpawnPoint");
        spawn->GetTransform().SetPosition(at);
        SceneObject* o = world->CreateObject("GameplayHandler");
        auto* h = o->AddComponent<Kora_GameplayHandler>();
        h->_gameType = type;
        h->_dayType = day;
        h->spawnPoint = &spawn->GetTransform();
        return h;
    }

    // Handler plus one frame: the car is spawned and the play runs (for the three modes).
    Kora_PlayerHandler* StartPlay(GameType type, DayType day = DayType::day) {
        handler = MakeHandler(type, day);
        Frame();
        return handler->playerHandler.Get();
    }

    // A static box (a traffic car, a guard rail, a pickup volume).
    SceneObject* Box(const std::string& name, Vector3 at, Vector3 size, int layer = 0, bool trigger = false,
                     const std::string& tag = "Untagged") {
        SceneObject* o = world->CreateObject(name);
        o->layer = layer;
        o->tag = tag;
        o->GetTransform().SetPosition(at);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return o;
    }

    void Frame(double realSeconds = 1.0 / 60) { world->Tick(realSeconds); }
    void Frames(int n, double realSeconds = 1.0 / 60) {
        for (int i = 0; i < n; ++i) world->Tick(realSeconds);
    }
    // Sets the frame time a step function reads, in game seconds.
    void SetDeltaTime(float gameSeconds) { world->time.deltaTime = gameSeconds; }

    StoredSettings& Store() { return StoredSettings::Current(); }

    std::filesystem::path dir;
    ProjectSettings settings;
    std::unique_ptr<World> world;
    Kora_GameplayHandler* handler = nullptr;
};

}  // namespace kora::test
