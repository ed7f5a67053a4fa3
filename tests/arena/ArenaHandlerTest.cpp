// The arena handler in a small world: templates, spawn points, both cameras, the canvas, the
// platform and a player's car; no scene file, no gameplay handler (the test hands the car over).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "arena/Kora_ArenaHandler.h"
#include "cameras/Kora_VehicleCamera.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WaypointContainer.h"

namespace kora::test {
namespace {

// Checks the arena's round from the intro to the win against a world built from nothing but what
// the handler needs. A test calls Build first, since the other helpers go through the world and
// handler it creates, then moves time on with Frames or Seconds. SkipIntro and KnockOut stand for
// the player's and the opponents' part in between. The results are read from the handler's fields,
// the cars' control flags and which of the two cameras is active.
constexpr double kFrame = 1.0 / 60;

class ArenaTest : public ::testing::Test {
protected:
    // Builds the arena asleep and wakes it as one batch, as a scene load does.
    void Build(int opponents, int spawnPoints) {
        // Build may run several times in one test: assigning the new world destroys the one
        // before, and every object pointer below is then set afresh. The enables count isn't
        // reset, so a test that reads it builds once.
        world = std::make_unique<World>(ProjectSettings{}, std::filesystem::temp_directory_path().string());
        world->time.timeScale = 1;
        PhysicsWorld::Install(*world);
        SceneObject* root = world->CreateObject("Arena");
        // Asleep until the end of Build, so no component wakes before the fields it reads are
        // filled in.
        root->SetActive(false);

        rig = world->CreateObject("CameraRig", root);
        world->CreateObject("Main Camera", rig)->AddComponent<Camera>();
        chase = rig->AddComponent<Kora_VehicleCamera>();
        intro = world->CreateObject("IntroCamera", root);
        intro->AddComponent<Camera>();
        introAnimator = intro->AddComponent<Animator>();
        intro->SetActive(false);
        platform = world->CreateObject("Platform", root);
        platformAnimator = platform->AddComponent<Animator>();
        canvas = world->CreateObject("GameplayCanvas", root);
        skip = world->CreateObject("Skip", root);
        container = world->CreateObject("Waypoints", root)->AddComponent<WaypointContainer>();

        player = world->CreateObject("Player", root);
        playerBody = player->AddComponent<RigidBody>();
        // Build lays no ground, so a car with gravity on would drop away during the seconds a test
        // runs.
        playerBody->useGravity = false;
        playerCar = player->AddComponent<VehicleController>();
        // Starts held, so control seen later can only have come through the message below.
        playerCar->SetCanControl(false);
        // Stands in for the game's controller additions, which take this message on a real car.
        playerCar->ListenMessage("EnableController", [this] {
            playerCar->SetCanControl(true);
            ++enables;
        });

        SceneObject* templates = world->CreateObject("Templates", root);
        // Stays inactive when the root wakes, which keeps the templates under it out of play; the
        // cars that count are those the handler lists in allAiCars.
        templates->SetActive(false);
        SceneObject* spawns = world->CreateObject("Spawns", root);
        handler = world->CreateObject("ArenaHandler", root)->AddComponent<Kora_ArenaHandler>();
        for (int i = 0; i < opponents; ++i) {
            SceneObject* t = world->CreateObject("Template" + std::to_string(i), templates);
            t->AddComponent<RigidBody>()->useGravity = false;
            t->AddComponent<VehicleController>();
            handler->aiCars.emplace_back(t);
        }
        for (int i = 0; i < spawnPoints; ++i) {
            SceneObject* s = world->CreateObject("Spawn" + std::to_string(i), spawns);
            // Points lie 10 apart along x (0, 10, 20 and so on), so x alone tells which point a
            // car stands on.
            s->GetTransform().SetPosition({10.0f * static_cast<float>(i), 0.5f, 0});
            handler->aiSpawnPositions.emplace_back(&s->GetTransform());
        }
        handler->introCamera = intro->GetComponent<Camera>();
        handler->gameplayCanvas = canvas;
        handler->platform = platform;
        handler->skipUIButton = skip;
        // The wiring above has to be complete here; only the player's car follows, still ahead of
        // the first frame.
        root->SetActive(true);
        handler->playerVehicle = player;  // what the gameplay handler does in its first frame
    }
    // The message listener captures the fixture, so the world that holds it goes first. The raw
    // pointers below are not to be used after this.
    void TearDown() override { world.reset(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame: 0.4 s is 24 frames even if the division lands just
    // under 24.
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
    int OpponentsInControl() const {
        int n = 0;
        for (const auto& car : handler->allAiCars)
            if (car && car->GetComponent<VehicleController>()->canControl) ++n;
        return n;
    }
    void KnockOut(size_t i) {  // what an opponent's car does on entering a dead zone
        handler->allAiCars[i]->SetActive(false);
        ++handler->diedAICars;
    }

    std::unique_ptr<World> world;
    // Everything from here on belongs to the world; the pointers are valid until the next Build or
    // TearDown.
    SceneObject *rig = nullptr, *intro = nullptr, *platform = nullptr, *canvas = nullptr, *skip = nullptr;
    SceneObject* player = nullptr;
    RigidBody* playerBody = nullptr;
    VehicleController* playerCar = nullptr;
    Kora_VehicleCamera* chase = nullptr;
    Animator *introAnimator = nullptr, *platformAnimator = nullptr;
    WaypointContainer* container = nullptr;
    int enables = 0;  // "EnableController" messages the player's car received
    Kora_ArenaHandler* handler = nullptr;
};

TEST_F(ArenaTest, IntroPlacesFourOpponentsOnDistinctShuffledPointsHeldStillAndHuntingThePlayer) {
    std::set<float> firstPoints;
    for (int seed = 1; seed <= 12; ++seed) {
        Build(4, 6);
        // Seeded before the first frame, so that the shuffle draws from this seed.
        world->random.Seed(static_cast<uint64_t>(seed));
        Frames(2);
        EXPECT_TRUE(intro->ActiveSelf());
        EXPECT_FALSE(rig->ActiveSelf());
        EXPECT_FALSE(canvas->ActiveSelf());  // hidden at the end of the first frame
        // Stops the test on a wrong count, which also guards the index 0 used further down.
        ASSERT_EQ(handler->allAiCars.size(), 4u);
        std::set<float> used;
        for (const auto& car : handler->allAiCars) {
            ASSERT_TRUE(car);
            EXPECT_TRUE(car->ActiveSelf());
            used.insert(car->GetTransform().Position().x);
        }
        // A set drops duplicates, so two cars sharing a point would leave 3 entries instead of 4.
        EXPECT_EQ(used.size(), 4u) << "two opponents on one spawn point";
        firstPoints.insert(handler->allAiCars[0]->GetTransform().Position().x);
        EXPECT_EQ(OpponentsInControl(), 0);
        EXPECT_EQ(container->target.Get(), &player->GetTransform());
    }
    // Without a shuffle the first car would take the same point for all 12 seeds, giving a set of
    // one. Asking for at least three leaves room for seeds that happen to agree.
    EXPECT_GT(firstPoints.size(), 2u) << "the spawn points are not shuffled";
}

TEST_F(ArenaTest, CountDownReleasesEveryCarAndHandsTheViewToTheChaseCamera) {
    Build(4, 6);
    // Stops half a second short of the release; the full second further down ends half a second
    // past it, so the two checks bracket the moment.
    Seconds(handler->countDownTimer - 0.5);
    EXPECT_EQ(OpponentsInControl(), 0);
    EXPECT_FALSE(playerCar->canControl);
    Seconds(1);
    EXPECT_EQ(OpponentsInControl(), 4);
    EXPECT_TRUE(playerCar->canControl);
    EXPECT_FALSE(intro->ActiveSelf());
    EXPECT_TRUE(rig->ActiveSelf());
    // Build leaves this target unset, so the handler must have handed it over.
    EXPECT_EQ(chase->playerCar.Get(), &player->GetTransform());
    EXPECT_TRUE(canvas->ActiveSelf());
    EXPECT_FALSE(skip->ActiveSelf());
}

TEST_F(ArenaTest, SkipReleasesAtOnceAndTheCountDownsEndChangesNothing) {
    Build(4, 6);
    Frames(3);
    handler->SkipIntro();
    EXPECT_EQ(OpponentsInControl(), 4);
    EXPECT_TRUE(playerCar->canControl);
    EXPECT_TRUE(rig->ActiveSelf());
    EXPECT_FALSE(intro->ActiveSelf());
    EXPECT_TRUE(canvas->ActiveSelf());
    EXPECT_FALSE(skip->ActiveSelf());
    // Mid-fight, an opponent is held (as by a crash) and the player's car has moved on: the
    // count-down's end must neither let the one go nor snap the camera back onto the car.
    handler->allAiCars[0]->GetComponent<VehicleController>()->SetCanControl(false);
    Seconds(handler->countDownTimer + 1);
    // Three, not four: the car held by hand above stays held. A second release would bring it back
    // to 4.
    EXPECT_EQ(OpponentsInControl(), 3);
    EXPECT_EQ(enables, 1);
    EXPECT_TRUE(rig->ActiveSelf());
    EXPECT_FALSE(intro->ActiveSelf());
}

TEST_F(ArenaTest, TheLastKnockOutPlaysTheWinningShotOnceAndGivesTheCarBack) {
    Build(4, 6);
    Frames(2);
    // Ends the intro first, so the camera changes checked below belong to the win alone.
    handler->SkipIntro();
    for (size_t i = 0; i < 3; ++i) KnockOut(i);
    // Three of four are out; a few frames give a premature win the chance to show.
    Frames(5);
    EXPECT_FALSE(handler->gameOver);
    EXPECT_EQ(handler->WinSequencesStarted(), 0);
    KnockOut(3);
    Frames(1);
    EXPECT_TRUE(handler->gameOver);
    EXPECT_EQ(handler->WinSequencesStarted(), 1);
    // The player's car is frozen for the length of the shot and freed again with the view.
    EXPECT_TRUE(playerBody->isKinematic);
    EXPECT_TRUE(platformAnimator->GetBool("PlatformEngaged"));
    EXPECT_TRUE(introAnimator->GetBool("Win"));
    EXPECT_TRUE(intro->ActiveSelf());
    EXPECT_FALSE(rig->ActiveSelf());
    // Checks about 0.2 s before the shot's end, then about 0.2 s after it.
    Seconds(Kora_ArenaHandler::kWinShotSeconds - 0.2);
    EXPECT_TRUE(playerBody->isKinematic);
    Seconds(0.4);
    EXPECT_FALSE(playerBody->isKinematic);
    EXPECT_FALSE(intro->ActiveSelf());
    EXPECT_TRUE(rig->ActiveSelf());
    EXPECT_FALSE(handler->IsEnabled());
    Seconds(5);  // the count stays at the total: no second shot
    EXPECT_EQ(handler->WinSequencesStarted(), 1);
    EXPECT_FALSE(intro->ActiveSelf());
}

// With no cars to beat, the win needs no knock-out: none is reported here.
TEST_F(ArenaTest, AnArenaWithoutOpponentsIsWonInItsFirstFrame) {
    Build(0, 6);
    Frames(1);
    EXPECT_TRUE(handler->gameOver);
    EXPECT_EQ(handler->WinSequencesStarted(), 1);
    EXPECT_TRUE(handler->allAiCars.empty());
}

TEST_F(ArenaTest, MoreOpponentsThanSpawnPointsPlacesOnlyThoseWithAPoint) {
    Build(4, 2);
    Frames(1);
    // Two entries, not four with gaps: a template left without a point adds nothing to the list.
    EXPECT_EQ(handler->allAiCars.size(), 2u);
}

}  // namespace
}  // namespace kora::test
