// Trigger enter/stay/exit: once each, in order, on both objects, also when one side goes away.
#include "PhysicsFixture.h"

#include "platform/core/SceneObject.h"

namespace kora::test {
namespace {

class TriggerTest : public PhysicsTest {
protected:
    // A kinematic box sliding along +X at 5 m/s through a 2 m trigger zone at x=0.
    void SetUpPass() {
        zone = TriggerBox("Zone", {0, 0, 0}, {2, 2, 2});
        zoneRec = zone->AddComponent<CallbackRecorder>();
        mover = BodyBox("Mover", {-3, 0, 0}, {1, 1, 1}, 0);
        moverRec = mover->AddComponent<CallbackRecorder>();
    }
    void Slide(int steps, float speed = 5) {
        for (int i = 0; i < steps; ++i) {
            Body(mover).MovePosition(Body(mover).Position() + Vector3{speed * step, 0, 0});
            Steps(1);
        }
    }
    SceneObject* zone = nullptr;
    SceneObject* mover = nullptr;
    CallbackRecorder* zoneRec = nullptr;
    CallbackRecorder* moverRec = nullptr;
};

TEST_F(TriggerTest, EnterStayExitArriveOnceEachInOrderOnBothObjects) {
    SetUpPass();
    Slide(60);  // 6 m: from x=-3 to x=3, in and out
    ASSERT_NEAR(Body(mover).Position().x, 3, 1e-3);
    EXPECT_EQ(zoneRec->Folded(), (std::vector<std::string>{"Enter:Mover", "Stay:Mover", "Exit:Mover"}));
    EXPECT_EQ(moverRec->Folded(), (std::vector<std::string>{"Enter:Zone", "Stay:Zone", "Exit:Zone"}));
    // Overlapping from |x| < 1.5: about 3 m at 0.1 m a step.
    EXPECT_NEAR(zoneRec->Count("Stay:Mover"), 29, 2);
    EXPECT_EQ(zoneRec->Count("Stay:Mover"), moverRec->Count("Stay:Zone"));
}

TEST_F(TriggerTest, DisablingOrDestroyingOneSideEndsTheOverlap) {
    struct Case {
        const char* name;
        bool destroy;
        bool moverSide;  // the mover goes away (else the zone)
    } cases[] = {{"disable mover", false, true},
                 {"destroy mover", true, true},
                 {"disable zone", false, false},
                 {"destroy zone", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.reset();
        world = std::make_unique<World>(settings, std::string(KORA_SOURCE_DIR) + "/content");
        physics = &PhysicsWorld::Install(*world);
        SetUpPass();
        Slide(25);  // inside
        ASSERT_EQ(zoneRec->Count("Enter:Mover"), 1);
        SceneObject* leaving = c.moverSide ? mover : zone;
        CallbackRecorder* staying = c.moverSide ? zoneRec : moverRec;
        const char* exitName = c.moverSide ? "Exit:Mover" : "Exit:Zone";
        if (c.destroy)
            world->Destroy(leaving);
        else
            leaving->SetActive(false);
        Steps(3);
        EXPECT_EQ(staying->Count(exitName), 1);
        EXPECT_EQ(staying->events.back(), exitName);
        if (!c.destroy) {
            // Back again: a new overlap begins.
            leaving->SetActive(true);
            Steps(2);
            EXPECT_EQ(staying->Count(c.moverSide ? "Enter:Mover" : "Enter:Zone"), 2);
        }
    }
}

TEST_F(TriggerTest, OnlyLiveComponentsHearAndTheBodyRootHearsItsChildColliders) {
    // A car whose collider is on a child object: callbacks reach the child and the body's root.
    SceneObject* car = world->CreateObject("Car");
    car->GetTransform().SetPosition({-3, 0, 0});
    auto* rb = car->AddComponent<RigidBody>();
    rb->isKinematic = true;
    auto* rootRec = car->AddComponent<CallbackRecorder>();
    auto* quiet = car->AddComponent<CallbackRecorder>();
    quiet->SetEnabled(false);
    SceneObject* shell = world->CreateObject("Shell", car);
    shell->AddComponent<BoxCollider>();
    auto* shellRec = shell->AddComponent<CallbackRecorder>();
    zone = TriggerBox("Zone", {0, 0, 0}, {2, 2, 2});
    for (int i = 0; i < 30; ++i) {
        rb->MovePosition(rb->Position() + Vector3{0.1f, 0, 0});
        Steps(1);
    }
    EXPECT_EQ(rootRec->Count("Enter:Zone"), 1);
    EXPECT_EQ(shellRec->Count("Enter:Zone"), 1);
    EXPECT_TRUE(quiet->events.empty());
}

TEST_F(TriggerTest, LayerMatrixAppliesToTriggers) {
    settings.collisionMask[0] &= ~(1u << 9);
    settings.collisionMask[9] &= ~(1u << 0);
    world.reset();
    world = std::make_unique<World>(settings, std::string(KORA_SOURCE_DIR) + "/content");
    physics = &PhysicsWorld::Install(*world);
    SetUpPass();
    zone->layer = 9;
    Slide(30);
    EXPECT_TRUE(zoneRec->events.empty());
    EXPECT_TRUE(moverRec->events.empty());
}

}  // namespace
}  // namespace kora::test
