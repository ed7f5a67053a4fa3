// A highway scene and a traffic car prefab written as the content files will be: every designer
// field loads by its name, references reach prefabs and scene paths, and the world runs.

#include "TrafficFixture.h"
#include "highway/Kora_CoinsPooling.h"
#include "platform/core/PrefabLibrary.h"

namespace kora::test {
namespace {

// Writes a prefab and a scene to the test's own folder, loads them through the world, and drives
// the two pools that come out of the scene. The prefab reaches the traffic pool through the
// scene's reference to it, and the pool turns it into cars. The test then supplies the player,
// which the scene's pool entries leave out, starts both pools by hand and moves the player forward
// frame by frame. The final checks read the pooled cars and coins to see that file values and
// references survived loading and copying.
class HighwaySceneFileTest : public TrafficFixture {
protected:
    // The base fixture creates only assets and data, so the parent folder is made here first. The
    // stream is a temporary that closes at the end of its statement, so the text is on disk before
    // anything loads it.
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative) << text;
    }
    // The base teardown goes first so that copies in the world are gone before the prefabs they
    // were made from are released.
    void TearDown() override {
        TrafficFixture::TearDown();
        PrefabLibrary::Clear();
    }
};

TEST_F(HighwaySceneFileTest, APrefabTrafficCarAndThePoolsLoadFromFiles) {
    // The library is shared between tests, so it is emptied before the new prefab file is written
    // and looked up.
    PrefabLibrary::Clear();
    // References inside a prefab are child names. A field that wants a component adds its type
    // after a colon, as in Body:BoxCollider, while wheelModels names the bare objects.
    Write("prefabs/TrafficVan.json", R"({
      "root": {
        "name": "TrafficVan",
        "components": [
          {"type": "RigidBody", "mass": 900, "useGravity": false},
          {"type": "Kora_TrafficCarController", "maximumSpeed": 14,
           "bodyCollider": "Body:BoxCollider",
           "wheelModels": ["WheelFL", "WheelFR"],
           "headLights": ["HeadL:VehicleLight"], "brakeLights": ["BrakeL:VehicleLight"],
           "signalLights": ["SignalL:VehicleLight", "SignalR:VehicleLight"],
           "engineSound": "EngineHum"}
        ],
        "children": [
          {"name": "Body", "position": [0, 0.8, 0], "components": [{"type": "BoxCollider", "size": [2, 1.6, 5]}]},
          {"name": "WheelFL", "position": [-0.9, 0.35, 1.6]},
          {"name": "WheelFR", "position": [0.9, 0.35, 1.6]},
          {"name": "HeadL", "position": [-0.7, 0.7, 2.5], "components": [{"type": "VehicleLight", "lightType": "Headlight"}]},
          {"name": "BrakeL", "position": [-0.7, 0.7, -2.5], "components": [{"type": "VehicleLight", "lightType": "BrakeLight"}]},
          {"name": "SignalL", "position": [-0.9, 0.7, 2.4], "components": [{"type": "VehicleLight", "lightType": "IndicatorLeft"}]},
          {"name": "SignalR", "position": [0.9, 0.7, 2.4], "components": [{"type": "VehicleLight", "lightType": "IndicatorRight"}]}
        ]
      }
    })");
    // Coins refers to objects under CoinTemplates, which stand further down, so a reference must
    // not depend on its target having been read already.
    Write("scenes/Highway.json", R"({
      "objects": [
        {"name": "Lanes", "children": [
          {"name": "Lane0", "position": [-4.5, 0, 0]},
          {"name": "Lane1", "position": [-1.5, 0, 0]},
          {"name": "Lane2", "position": [1.5, 0, 0]},
          {"name": "Lane3", "position": [4.5, 0, 0]}
        ]},
        {"name": "Traffic", "components": [
          {"type": "Kora_TrafficPooling",
           "lines": ["Lanes/Lane0", "Lanes/Lane1", "Lanes/Lane2", "Lanes/Lane3"],
           "trafficCars": [{"trafficCar": "prefab:TrafficVan", "frequence": 6}]}
        ]},
        {"name": "Coins", "position": [0, 0.6, 0], "components": [
          {"type": "Kora_CoinsPooling", "distance": 400,
           "coins": ["CoinTemplates/Coin25", "CoinTemplates/Coin50"],
           "trafficCarsSpawnLines": ["Lanes/Lane0", "Lanes/Lane3"]}
        ]},
        {"name": "CoinTemplates", "active": false, "children": [
          {"name": "Coin25", "tag": "TwentyFiveCoins"},
          {"name": "Coin50", "tag": "FiftyCoins"}
        ]},
        {"name": "Player", "tag": "Player"}
      ]
    })");
    std::string error;
    ASSERT_TRUE(world->LoadSceneFile((dir / "scenes/Highway.json").string(), &error)) << error;

    auto* pool = world->FindComponent<Kora_TrafficPooling>();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->lines.size(), 4u);
    ASSERT_EQ(pool->trafficCars.size(), 1u);
    EXPECT_EQ(pool->trafficCars[0].frequence, 6);
    ASSERT_NE(pool->trafficCars[0].trafficCar.Get(), nullptr);
    // The field holds the shared prefab itself, not a copy placed in the world.
    EXPECT_TRUE(pool->trafficCars[0].trafficCar->IsTemplate());

    SceneObject* player = world->Find("Player");
    // Each pool gets its player before it is started, since placement is relative to that
    // transform.
    pool->playerVehicle = &player->GetTransform();
    pool->CreateTraffic();
    auto* coins = world->FindComponent<Kora_CoinsPooling>();
    ASSERT_NE(coins, nullptr);
    coins->playerVehicle = &player->GetTransform();
    coins->Initializing();

    for (int frame = 0; frame < 600; ++frame) {
        // Half a metre per 0.02 s frame is 25 m/s. The last of the 600 frames puts the player at z
        // = 299.5.
        player->GetTransform().SetPosition({0, 0, frame * 0.5f});
        Frames(1);
    }
    // The single entry has a frequence of 6, which gives six cars.
    ASSERT_EQ(pool->_trafficCars.size(), 6u);
    int active = 0;
    for (auto& car : pool->_trafficCars) {
        // The file's maximumSpeed ends up as the base speed. The working maximumSpeed is drawn
        // afresh at each re-alignment, so it could differ from 14.
        EXPECT_FLOAT_EQ(car->_maximumSpeed, 14);
        EXPECT_EQ(car->headLights.size(), 1u);
        EXPECT_EQ(car->bodyCollider->Owner().Parent(), &car->Owner());  // points into its own copy
        // The prefab has no such child; the car adds it when it is created.
        EXPECT_NE(car->Owner().FindChild("TriggerVolume"), nullptr);
        active += car->Owner().ActiveSelf();
    }
    EXPECT_GT(active, 0);
    ASSERT_EQ(coins->pooledObjects.size(), 2u);
    EXPECT_EQ(coins->pooledObjects[1]->tag, "FiftyCoins");
    for (auto& coin : coins->pooledObjects) {
        // Copies of the inactive templates are shown by their first re-placement.
        EXPECT_TRUE(coin->ActiveSelf());
        EXPECT_LE(Vector3::Distance(coin->GetTransform().Position(), player->GetTransform().Position()), 400);
        float x = coin->GetTransform().Position().x;
        // Exact comparison works because a coin takes a lane's x unchanged, and only Lane0 and
        // Lane3 are listed for coins.
        EXPECT_TRUE(x == -4.5f || x == 4.5f) << x;
    }
}

}  // namespace
}  // namespace kora::test
