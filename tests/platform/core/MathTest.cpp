/*
 * Pins down the conventions of the maths and random code: which way each axis turns, how angles
 * wrap, where interpolation stops and which ends of a range can come up. Known inputs are compared
 * with results worked out by hand, with ExpectNear comparing vectors axis by axis to allow for
 * rounding.
 */
#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/core/Random.h"

using namespace kora;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, PositiveYawTurnsForwardTowardRight) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    // Positive pitch tips the nose down; positive roll tips the right side down... of +Y toward -X.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Up(), Vector3::Left());
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{0, -90, 0}, {0, 270, 0}},   {{10, 20, 30}, {10, 20, 30}}, {{-10, 0, 0}, {350, 0, 0}},
        {{0, 0, -45}, {0, 0, 315}},   {{0, 720, 0}, {0, 0, 0}},     {{30, 200, 10}, {30, 200, 10}},
    };
    for (const auto& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).EulerAngles();
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        // Compare as rotations: angle sets can differ while meaning the same turn.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(e), Quaternion::Euler(c.out)), 0, 0.05f)
            << c.in.x << "," << c.in.y << "," << c.in.z;
        // The numbers must match too: 359.99 where 0 is expected is nearly the same turn and
        // passes the check above, but fails here.
        ExpectNear(e, c.out, 0.05f);
    }
}

TEST(Math, LookRotationAndAngleBetween) {
    Quaternion q = Quaternion::LookRotation({1, 0, 0});
    ExpectNear(q * Vector3::Forward(), {1, 0, 0});
    ExpectNear(q * Vector3::Up(), {0, 1, 0});
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), 90, 1e-3);
    EXPECT_NEAR(Quaternion::Angle(q, q), 0, 1e-3);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 0, 1}), 90, 1e-3);
    // Forward to right about up is positive, the same sense as positive yaw.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90, 1e-3);
}

TEST(Math, InterpolationTheShortWayAndClamped) {
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);  // through 0, not through 180
    // 350 - 10 is 340, more than half a turn, so it becomes 340 - 360 = -20.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 2), 10);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    // A full step would reach 12; it stops at the target.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    EXPECT_FLOAT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1);
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 4), {4, 0, 0});
    Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)), 0, 0.01f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Slerp(a, b, 3), b), 0, 0.01f);
}

TEST(Math, ViewAndPerspectiveMapForwardIntoTheScreen) {
    // The camera stands 10 behind the origin and looks along +Z, so the origin falls in the middle
    // of the screen, at a depth between the near plane 0.1 and the far plane 100.
    Matrix4 view = Matrix4::View({0, 0, -10}, Quaternion::Identity());
    Matrix4 proj = Matrix4::Perspective(60, 16.0f / 9.0f, 0.1f, 100);
    Vector3 ndc = (proj * view).MultiplyPoint({0, 0, 0});
    EXPECT_NEAR(ndc.x, 0, 1e-5);
    EXPECT_NEAR(ndc.y, 0, 1e-5);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
    // Something to the right appears on the right.
    EXPECT_GT((proj * view).MultiplyPoint({1, 0, 0}).x, 0);
}

TEST(Random, RangesAreHalfOpenForWholeNumbersAndClosedForReals) {
    Random r(1);
    bool saw200 = false, saw299 = false;
    // 20000 draws over 100 values give each about 200 hits, so both ends should turn up.
    for (int i = 0; i < 20000; ++i) {
        int v = r.Range(200, 300);
        ASSERT_GE(v, 200);
        ASSERT_LT(v, 300);
        saw200 |= v == 200;
        saw299 |= v == 299;
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(saw200 && saw299);
    // An empty range gives its lower end.
    EXPECT_EQ(r.Range(5, 5), 5);
    Random a(42), b(42);
    // Equal seeds must give equal sequences.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000));
}
