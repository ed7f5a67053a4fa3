// The traffic pool: filling at the spawn, re-placement bounds and placement, the overlap test.

#include <cmath>
#include <set>

#include "TrafficFixture.h"
#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "highway/Kora_BoundsExtension.h"
#include "platform/core/ComponentRegistry.h"

namespace kora {

// Counts the "EnableLights" messages its object receives.
class LightsMessageCounter : public Component {
public:
    int received = 0;
    // Listening starts in the constructor, so a message sent right after the component is made
    // already counts.
    LightsMessageCounter() { ListenMessage("EnableLights", [this] { ++received; }); }
};
KORA_REGISTER_COMPONENT(LightsMessageCounter);

namespace test {
namespace {

class TrafficPoolingTest : public TrafficFixture {
protected:
    // A pool whose player stands at `playerZ`, holding `count` cars of one template.
    Kora_TrafficPooling& FilledPool(int count, float playerZ = 0) {
        // Fills the pool by hand, without the spawn event. Once playerVehicle is set, running a
        // frame may re-place cars, so tests that need a single controlled step call AnimateTraffic
        // or ReAlignTraffic directly.
        Kora_TrafficPooling& pool = Pool({-4, 0, 4});
        player = world->CreateObject("Player");
        player->GetTransform().SetPosition({0, 0, playerZ});
        pool.trafficCars.push_back({&TrafficCarTemplate(), count});
        pool.CreateTraffic();
        pool.playerVehicle = &player->GetTransform();
        return pool;
    }
    // Owned by the world; kept here so that tests can move or destroy the player.
    SceneObject* player = nullptr;
};

TEST_F(TrafficPoolingTest, CreateTrafficMakesEveryCopyInactiveWhereItsTemplateStands) {
    Kora_TrafficPooling& pool = Pool();
    SceneObject& a = TrafficCarTemplate("Van");
    a.GetTransform().SetPosition({-4, 0, -500});
    SceneObject& b = TrafficCarTemplate("Bus");
    b.GetTransform().SetPosition({4, 0, -600});
    pool.trafficCars.push_back({&a, 2});
    pool.trafficCars.push_back({&b, 3});
    pool.CreateTraffic();

    // Without an override an entry is used up before the next one starts: 2 + 3 = 5 cars, both
    // Vans first.
    ASSERT_EQ(pool._trafficCars.size(), 5u);
    const char* names[] = {"Van", "Van", "Bus", "Bus", "Bus"};
    for (size_t i = 0; i < 5; ++i) {
        Kora_TrafficCarController* car = pool._trafficCars[i].Get();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->Owner().name, names[i]);
        EXPECT_FALSE(car->Owner().ActiveSelf());
        EXPECT_EQ(car->GetTransform().Position().z, i < 2 ? -500 : -600);
    }
    // Nothing moves while there is no player.
    Frames(3);
    for (auto& car : pool._trafficCars) EXPECT_FALSE(car->Owner().ActiveSelf());
}

TEST_F(TrafficPoolingTest, TheCountOverrideSetsTheTotalTakingTemplatesInTurn) {
    Kora_TrafficPooling& pool = Pool();
    pool.trafficCars.push_back({&TrafficCarTemplate("Van"), 1});
    pool.trafficCars.push_back({nullptr, 4});  // an unset entry is skipped
    pool.trafficCars.push_back({&TrafficCarTemplate("Bus"), 9});
    // The override is static, so it also holds for pools made later, until it is set again below.
    Kora_TrafficPooling::countOverride = 5;
    pool.CreateTraffic();
    ASSERT_EQ(pool._trafficCars.size(), 5u);
    // The two usable entries alternate until 5 cars exist. Their own counts, 1 and 9, play no
    // part: Van is taken three times.
    const char* names[] = {"Van", "Bus", "Van", "Bus", "Van"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(pool._trafficCars[i]->Owner().name, names[i]);

    Kora_TrafficPooling& empty = Pool();
    empty.trafficCars.push_back({&TrafficCarTemplate(), 3});
    // Zero is a real total, not "no override": the entry's count of 3 is ignored and nothing is
    // created.
    Kora_TrafficPooling::countOverride = 0;
    empty.CreateTraffic();
    EXPECT_TRUE(empty._trafficCars.empty());
}

TEST_F(TrafficPoolingTest, AtNightEachCreatedCarHearsEnableLightsOnceAndByDayNone) {
    for (auto day : {Kora_GameplayHandler::DayType::day, Kora_GameplayHandler::DayType::night}) {
        SceneObject* handlerObject = world->CreateObject("Gameplay");
        handlerObject->AddComponent<Kora_GameplayHandler>()->_dayType = day;
        Kora_TrafficPooling& pool = Pool();
        SceneObject& t = TrafficCarTemplate();
        // Put on the template, so that the copies carry a counter of their own and messages can be
        // counted per car.
        t.AddComponent<LightsMessageCounter>();
        pool.trafficCars.push_back({&t, 3});
        pool.CreateTraffic();
        ASSERT_EQ(pool._trafficCars.size(), 3u);
        for (auto& car : pool._trafficCars)
            EXPECT_EQ(car->GetComponent<LightsMessageCounter>()->received,
                      day == Kora_GameplayHandler::DayType::night ? 1 : 0);
        // Handler and pool go before the next pass, so that the night pool does not meet the day
        // handler.
        world->Destroy(handlerObject);
        world->Destroy(&pool.Owner());
        Frames(1);
    }
}

// Both bounds are inclusive: a car exactly 15 behind or 150 ahead stays, and one 0.01 further out
// is moved.
TEST_F(TrafficPoolingTest, OnlyCarsBeyondFifteenBehindOrOneHundredFiftyAheadAreReplaced) {
    struct Case {
        float relativeZ;
        bool replaced;
    } cases[] = {{-15, false}, {-15.01f, true}, {150, false}, {150.01f, true}, {0, false}, {-400, true}};
    // The same offsets are tried from two player positions, which shows that the bounds are
    // measured from the player and not from the world's origin.
    for (float playerZ : {0.0f, 1000.0f}) {
        for (const Case& c : cases) {
            Kora_TrafficPooling& pool = FilledPool(1, playerZ);
            Kora_TrafficCarController& car = *pool._trafficCars[0];
            car.Owner().SetActive(true);
            car.GetTransform().SetPosition({0, 0, playerZ + c.relativeZ});
            // The "realigns" entry appears in the report only once a car has been re-aligned, so
            // after this clear its mere presence tells whether this case did it.
            RunReport::Clear();
            pool.AnimateTraffic();
            float z = car.GetTransform().Position().z;
            // An untouched car still holds exactly the float that was set, so plain comparison
            // works. A moved one lands 50 to 149 ahead, which matches none of the offsets marked
            // as replaced, so a random placement cannot look like no move.
            EXPECT_EQ(z != playerZ + c.relativeZ, c.replaced) << "player " << playerZ << ", car at " << c.relativeZ;
            auto it = RunReport::All().find("realigns");
            EXPECT_EQ(it != RunReport::All().end(), c.replaced);
            world->Destroy(&pool.Owner());
            world->Destroy(&car.Owner());
            world->Destroy(player);
            Frames(1);
        }
    }
}

TEST_F(TrafficPoolingTest, PlacementIsOnALaneFiftyToOneHundredFortyNineAheadFacingForward) {
    Kora_TrafficPooling& pool = FilledPool(1, 250);
    Kora_TrafficCarController& car = *pool._trafficCars[0];
    std::set<int> lanes, distances;
    // Enough draws to meet both ends of the range: if the 100 whole distances are equally likely,
    // a given one is missed with a chance of 0.99^2000, about 2 in a billion.
    for (int i = 0; i < 2000; ++i) {
        // Turned away before each call, so that the identity check below cannot pass on a rotation
        // left from the round before.
        car.GetTransform().SetRotation(Quaternion::Euler(0, 30, 0));
        pool.ReAlignTraffic(car);
        ASSERT_TRUE(car.Owner().ActiveSelf());  // alone: never clipping
        float ahead = car.GetTransform().Position().z - 250;
        // Distances are whole metres. The player's 250 and the sums are exact in a float, so no
        // tolerance is needed.
        EXPECT_EQ(ahead, std::floor(ahead));
        EXPECT_GE(ahead, 50);
        EXPECT_LE(ahead, 149);
        distances.insert(static_cast<int>(ahead));
        ASSERT_GE(car.currentLine, 0);
        ASSERT_LE(car.currentLine, 2);
        lanes.insert(car.currentLine);
        // currentLine must be the index of the lane the car was really put on, not just a number
        // in range.
        EXPECT_EQ(car.GetTransform().Position().x, pool.lines[static_cast<size_t>(car.currentLine)]->Position().x);
        EXPECT_EQ(car.GetTransform().Rotation(), Quaternion::Identity());
    }
    EXPECT_EQ(lanes.size(), 3u);
    EXPECT_EQ(*distances.begin(), 50);
    EXPECT_EQ(*distances.rbegin(), 149);
    EXPECT_EQ(std::get<long long>(RunReport::All().at("realigns")), 2000);
}

TEST_F(TrafficPoolingTest, ReplacementKeepsTheCarsHeightAndRefreshesIt) {
    Kora_TrafficPooling& pool = FilledPool(1);
    Kora_TrafficCarController& car = *pool._trafficCars[0];
    car.Owner().SetActive(true);
    // 100 behind the player at z = 0, so one AnimateTraffic call re-places the car. The height of
    // 0.4 is the value that must survive the move.
    car.GetTransform().SetPosition({9, 0.4f, -100});
    car.immobilized = true;
    pool.AnimateTraffic();
    EXPECT_FLOAT_EQ(car.GetTransform().Position().y, 0.4f);
    EXPECT_FALSE(car.immobilized);  // "OnReAligned" reached it
}

TEST_F(TrafficPoolingTest, APlacementOverlappingAnActiveCarIsLeftInactiveThere) {
    Kora_TrafficPooling& pool = Pool({0});  // one lane: placements can only differ in Z
    player = world->CreateObject("Player");
    pool.trafficCars.push_back({&TrafficCarTemplate(), 2});
    pool.CreateTraffic();
    pool.playerVehicle = &player->GetTransform();
    Kora_TrafficCarController& parked = *pool._trafficCars[0];
    Kora_TrafficCarController& placed = *pool._trafficCars[1];
    parked.Owner().SetActive(true);
    parked.GetTransform().SetPosition({0, 0, 100});

    int clipped = 0, free = 0;
    for (int i = 0; i < 400; ++i) {
        // Set again each round, so that this very call has to clear it, whether or not the car
        // ends up active.
        placed.immobilized = true;
        pool.ReAlignTraffic(placed);
        float dz = placed.GetTransform().Position().z - 100;
        // Both volumes reach from 2 m behind the car to 14 m ahead of it; touching counts.
        bool overlaps = dz >= -16 && dz <= 16;
        // The parked volume spans z 98 to 114. At dz 16 the placed one spans 114 to 130 and just
        // touches, so the car is left off; at dz 17 it starts at 115 and the car is switched on.
        // The active state is decided afresh by each call, whatever the round before left.
        EXPECT_EQ(!placed.Owner().ActiveSelf(), overlaps) << "dz " << dz;
        EXPECT_FALSE(placed.immobilized) << "a car left off is re-aligned all the same, dz " << dz;
        (overlaps ? clipped : free)++;
    }
    // Guards against a loop that only saw one outcome. Placements give dz -50 to 49, and 33 of
    // those 100 values overlap.
    EXPECT_GT(clipped, 0);
    EXPECT_GT(free, 0);
}

TEST_F(TrafficPoolingTest, AnInactiveCarIsNeverAnObstacle) {
    Kora_TrafficPooling& pool = Pool({0});
    player = world->CreateObject("Player");
    pool.trafficCars.push_back({&TrafficCarTemplate(), 2});
    pool.CreateTraffic();
    pool.playerVehicle = &player->GetTransform();
    Kora_TrafficCarController& blocker = *pool._trafficCars[0];
    Kora_TrafficCarController& placed = *pool._trafficCars[1];
    // A blocker whose volume covers every place a car can be put.
    blocker.Owner().SetActive(true);
    blocker.GetTransform().SetPosition({0, 0, 100});
    // The template has no trigger volume, so the size is changed on the car's own. Its centre lies
    // 6 m ahead of the car, so it now reaches from about -394 to 606, well around the 50 to 149
    // where cars are put.
    blocker.triggerCollider->size.z = 1000;

    blocker.Owner().SetActive(false);
    for (int i = 0; i < 100; ++i) {
        pool.ReAlignTraffic(placed);
        ASSERT_TRUE(placed.Owner().ActiveSelf());
    }
    // The counter-check: same blocker, same place, only its active state differs, and now no
    // placement succeeds.
    blocker.Owner().SetActive(true);
    for (int i = 0; i < 100; ++i) {
        pool.ReAlignTraffic(placed);
        ASSERT_FALSE(placed.Owner().ActiveSelf());
    }
}

TEST_F(TrafficPoolingTest, CheckIfClippingSkipsTheTestedCarItself) {
    Kora_TrafficPooling& pool = FilledPool(2);
    Kora_TrafficCarController& a = *pool._trafficCars[0];
    Kora_TrafficCarController& b = *pool._trafficCars[1];
    a.Owner().SetActive(true);
    b.Owner().SetActive(true);
    a.GetTransform().SetPosition({0, 0, 100});
    b.GetTransform().SetPosition({20, 0, 100});
    // The two cars stand 20 m apart sideways, so the only volume that could overlap `a` is its
    // own; false shows that it is left out.
    EXPECT_FALSE(pool.CheckIfClipping(*a.triggerCollider));
    // Now the volumes span z 98 to 114 and 106 to 122. The test must give the same answer from
    // either side.
    b.GetTransform().SetPosition({0.5f, 0, 108});
    EXPECT_TRUE(pool.CheckIfClipping(*a.triggerCollider));
    EXPECT_TRUE(pool.CheckIfClipping(*b.triggerCollider));
}

// Not a plain overlap test: the point of `target` closest to the transform is found first, and
// only that point is looked up in `bounds`. The second case shows the difference, as its boxes
// overlap on x from 4 to 6, yet the point used is x = 0.
TEST_F(TrafficPoolingTest, ContainBoundsTestsTheTargetPointNearestTheTransform) {
    SceneObject* o = world->CreateObject("Probe");
    struct Case {
        Vector3 at;  // the transform's position
        // The second vector holds half sizes: centre z 5 with 2 reaches from 3 to 7.
        Bounds bounds, target;
        bool contained;
    } cases[] = {
        // The position inside the target: the position itself is tested against `bounds`.
        {{0, 0, 0}, {{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0.5f}, {1, 1, 1}}, true},
        {{0, 0, 0}, {{5, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {10, 1, 1}}, false},
        // Outside the target: its nearest face point (z = 3) decides.
        {{0, 0, 0}, {{0, 0, 2}, {1, 1, 1}}, {{0, 0, 5}, {1, 1, 2}}, true},
        {{0, 0, 0}, {{0, 0, 2}, {1, 1, 0.9f}}, {{0, 0, 5}, {1, 1, 2}}, false},
        // Touching faces count.
        {{0, 0, 0}, {{0, 0, 2}, {1, 1, 1}}, {{0, 0, 4}, {1, 1, 1}}, true},
    };
    // Third case: the nearest target point is z = 3, and `bounds` spans 1 to 3, so it is
    // contained. The fourth differs only in ending at 2.9, which leaves that point outside.
    for (const Case& c : cases) {
        o->GetTransform().SetPosition(c.at);
        EXPECT_EQ(Kora_BoundsExtension::ContainBounds(o->GetTransform(), c.bounds, c.target), c.contained)
            << c.bounds.center.z << " / " << c.target.center.z;
    }
}

TEST_F(TrafficPoolingTest, ThePlayerSpawnFillsThePoolOnlyWhileItIsEnabled) {
    Kora_TrafficPooling& pool = Pool();
    pool.trafficCars.push_back({&TrafficCarTemplate(), 2});
    SceneObject* car = world->CreateObject("PlayerCar");
    auto* handler = car->AddComponent<Kora_PlayerHandler>();

    // Raising the event does both steps that FilledPool does by hand: it creates the cars and
    // takes the handler's object as the player.
    Kora_GameplayHandler::OnPlayerSpawned.Raise(handler);
    EXPECT_EQ(pool._trafficCars.size(), 2u);
    EXPECT_EQ(pool.playerVehicle.Get(), &car->GetTransform());

    pool.SetEnabled(false);
    Kora_GameplayHandler::OnPlayerSpawned.Raise(handler);
    EXPECT_EQ(pool._trafficCars.size(), 2u);

    // A destroyed pool is never called either.
    pool.SetEnabled(true);
    world->Destroy(&pool.Owner());
    Frames(1);
    Kora_GameplayHandler::OnPlayerSpawned.Raise(handler);
}

TEST_F(TrafficPoolingTest, TrafficFlowsAroundADrivingPlayerWithoutEverGrowing) {
    Kora_TrafficPooling& pool = FilledPool(12);
    for (int frame = 0; frame < 1500; ++frame) {
        player->GetTransform().SetPosition({0, 0, frame * 0.6f});  // 30 m/s
        Frames(1);
        float zp = player->GetTransform().Position().z;
        for (auto& car : pool._trafficCars) {
            // Inactive cars are off the road and may stand outside the bounds.
            if (!car->Owner().ActiveSelf()) continue;
            float dz = car->GetTransform().Position().z - zp;
            // The player gains 0.6 m per frame, so a car kept at exactly -15 can be found at -15.6
            // one frame later.
            ASSERT_GE(dz, -15.7f);  // at most one frame's travel past the bound
            ASSERT_LE(dz, 150);
        }
    }
    EXPECT_EQ(pool._trafficCars.size(), 12u);
    // Counted over the world too, so a car created but missing from the pool's list would show.
    // The template is not in the world and does not count.
    EXPECT_EQ(world->FindComponents<Kora_TrafficCarController>(true).size(), 12u);
    // More re-placements than cars means that at least one car was placed more than once.
    EXPECT_GT(std::get<long long>(RunReport::All().at("realigns")), 12);
}

TEST_F(TrafficPoolingTest, InstanceFindsTheScenePoolAndForgetsADestroyedOne) {
    // Asked before a pool exists, so that this null must not be remembered: the next call has to
    // find the new pool.
    EXPECT_EQ(Kora_TrafficPooling::Instance(), nullptr);
    Kora_TrafficPooling& pool = Pool();
    EXPECT_EQ(Kora_TrafficPooling::Instance(), &pool);
    world->Destroy(&pool.Owner());
    Frames(1);
    EXPECT_EQ(Kora_TrafficPooling::Instance(), nullptr);
}

}  // namespace
TEST_F(TrafficPoolingTest, ClearingAroundThePlayerMovesOnlyTheNearbyActiveCarsAhead) {
    Kora_TrafficPooling& pool = FilledPool(5, 100);
    const float at[] = {80, 86, 120, 149, 160};  // 20 behind, 14 behind, 20 ahead, 49 ahead, 60 ahead
    for (size_t i = 0; i < 5; ++i) {
        pool._trafficCars[i]->Owner().SetActive(true);
        // The cars stand at x -6, -3, 0, 3 and 6. Car 1 starts off the lanes at -3, so the lane
        // check at the end proves that it was moved sideways as well.
        pool._trafficCars[i]->GetTransform().SetPosition({static_cast<float>(i) * 3 - 6, 0, at[i]});
    }
    pool._trafficCars[3]->Owner().SetActive(false);  // waiting, not on the road
    // Clears z 85 to 150, that is 15 behind and 50 ahead of the player at 100. Of the active cars
    // only those at 86 and 120 lie inside.
    pool.ClearAround(100, 15, 50);
    EXPECT_EQ(pool._trafficCars[0]->GetTransform().Position().z, 80) << "far enough behind";
    // Placement starts 50 ahead of the player, so a moved car ends at 150 or beyond, outside the
    // cleared stretch.
    EXPECT_GE(pool._trafficCars[1]->GetTransform().Position().z, 150);
    EXPECT_GE(pool._trafficCars[2]->GetTransform().Position().z, 150);
    EXPECT_EQ(pool._trafficCars[3]->GetTransform().Position().z, 149) << "inactive cars are left alone";
    EXPECT_EQ(pool._trafficCars[4]->GetTransform().Position().z, 160);
    for (size_t i : {1u, 2u}) {
        const float x = pool._trafficCars[i]->GetTransform().Position().x;
        EXPECT_TRUE(x == -4 || x == 0 || x == 4) << "on a lane: " << x;
    }
}

TEST_F(TrafficPoolingTest, TheNearestLaneIsTheOneWithTheClosestX) {
    Kora_TrafficPooling& pool = Pool({-4.5f, -1.5f, 1.5f, 4.5f});
    struct Case {
        float x, lane;
    } cases[] = {{0.1f, 1.5f}, {-0.1f, -1.5f}, {9, 4.5f}, {-3.1f, -4.5f}, {1.5f, 1.5f}};
    // For example, 0.1 is 1.4 from the lane at 1.5 and 1.6 from the one at -1.5. An x beyond the
    // outer lanes, such as 9, gets the outermost one.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(pool.NearestLaneX(c.x), c.lane) << c.x;
    EXPECT_FLOAT_EQ(Pool({}).NearestLaneX(2.2f), 2.2f) << "no lanes: the car keeps its X";
}

}  // namespace test
}  // namespace kora
