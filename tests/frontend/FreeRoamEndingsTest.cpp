// The free-roam scene as shipped in content/: a car that falls into the pit lands on its floor in
// view and the panel says it fell off; a car left on its roof is lifted and turned back onto its
// wheels by the chase camera, with the scene's real physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "gameplay/GameAudio.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "gameplay/Kora_PlayerVehicles.h"
#include "gameplay/Kora_Properties.h"
#include "platform/core/Content.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/RunReport.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Text.h"
#include "tests/frontend/ShippedContentTest.h"

namespace kora {
namespace {

class FreeRoamEndingsTest : public ShippedContentTest {
protected:
    void SetUp() override {
        ShippedContentTest::SetUp();
        std::string error;
        ASSERT_TRUE(world->LoadSceneNow("FreeRoam", &error)) << error;
        Frames(1);
        game = Kora_GameplayHandler::Instance();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->playerHandler);
        car = &game->playerHandler->Owner();
        body = car->GetComponent<RigidBody>();
        ASSERT_NE(body, nullptr);
    }
    // Puts the car at `at`, facing +Z, at rest, and lets the physics take it from there.
    void Place(Vector3 at, Quaternion rotation = Quaternion::Identity()) {
        car->GetTransform().SetPositionAndRotation(at, rotation);
        body->SetVelocity(Vector3::Zero());
        body->SetAngularVelocity(Vector3::Zero());
    }

    Kora_GameplayHandler* game = nullptr;
    SceneObject* car = nullptr;
    RigidBody* body = nullptr;
};

TEST_F(FreeRoamEndingsTest, TheCarLandsOnThePitFloorAndThePanelSaysItFellOff) {
    Place({-50, 1.5f, -55});  // above the middle of the pit
    float lowest = 1e9f, endedAt = 1e9f;
    for (int f = 0; f < 60 * 3; ++f) {
        Frames(1);
        const float y = car->GetTransform().Position().y;
        lowest = std::min(lowest, y);
        if (!game->gameStarted && endedAt > 1e8f) endedAt = y;
    }
    EXPECT_GT(lowest, -6.5f) << "it fell through the floor";
    EXPECT_LT(endedAt, -3.5f) << "the play ended before the drop could be seen";
    EXPECT_LT(car->GetTransform().Position().y, -4.5f) << "it lies on the floor";
    EXPECT_EQ(game->endReason, Kora_GameplayHandler::EndReason::FellOff);
    SceneObject* reason = world->Find("GameOverCanvas/Panel/Reason");
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->GetComponent<Text>()->text, "Fell off");
}

TEST_F(FreeRoamEndingsTest, ACarOnItsRoofIsBackOnItsWheelsInAboutTwoAndAHalfSeconds) {
    Place({0, 1.2f, -40}, Quaternion::Euler(0, 0, 180));
    Frames(30);  // lands on its roof
    ASSERT_LT(car->GetTransform().Up().y, -0.9f);
    const float lying = car->GetTransform().Position().y;
    float highest = lying;
    bool flipped = false;
    for (int f = 0; f < 60 * 2 + 20 && !flipped; ++f) {  // up to 2.5 s after landing
        const float before = car->GetTransform().Up().y;
        Frames(1);
        highest = std::max(highest, car->GetTransform().Position().y);
        flipped = car->GetTransform().Up().y > 0.99f;
        EXPECT_FALSE(before < -0.9f && flipped) << "turned over in a single frame";
    }
    EXPECT_TRUE(flipped);
    EXPECT_GT(highest, lying + 2.5f) << "lifted while it turns";
    Frames(90);
    EXPECT_GT(car->GetTransform().Up().y, 0.95f) << "and it stays on its wheels";
    EXPECT_LT(car->GetTransform().Position().y, lying + 1) << "back on the ground";
}

}  // namespace
}  // namespace kora
