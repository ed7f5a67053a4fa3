// The showroom's orbit camera: the angle clamp, the start pitch, the smoothed orbit and its
// behaviour while the game is frozen.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "cameras/Kora_OrbitCamera.h"
#include "platform/core/World.h"

namespace kora::test {
namespace {

// Tests the angle clamp on its own, then runs the whole camera frame by frame around a fixed
// target. The fixture's MakeCamera sets the start pose and fields before the first tick, and
// Frames advances time by 0.02 s a tick. The camera keeps wanted angles in x and y, and a smoothed
// pitch that trails behind, so the tests compare both those numbers and the resulting position.
TEST(OrbitCamera, ClampAngleFoldsOneTurnThenClamps) {
    struct Case {
        float angle, expected;
    };
    // Only one turn is folded: -370 + 360 = -10 and 400 - 360 = 40. -720 becomes -360 and clamps
    // to -20, where folding fully would give 0. 350 is within a turn, so it clamps to 80 rather
    // than reading as -10.
    const Case cases[] = {{-370, -10}, {400, 40}, {30, 30}, {350, 80}, {-30, -20}, {-720, -20}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Kora_OrbitCamera::ClampAngle(c.angle, -20, 80), c.expected) << c.angle;
}

class OrbitCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<World>(ProjectSettings{}, std::filesystem::temp_directory_path().string());
        target = world->CreateObject("Car");
        target->GetTransform().SetPosition({2, 0.5f, 3});
    }
    Kora_OrbitCamera* MakeCamera(float pitch, bool withTarget = true) {
        SceneObject* o = world->CreateObject("ShowroomCamera");
        o->GetTransform().SetPosition({0, 4, -8});
        o->GetTransform().SetEulerAngles({pitch, 30, 0});
        auto* orbit = o->AddComponent<Kora_OrbitCamera>();
        if (withTarget) orbit->target = &target->GetTransform();
        orbit->distance = 6;
        return orbit;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(0.02);
    }
    std::unique_ptr<World> world;
    SceneObject* target = nullptr;
};

TEST_F(OrbitCameraTest, TheWantedPitchIsTheStartPitchClampedAfterTheFirstFrame) {
    struct Case {
        float startPitch, wanted;
    };
    // Read back in 0..360: looking 10 degrees up reads 350 and clamps to the top limit.
    const Case cases[] = {{30, 30}, {85, 80}, {-10, 80}};
    for (const Case& c : cases) {
        Kora_OrbitCamera* orbit = MakeCamera(c.startPitch);
        Frames(1);
        EXPECT_NEAR(orbit->y, c.wanted, 1e-3) << c.startPitch;
        // Removes this case's camera, so the next one runs alone.
        world->Destroy(&orbit->Owner());
    }
}

TEST_F(OrbitCameraTest, OrbitsAtItsDistanceLookingAtTheTargetAndEasesIn) {
    Kora_OrbitCamera* orbit = MakeCamera(30);
    Frames(1);
    // Taken after the first frame, so the start yaw of 30 drops out of the difference.
    const float x0 = orbit->x;
    Frames(50);  // one game second at 50 frames per second
    // 20 degrees per game second plus 0.1 per frame.
    EXPECT_NEAR(orbit->x - x0, 20 + 50 * 0.1f, 0.01f);
    EXPECT_LT(orbit->smoothY, 30) << "the pitch eases in from 0";
    EXPECT_GT(orbit->smoothY, 20);
    const Transform& cam = orbit->GetTransform();
    const Vector3 toTarget = target->GetTransform().Position() - cam.Position();
    // The start position is about 11.7 from the target, so a distance of 6 shows that the camera
    // was really moved.
    EXPECT_NEAR(toTarget.Magnitude(), 6, 1e-3);
    const Vector3 forward = cam.Forward();
    // The dot product of two unit vectors is 1 only when they point the same way.
    EXPECT_NEAR(Vector3::Dot(forward, toTarget * (1 / toTarget.Magnitude())), 1, 1e-4);
}

TEST_F(OrbitCameraTest, FrozenTimeKeepsAddingTheFrameStepButTheCameraStops) {
    Kora_OrbitCamera* orbit = MakeCamera(30);
    Frames(20);
    world->time.timeScale = 0;
    // One frozen frame passes before the sample, so the comparison covers frozen frames only.
    Frames(1);
    const Vector3 at = orbit->GetTransform().Position();
    const float x = orbit->x;
    Frames(10);
    // The part that scales with game time is zero here; the fixed 0.1 a frame still adds up to 1
    // degree over ten frames.
    EXPECT_NEAR(orbit->x - x, 10 * 0.1f, 1e-3);
    const Vector3 moved = orbit->GetTransform().Position() - at;
    EXPECT_NEAR(moved.Magnitude(), 0, 1e-5);
}

TEST_F(OrbitCameraTest, WithoutATargetTheCameraStaysStill) {
    Kora_OrbitCamera* orbit = MakeCamera(30, false);
    const Vector3 at = orbit->GetTransform().Position();
    Frames(10);
    EXPECT_NEAR((orbit->GetTransform().Position() - at).Magnitude(), 0, 1e-6);
}

}  // namespace
}  // namespace kora::test
