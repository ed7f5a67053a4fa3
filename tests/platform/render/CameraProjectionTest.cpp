/*
 * Checks the camera's mapping between world, viewport and screen, and the choice and order of
 * cameras. Viewport coordinates run from 0 to 1 from the bottom left, and z carries the depth in
 * metres along the view, negative behind the camera. Expected values are worked out from the
 * tangent of half the view angle and the screen's aspect. The screen size is set on the Camera
 * class, not on one camera, so a test that changes it affects later projections too.
 */
#include <cmath>

#include "RenderFixture.h"

using namespace kora;
using namespace kora::test;

class CameraProjection : public RenderFixture {};

TEST_F(CameraProjection, WorldToViewportMapsCentreEdgeAndBehind) {
    Camera* cam = AddCamera({1, 2, 3});
    cam->fieldOfView = 60;
    const float tanHalf = std::tan(30 * kDegToRad);
    const float aspect = 1280.0f / 720.0f;
    struct Case {
        const char* what;
        Vector3 offset;  // from the camera, in its (unrotated) frame
        Vector3 expected;
    };
    // Half the view's height at depth d is d * tanHalf, and half its width is that times the
    // aspect. At depth 10 the right edge is therefore 10 * 0.577 * 1.778, about 10.26 m from the
    // axis.
    const Case cases[] = {
        {"centre", {0, 0, 10}, {0.5f, 0.5f, 10}},
        {"right edge", {10 * tanHalf * aspect, 0, 10}, {1, 0.5f, 10}},
        {"top edge", {0, 4 * tanHalf, 4}, {0.5f, 1, 4}},
        {"bottom-left corner", {-20 * tanHalf * aspect, -20 * tanHalf, 20}, {0, 0, 20}},
        {"behind", {0, 0, -5}, {0.5f, 0.5f, -5}},
    };
    for (const Case& c : cases) {
        Vector3 p = cam->WorldToViewportPoint(Vector3{1, 2, 3} + c.offset);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.what;
        EXPECT_NEAR(p.z, c.expected.z, 1e-4) << c.what;
    }
    // Behind and off to the right comes out mirrored (left of centre), with negative depth.
    Vector3 behindRight = cam->WorldToViewportPoint(Vector3{1, 2, 3} + Vector3{2, 0, -5});
    // Dividing by a negative depth flips the sign: 0.5 + 2 / (2 * -5 * 1.026) is about 0.31.
    // Callers must look at z before they trust x and y.
    EXPECT_LT(behindRight.z, 0);
    EXPECT_LT(behindRight.x, 0.5f);
}

TEST_F(CameraProjection, FollowsRotationScreenSizeAndRoundTrips) {
    Camera* cam = AddCamera({0, 1, 0}, {0, 90, 0});  // yaw 90: looking along +X
    Vector3 ahead = cam->WorldToViewportPoint({10, 1, 0});
    EXPECT_NEAR(ahead.x, 0.5f, 1e-4);
    EXPECT_NEAR(ahead.z, 10, 1e-4);
    // +Z is to the camera's left when it looks along +X.
    EXPECT_LT(cam->WorldToViewportPoint({10, 1, 2}).x, 0.5f);

    Camera::SetScreenSize(800, 800);  // square: the horizontal edge moves in
    // With yaw 90 the camera's right is -Z. On a square screen the half width equals the half
    // height, 10 * tan 30 = 5.77 m at depth 10, which relies on the default view angle of 60
    // degrees.
    Vector3 edge = cam->WorldToViewportPoint({10, 1, -10 * std::tan(30 * kDegToRad)});
    EXPECT_NEAR(edge.x, 1, 1e-4);
    Vector3 px = cam->WorldToScreenPoint({10, 1, 0});
    EXPECT_NEAR(px.x, 400, 1e-2);
    EXPECT_NEAR(px.y, 400, 1e-2);

    for (Vector3 vp : {Vector3{0.5f, 0.5f, 7}, Vector3{0.1f, 0.9f, 3}, Vector3{1, 0, 25}}) {
        Vector3 back = cam->WorldToViewportPoint(cam->ViewportToWorldPoint(vp));
        EXPECT_NEAR(back.x, vp.x, 1e-4);
        EXPECT_NEAR(back.y, vp.y, 1e-4);
        EXPECT_NEAR(back.z, vp.z, 1e-3);
    }
    Camera::Ray ray = cam->ViewportPointToRay({0.5f, 0.5f, 0});
    EXPECT_NEAR(ray.direction.x, 1, 1e-4);
    EXPECT_NEAR(ray.origin.y, 1, 1e-5);
}

TEST_F(CameraProjection, MainPrefersTheTaggedCamera) {
    Camera* first = AddCamera({0, 0, 0});
    Camera* tagged = AddCamera({0, 0, 0});
    world->Tick(1.0 / 60);
    EXPECT_EQ(Camera::Main(), first);
    tagged->Owner().tag = "MainCamera";
    EXPECT_EQ(Camera::Main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
    first->depth = 5;
    tagged->SetEnabled(true);
    // The tagged camera is enabled again so that both are listed. Lower depth draws first, so
    // raising the other one to 5 puts the tagged camera in front.
    auto order = Camera::AllInDrawOrder(*world);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order.front(), tagged);
}

TEST_F(CameraProjection, PortraitScreensWidenToTheMinimumHorizontalAngle) {
    Camera* cam = AddCamera({0, 0, 0});
    // At 1280 x 720 a vertical 55 degrees already gives about 86 across, so it stands. At 720 x
    // 1280 the vertical angle has to grow to about 96 degrees to keep 64 across.
    cam->fieldOfView = 55;
    cam->minHorizontalFov = 64;
    struct Case {
        int w, h;
        float expectedVertical;
    } cases[] = {
        {1280, 720, 55},  // landscape already sees wider than 64 degrees across
        {720, 1280, 2 * std::atan(std::tan(32 * kDegToRad) * 1280.0f / 720.0f) * kRadToDeg},
    };
    for (const auto& c : cases) {
        Camera::SetScreenSize(c.w, c.h);
        EXPECT_NEAR(cam->EffectiveFieldOfView(), c.expectedVertical, 1e-3) << c.w << "x" << c.h;
        // A point at the edge of the minimum horizontal angle lands inside the screen.
        Vector3 edge = cam->WorldToViewportPoint({std::tan(32 * kDegToRad) * 10, 0, 10});
        // In portrait the point falls exactly on the edge, hence the small allowance for rounding.
        // In landscape it lands near 0.84.
        EXPECT_LE(edge.x, 1.0001f) << c.w << "x" << c.h;
    }
    Camera::SetScreenSize(1280, 720);
}
