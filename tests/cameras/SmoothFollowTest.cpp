// The follow camera of the level scenes: the car chosen by the stored "Vehicle", the camera that
// stays put without one, and the damped yaw and height behind a turning car.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "cameras/SmoothFollow.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/storage/StoredSettings.h"

namespace kora::test {
namespace {

class SmoothFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("kora-follow-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        StoredSettings::Open(dir);
        world = std::make_unique<World>(ProjectSettings{}, dir.string());
        for (int k = 0; k < 3; ++k) {
            SceneObject* car = world->CreateObject("Car" + std::to_string(k + 1));
            car->GetTransform().SetPosition({10.0f * k, 0.5f, 20});
            cars.push_back(car);
        }
    }
    void TearDown() override {
        world.reset();
        StoredSettings::Close();
        std::filesystem::remove_all(dir);
    }
    SmoothFollow& MakeCamera() {
        SceneObject* o = world->CreateObject("Camera");
        o->GetTransform().SetPosition({0, 3, 0});
        auto* follow = o->AddComponent<SmoothFollow>();
        for (SceneObject* car : cars) follow->vehicles.push_back(&car->GetTransform());
        return *follow;
    }
    void Frame() { world->Tick(0.02); }

    std::filesystem::path dir;
    std::unique_ptr<World> world;
    std::vector<SceneObject*> cars;
};

TEST_F(SmoothFollowTest, FollowsTheCarNumberedByTheStoredVehicle) {
    StoredSettings::Current().SetInt("Vehicle", 2);
    SmoothFollow& follow = MakeCamera();
    Frame();
    ASSERT_EQ(follow.target.Get(), &cars[1]->GetTransform());
    // Behind the car (facing +Z) at the set distance, looking at it.
    const Vector3 at = follow.GetTransform().Position();
    EXPECT_NEAR(at.x, 10, 1e-3);
    EXPECT_NEAR(at.z, 20 - 6, 1e-3);
}

TEST_F(SmoothFollowTest, WithoutAStoredVehicleInRangeTheCameraStaysWhereItStands) {
    for (int stored : {-1, 0, 4}) {
        if (stored >= 0) StoredSettings::Current().SetInt("Vehicle", stored);
        SmoothFollow& follow = MakeCamera();
        for (int k = 0; k < 10; ++k) Frame();
        EXPECT_FALSE(follow.target) << stored;
        EXPECT_NEAR(Vector3::Distance(follow.GetTransform().Position(), {0, 3, 0}), 0, 1e-5) << stored;
        world->Destroy(&follow.Owner());
    }
}

TEST_F(SmoothFollowTest, YawAndHeightCloseOnTheCarWhileThePositionFollowsAtOnce) {
    StoredSettings::Current().SetInt("Vehicle", 1);
    SmoothFollow& follow = MakeCamera();
    Frame();  // start; now straight behind car 1
    const float startY = follow.GetTransform().Position().y;

    Transform& car = cars[0]->GetTransform();
    car.SetEulerAngles({0, 90, 0});
    car.SetPosition({5, 2.5f, 25});
    Frame();
    // One frame of 0.02 s: the yaw closes 3 x 0.02 of the 90 degrees, the height 2 x 0.02 of its gap.
    const float yaw = 90 * 3 * 0.02f;
    const float y = startY + (2.5f + 1.5f - startY) * 2 * 0.02f;
    const Vector3 at = follow.GetTransform().Position();
    EXPECT_NEAR(at.x, 5 - std::sin(yaw * kDegToRad) * 6, 1e-3);
    EXPECT_NEAR(at.z, 25 - std::cos(yaw * kDegToRad) * 6, 1e-3);
    EXPECT_NEAR(at.y, y, 1e-3);
    EXPECT_NEAR(follow.GetTransform().EulerAngles().y, yaw, 0.5f);  // looking at the car, nearly along the yaw

    for (int k = 0; k < 300; ++k) Frame();
    EXPECT_NEAR(Mathf::DeltaAngle(follow.GetTransform().EulerAngles().y, 90), 0, 0.1f);
    EXPECT_NEAR(follow.GetTransform().Position().x, 5 - 6, 1e-2);
    EXPECT_NEAR(follow.GetTransform().Position().y, 4, 1e-2);
}

}  // namespace
}  // namespace kora::test
