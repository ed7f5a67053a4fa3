// Hand-placed pickups: tagged by their exact names, spun while near the player.

#include <cmath>

#include "HighwayFixture.h"
#include "highway/Kora_CollectableObjects.h"

namespace kora::test {
namespace {

// Checks a group of hand-placed pickups: on activation its children are tagged and sorted by exact
// name, and a repeating routine then turns the ones near the player. Group builds the children
// under an inactive object, so a test can still adjust them, and the work starts only once the
// test activates the group. The routine finds the player by itself, so the player may be created
// before or after that.
class CollectableObjectsTest : public HighwayFixture {
protected:
    // A group (inactive until filled) with children named as given, spaced along X.
    Kora_CollectableObjects& Group(std::initializer_list<const char*> names, Vector3 firstAt = {0, 0, 0}) {
        group = world->CreateObject("Pickups");
        // Kept inactive so that the component does not start before its names are set and its
        // children exist.
        group->SetActive(false);
        auto* c = group->AddComponent<Kora_CollectableObjects>();
        c->batteryName = "Battery Pack";
        c->twentyFiveDollarsName = "Coins 25";
        c->fiftyDollarsName = "Coins 50";
        c->hundredDollarsName = "Coins 100";
        c->fiveHundredDollarsName = "Coins 500";
        float x = firstAt.x;
        for (const char* n : names) {
            SceneObject* child = world->CreateObject(n, group);
            child->GetTransform().SetPosition({x, firstAt.y, firstAt.z});
            // Children sit one unit apart along X, so the first one is exactly at firstAt, and a
            // test with one pickup can measure from there.
            x += 1;
        }
        return *c;
    }
    SceneObject* PlayerAt(Vector3 at) {
        SceneObject* p = world->CreateObject("PlayerCar");
        // The routine has to find the player on its own, so the object carries the tag and is
        // never handed to the component.
        p->tag = "Player";
        p->GetTransform().SetPosition(at);
        return p;
    }
    static float Yaw(const SceneObject* o) { return o->GetTransform().LocalEulerAngles().y; }
    SceneObject* group = nullptr;
};

// Matching is exact and case-sensitive: "battery pack" stays untagged beside two children named
// "Battery Pack", and both of those are collected.
TEST_F(CollectableObjectsTest, ChildrenAreTaggedByTheirExactNamesInKindOrder) {
    Kora_CollectableObjects& c =
        Group({"Coins 50", "Battery Pack", "battery pack", "Coins 25", "Coins 100", "Coins 500", "Rock", "Battery Pack"});
    group->FindChild("Rock")->tag = "Player";  // a child matching no name keeps its tag
    group->SetActive(true);
    Frames(1);

    struct Expect {
        size_t child;
        const char* tag;
    } expected[] = {{0, "FiftyCoins"}, {1, "Battery"},          {2, "Untagged"}, {3, "TwentyFiveCoins"},
                    {4, "HundredCoins"}, {5, "FiveHundredCoins"}, {6, "Player"},   {7, "Battery"}};
    for (const Expect& e : expected) EXPECT_EQ(group->Child(e.child)->tag, e.tag) << e.child;

    ASSERT_EQ(c.collectableObjects.size(), 8u);
    // The general list holds every child in child order, including the ones whose names match no
    // kind.
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(c.collectableObjects[i].Get(), &group->Child(i)->GetTransform());
    ASSERT_EQ(c.batteries.size(), 2u);
    EXPECT_EQ(c.batteries[0].Get(), &group->Child(1)->GetTransform());
    EXPECT_EQ(c.batteries[1].Get(), &group->Child(7)->GetTransform());
    EXPECT_EQ(c.twentyFiveDollars.size(), 1u);
    EXPECT_EQ(c.fiftyDollars.size(), 1u);
    EXPECT_EQ(c.hundredDollars.size(), 1u);
    EXPECT_EQ(c.fiveHundredDollars.size(), 1u);
}

// The limit of 50 is exclusive: 49.9 spins and 50 does not. A player at distance 0 is still near,
// and an inactive pickup stays still at any distance.
TEST_F(CollectableObjectsTest, OnlyActivePickupsNearerThanFiftySpin) {
    struct Case {
        float distance;
        bool active, spins;
    } cases[] = {{49.9f, true, true}, {50, true, false}, {10, false, false}, {0, true, true}};
    for (const Case& c : cases) {
        Kora_CollectableObjects& collectables = Group({"Coins 25"}, {0, 0, 0});
        SceneObject* pickup = group->Child(0);
        pickup->SetActive(c.active);
        SceneObject* player = PlayerAt({0, 0, c.distance});
        group->SetActive(true);
        // A real distance is never negative, so -1 remaining after the frames proves that no
        // measurement was made.
        collectables.distance = -1;
        Frames(10);  // 0.2 s: several spin steps
        EXPECT_EQ(Yaw(pickup) != 0, c.spins) << c.distance;
        // An inactive pickup is not even measured.
        EXPECT_EQ(collectables.distance == -1, !c.active) << c.distance;
        world->Destroy(group);
        world->Destroy(player);
        Frames(1);
    }
}

TEST_F(CollectableObjectsTest, EachStepTurnsByTheRateTimesTheFrameNotTheWait) {
    Group({"Coins 25"});
    SceneObject* pickup = group->Child(0);
    PlayerAt({0, 0, 5});
    group->SetActive(true);
    int steps = 0;
    float last = 0;
    for (int frame = 0; frame < 50; ++frame) {  // one second
        Frames(1);
        float yaw = Yaw(pickup);
        // Frames that fall in the routine's wait leave the yaw unchanged and are skipped, so only
        // real steps are measured and counted.
        if (std::fabs(yaw - last) < 1e-4f) continue;
        // 100 degrees per second over one 0.02 second frame is 2 degrees a step. Multiplying by
        // the 0.04 second wait instead would give 4.
        EXPECT_NEAR(yaw - last, 100 * kStep, 1e-3f) << "frame " << frame;  // rate × frame time
        last = yaw;
        ++steps;
    }
    // A step every 0.04 s at most: no more than 25 in a second, and no frame without a wait.
    EXPECT_LE(steps, 25);
    // The lower bound leaves room for a step on every third frame, 50 / 3 or about 16, in case the
    // wait ends just after a frame.
    EXPECT_GE(steps, 16);
}

TEST_F(CollectableObjectsTest, StoppedGameTimeStopsTheSpin) {
    Group({"Coins 25"});
    SceneObject* pickup = group->Child(0);
    PlayerAt({0, 0, 5});
    group->SetActive(true);
    // With the time scale at 0 no game time passes, so 50 frames must leave the pickup exactly
    // where it was.
    world->time.timeScale = 0;
    Frames(50);
    EXPECT_EQ(Yaw(pickup), 0);
}

TEST_F(CollectableObjectsTest, TheRoutineWaitsForAPlayerToAppear) {
    Kora_CollectableObjects& c = Group({"Coins 25"});
    SceneObject* pickup = group->Child(0);
    group->SetActive(true);
    // Several frames run without a player, which shows that the routine keeps looking and does not
    // give up after a failed search.
    Frames(10);
    EXPECT_EQ(c.player.Get(), nullptr);
    EXPECT_EQ(Yaw(pickup), 0);
    SceneObject* player = PlayerAt({0, 0, 3});
    Frames(10);
    EXPECT_EQ(c.player.Get(), &player->GetTransform());
    EXPECT_NE(Yaw(pickup), 0);
}

}  // namespace
}  // namespace kora::test
