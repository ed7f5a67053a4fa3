// The game's own content, loaded from content/: the player's cars drive as tuned, the highway keeps
// its cars on the road with traffic flowing, and the main menu starts the chosen car and stage.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "frontend/Kora_MenuHandlerMainMenu.h"
#include "frontend/Kora_NearMissHint.h"
#include "frontend/Kora_QuickMenu.h"
#include "frontend/Kora_SelectScene.h"
#include "frontend/Kora_SpeedLines.h"
#include "frontend/Kora_Speedometer.h"
#include "gameplay/GameAudio.h"
#include "tests/frontend/ShippedContentTest.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "gameplay/Kora_PlayerVehicles.h"
#include "gameplay/Kora_Properties.h"
#include "gameplay/Kora_VehicleControllerAdditions.h"
#include "highway/Kora_TrafficCarController.h"
#include "highway/Kora_TrafficPooling.h"
#include "platform/core/Content.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/RunReport.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/NitroEffect.h"
#include "platform/vehicle/SkidMarks.h"
#include "platform/vehicle/VehicleCameraConfig.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleLight.h"

namespace kora {
namespace {

// The tests use the shipped content as it is. One takes the cars straight from the catalogue and
// drives them on a plain ground; the others load a scene by name, run a few frames so that it can
// start, and reach its objects through the Instance() accessors or a component search. Pointers
// into a scene hold only while it is loaded, so they are fetched again after each load.
class ContentScenesTest : public ShippedContentTest {};

TEST_F(ContentScenesTest, EveryCatalogueCarIsCompleteAndDrivesItsOwnWay) {
    const Kora_PlayerVehicles* catalogue = Kora_PlayerVehicles::Instance();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_GE(catalogue->vehicles.size(), 4u);
    SceneObject* ground = world->CreateObject("Ground");
    ground->layer = settings.LayerIndex("Road");
    // The box is 1 thick, so its top lies at y 0. At 4000 long it reaches 2000 ahead of the cars,
    // room enough for the full-throttle run.
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {400, 1, 4000};

    // Sets drop duplicates, so at the end a size equal to the number of cars proves that no two
    // share a value.
    std::set<float> topSpeeds, drains;
    for (size_t i = 0; i < catalogue->vehicles.size(); ++i) {
        const SceneObject* original = catalogue->vehicles[i].vehicle.Get();
        ASSERT_NE(original, nullptr) << "entry " << i;
        SCOPED_TRACE(original->name);
        // Drives a copy and leaves the catalogue's own object as it was. The copies start 20 apart
        // in x and a little above the ground, to drop onto their wheels.
        SceneObject* car = world->Instantiate(*original, {i * 20.0f, 0.8f, 0}, Quaternion::Identity());
        EXPECT_EQ(car->tag, "Player");
        auto* controller = car->GetComponent<VehicleController>();
        auto* handler = car->GetComponent<Kora_PlayerHandler>();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(handler, nullptr);
        EXPECT_NE(car->GetComponent<Kora_VehicleControllerAdditions>(), nullptr);
        EXPECT_NE(car->GetComponent<VehicleCameraConfig>(), nullptr);
        EXPECT_EQ(controller->Wheels().size(), 4u);
        std::set<VehicleLight::LightType> kinds;
        for (VehicleLight* l : car->GetComponentsInChildren<VehicleLight>()) kinds.insert(l->lightType);
        EXPECT_EQ(kinds.size(), 5u);  // head, brake, reverse, both indicators
        topSpeeds.insert(controller->maxSpeed);
        drains.insert(handler->energyConsumption);

        // The car's own touch controls: full throttle down the straight, then a hard right turn.
        auto* controls = car->GetComponent<DrivingControls>();
        ASSERT_NE(controls, nullptr);
        // Gas is never released, so the car is still at full throttle when Right is pressed. The
        // turn is tested at speed, where a badly tuned car would roll over.
        controls->SetTouchButton("Gas", true);
        Frames(60 * 5);
        controls->SetTouchButton("Right", true);
        Frames(60 * 2);
        EXPECT_GT(controller->speedKmh, 55);
        // An up vector above 0.8 allows about 37 degrees of tilt: leaning in the turn passes,
        // lying on its side or roof does not.
        EXPECT_GT(car->GetTransform().Up().y, 0.8f);
        EXPECT_GT(car->GetTransform().EulerAngles().y, 20);  // it turned right
        // The ground's top is at y 0, so a car well below it has fallen through or off the edge.
        EXPECT_GT(car->GetTransform().Position().y, -0.2f);
        world->Destroy(car);
        Frames(1);
    }
    EXPECT_EQ(topSpeeds.size(), catalogue->vehicles.size());  // no two cars alike
    EXPECT_EQ(drains.size(), catalogue->vehicles.size());
}

TEST_F(ContentScenesTest, EveryDrivingSceneShowsSpeedNitroAndSkidsAndTheHighwaysTheHint) {
    struct Case {
        const char* scene;
        bool highway;
    } cases[] = {{"HighwayNight", true}, {"HighwayDay", true}, {"FreeRoam", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        std::string error;
        ASSERT_TRUE(world->LoadSceneNow(c.scene, &error)) << error;
        Frames(2);
        Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
        ASSERT_TRUE(game && game->playerHandler);
        // Belongs to the scene just loaded, so it is taken anew for each case and not kept across
        // loads.
        SceneObject& car = game->playerHandler->Owner();
        auto* skids = car.GetComponent<SkidMarks>();
        auto* nitro = car.GetComponent<NitroEffect>();
        ASSERT_TRUE(skids && nitro);
        EXPECT_TRUE(skids->marks && skids->smoke && nitro->flames);

        auto* gauge = world->FindComponent<Kora_Speedometer>();
        ASSERT_NE(gauge, nullptr);
        ASSERT_TRUE(gauge->label && gauge->bar && gauge->threshold && gauge->thresholdLabel && gauge->fastMark);
        EXPECT_EQ(gauge->thresholdLabel->text, "60");
        // Set directly instead of driving up to speed: 20 m/s is 72 km/h, above the 60 written on
        // the threshold label, so the mark for fast driving has to light up.
        car.GetComponent<RigidBody>()->SetVelocity({0, 0, 20});  // 72 km/h
        Frames(1);
        // Compared with the handler's speed and not with 72, because the frame in between may
        // already have changed the velocity a little.
        EXPECT_NEAR(gauge->shownKmh, game->playerHandler->speed, 1);
        EXPECT_GT(gauge->shownKmh, 60);
        EXPECT_TRUE(gauge->fastMark->ActiveSelf());

        auto* lines = world->FindComponent<Kora_SpeedLines>();
        ASSERT_NE(lines, nullptr);
        EXPECT_TRUE(lines->lines);

        auto* hint = world->FindComponent<Kora_NearMissHint>();
        // Checks both ways: the highways must have the hint and free roam must not, so a null
        // pointer is the right result there.
        EXPECT_EQ(hint != nullptr, c.highway);
        if (hint) {
            ASSERT_TRUE(hint->hint);
            EXPECT_TRUE(hint->hint->ActiveInHierarchy()) << "a first play shows the hint";
        }
    }
}

TEST_F(ContentScenesTest, TheNightHighwayKeepsTheCarOnTheRoadAndTheTrafficMoving) {
    std::string error;
    ASSERT_TRUE(world->LoadSceneNow("HighwayNight", &error)) << error;
    Frames(1);
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->playerHandler);
    SceneObject& car = game->playerHandler->Owner();
    EXPECT_TRUE(car.GetComponent<VehicleController>()->lowBeamHeadlightsOn);
    auto* bot = car.AddComponent<Autopilot>();
    // The autopilot gets its lanes from the traffic's own lines, so it drives where the traffic
    // does, even if the road's layout changes.
    for (auto& lane : Kora_TrafficPooling::Instance()->lines) bot->laneX.push_back(lane->Position().x);

    float lowest = 1e9f, farthest = 0;
    // Runs for at most 900 frames and stops early if the game ends, for instance after a crash.
    // The distance check below still has to be met, so a run that ends too soon fails. If the loop
    // never ran, lowest would pass at 1e9 but farthest would fail at 0.
    for (int f = 0; f < 60 * 15 && game->gameStarted; ++f) {
        Frames(1);
        const Vector3 p = car.GetTransform().Position();
        lowest = std::min(lowest, p.y);
        farthest = std::max(farthest, p.z);
    }
    EXPECT_GT(lowest, -0.5f) << "the car fell through the road";
    EXPECT_GT(farthest, 150);
    auto& traffic = Kora_TrafficPooling::Instance()->_trafficCars;
    ASSERT_GE(traffic.size(), 6u);
    int moving = 0;
    for (auto& t : traffic) {
        // Counts cars that are active and going forward at more than 2 m/s, about 7 km/h. Cars
        // resting in the pool are inactive, so two moving ones are enough.
        if (t && t->Owner().ActiveInHierarchy() && t->rigid && t->rigid->Velocity().z > 2) ++moving;
    }
    EXPECT_GE(moving, 2);
    // Here the inactive cars are checked too: each one in the list needs its headlights on.
    for (auto& t : traffic) {
        if (t) {
            EXPECT_TRUE(t->headlightsOn);
        }
    }
}

TEST_F(ContentScenesTest, TheMainMenuOffersEveryStageAndStartsTheChosenCar) {
    std::string error;
    ASSERT_TRUE(world->LoadSceneNow("MainMenu", &error)) << error;
    ASSERT_GE(settings.BuildIndex("MainMenu"), 0);  // after the terms and the splash (tests/services)
    Frames(2);
    auto* menu = Kora_MenuHandlerMainMenu::Instance();
    ASSERT_NE(menu, nullptr);
    // One showroom car per catalogue entry, none shown before the showroom opens.
    const auto& catalogue = Kora_PlayerVehicles::Instance()->vehicles;
    // The two lists run in parallel: index i in the showroom is entry i of the catalogue. The
    // choice made further down relies on that.
    ASSERT_EQ(menu->spawnedPlayerVehicles.size(), catalogue.size());
    for (size_t i = 0; i < catalogue.size(); ++i) {
        ASSERT_TRUE(menu->spawnedPlayerVehicles[i]);
        EXPECT_EQ(menu->spawnedPlayerVehicles[i]->name, catalogue[i].vehicle->name);
        EXPECT_FALSE(menu->spawnedPlayerVehicles[i]->ActiveSelf());
    }
    // A stage button for each gameplay scene; the arena's scene may come later than its button.
    std::set<std::string> stages;
    for (auto* button : world->FindComponents<Kora_SelectScene>(true)) stages.insert(button->sceneName);
    // Compares whole sets, so an extra stage fails the test just as a missing one does.
    EXPECT_EQ(stages, (std::set<std::string>{"FreeRoam", "HighwayDay", "HighwayNight", "Arena"}));
    for (const std::string& scene : stages) {
        if (scene != "Arena") {
            EXPECT_GE(settings.BuildIndex(scene), 0) << scene;
        }
    }

    // The steps follow a player's path: open the showroom, move one car on to index 1, confirm it,
    // then pick the mode and the stage. Taking the second car shows that the choice counts, since
    // the first could also appear by default.
    menu->ShowroomMenu();
    menu->positiveCarIndex();
    EXPECT_TRUE(menu->spawnedPlayerVehicles[1]->ActiveSelf());
    menu->SelectCar();
    menu->SelectMode(1);
    menu->SelectScene("HighwayDay");  // the menu goes with its scene
    // The scene changes during these frames, so the menu pointer must not be used from here on.
    Frames(3);
    EXPECT_EQ(world->ActiveSceneName(), "HighwayDay");
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->playerHandler);
    // The catalogue does not belong to the menu scene, so its entry can still be read here. The
    // matching name shows that the choice made in the menu reached the new scene.
    EXPECT_EQ(game->playerHandler->Owner().name, catalogue[1].vehicle->name);
}

}  // namespace
}  // namespace kora
