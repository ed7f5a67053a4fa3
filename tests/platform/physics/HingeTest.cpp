// Hinge joints: free swing, limits, the limits switch, and a joint between two bodies.
#include "PhysicsFixture.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/HingeJoint.h"

namespace kora::test {
namespace {

class HingeTest : public PhysicsTest {};

TEST_F(HingeTest, LimitsHoldUntilSwitchedOff) {
    // A gate 2 m wide, hinged to the world at its left edge about the vertical axis.
    SceneObject* gate = BodyBox("Gate", {1, 1, 0}, {2, 2, 0.1f}, 20);
    Body(gate).useGravity = false;
    auto* hinge = gate->AddComponent<HingeJoint>();
    hinge->anchor = {-1, 0, 0};
    hinge->axis = {0, 1, 0};
    hinge->useLimits = true;
    hinge->minAngle = -30;
    hinge->maxAngle = 30;
    for (int i = 0; i < 100; ++i) {
        Body(gate).AddTorque({0, 200, 0});
        Steps(1);
    }
    EXPECT_NEAR(hinge->Angle(), 30, 2);
    // The hinge edge stays put.
    EXPECT_NEAR(gate->GetTransform().TransformPoint({-1, 0, 0}).x, 0, 0.02f);
    EXPECT_NEAR(gate->GetTransform().TransformPoint({-1, 0, 0}).z, 0, 0.02f);

    hinge->SetUseLimits(false);
    for (int i = 0; i < 50; ++i) {
        Body(gate).AddTorque({0, 200, 0});
        Steps(1);
    }
    EXPECT_GT(std::abs(hinge->Angle()), 45);

    // Pushing the other way against the limits again stops at the minimum.
    hinge->SetUseLimits(true);
    Body(gate).SetAngularVelocity({});
    for (int i = 0; i < 200; ++i) {
        Body(gate).AddTorque({0, -200, 0});
        Steps(1);
    }
    EXPECT_NEAR(hinge->Angle(), -30, 2);
}

TEST_F(HingeTest, JointBetweenTwoBodiesKeepsThemTogether) {
    SceneObject* a = BodyBox("A", {0, 5, 0}, {1, 1, 1}, 5);
    SceneObject* b = BodyBox("B", {1.2f, 5, 0}, {1, 1, 1}, 5);
    Body(a).useGravity = false;
    auto* hinge = b->AddComponent<HingeJoint>();
    hinge->connectedBody = &Body(a);
    hinge->anchor = {-0.6f, 0, 0};
    hinge->axis = {0, 0, 1};
    Steps(100);
    // B swings down about the shared edge; the anchor points stay together.
    Vector3 onB = b->GetTransform().TransformPoint({-0.6f, 0, 0});
    Vector3 onA = a->GetTransform().TransformPoint({0.6f, 0, 0});
    EXPECT_LT(Vector3::Distance(onA, onB), 0.05f);
    EXPECT_LT(b->GetTransform().Position().y, 4.9f);
    // Disabling one body lets go; enabling it again joins them anew.
    a->SetActive(false);
    Steps(20);
    EXPECT_LT(b->GetTransform().Position().y, 3.5f);
    a->SetActive(true);
    Steps(5);
    EXPECT_TRUE(b->GetTransform().Position().IsFinite());
}

}  // namespace
}  // namespace kora::test
