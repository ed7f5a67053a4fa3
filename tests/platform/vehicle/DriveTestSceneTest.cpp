/*
 * Loads the drive-test scene from its file and plays it. The tagged player car, its camera values
 * and the opponent's target are checked before time runs; then a held key moves the player through
 * the driving controls, and the opponent has to close in on it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/OpponentDriver.h"
#include "platform/vehicle/VehicleCameraConfig.h"
#include "tests/platform/vehicle/VehicleWorld.h"

namespace kora {
namespace {

// The drive-test scene loads with the project's layers and tags, and its opponent hunts the player.
TEST(DriveTestScene, LoadsAndTheOpponentHuntsThePlayer) {
    test::VehicleWorld w;
    std::string error;
    ASSERT_TRUE(w.world.LoadSceneFile(KORA_SOURCE_DIR "/content/scenes/DriveTest.json", &error)) << error;

    SceneObject* player = w.world.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* playerCar = player->GetComponent<VehicleController>();
    ASSERT_NE(playerCar, nullptr);
    EXPECT_EQ(player->layer, w.world.settings.LayerIndex("Player"));
    EXPECT_EQ(playerCar->Wheels().size(), 4u);
    ASSERT_NE(player->GetComponent<VehicleCameraConfig>(), nullptr);
    EXPECT_GT(player->GetComponent<VehicleCameraConfig>()->distance, 0);

    auto* opponent = w.world.FindComponent<OpponentDriver>();
    ASSERT_NE(opponent, nullptr);
    Vector3 target;
    ASSERT_TRUE(opponent->TargetPosition(target));
    // Exact equality holds because no step has run since loading, so the player has not moved.
    EXPECT_EQ(target, player->GetTransform().Position());
    auto* controls = w.world.FindComponent<DrivingControls>();
    ASSERT_NE(controls, nullptr);

    w.world.input.SetKey("Up", true);  // the player drives off a little, then waits
    w.Run(1);
    EXPECT_EQ(controls->Target(), playerCar);
    EXPECT_GT(playerCar->speedKmh, 5);
    w.world.input.SetKey("Up", false);

    float closest = 1e9f;
    // The condition stays false so that all 20 s are played; keeping the smallest distance counts
    // a hit even if the cars part again.
    w.RunUntil([&] {
        closest = std::min(closest, Vector3::Distance(opponent->GetTransform().Position(), player->GetTransform().Position()));
        return false;
    }, 20);
    EXPECT_LT(closest, 5.0f);
}

}  // namespace
}  // namespace kora
