/*
 * Checks how the chase camera's distance and height come from a car's colliders, or stay as set by
 * hand. Cars are assembled from boxes and stepped once before the values are read, while the
 * prefab car is read straight after it is created. In automatic mode the distance is 1.5 times and
 * the height 0.75 times the largest half-size of the body.
 */
#include <gtest/gtest.h>

#include "platform/vehicle/VehicleCameraConfig.h"
#include "tests/platform/vehicle/VehicleWorld.h"

namespace kora {
namespace {

TEST(VehicleCameraConfig, AutomaticUsesTheLargestExtentOfAllColliders) {
    // The extent is half the length of the joint box. The spoiler reaches back to z = -3 and the
    // body forward to 2, so 5 m give 2.5, a distance of 3.75 and a height of 1.875. The turned car
    // must be measured along its own axes: a box along the world's would give about 2.12 instead
    // of 2.
    struct Case {
        const char* what;
        Vector3 bodySize;
        Vector3 extraCenter, extraSize;  // a second collider on a child; zero size: none
        Quaternion rotation;
        float largestExtent;
    } cases[] = {
        {"one long box", {2, 1, 4}, {}, {}, {}, 2},
        {"tall box", {1, 3, 1}, {}, {}, {}, 1.5f},
        {"spoiler sticking out behind", {2, 1, 4}, {0, 0.5f, -2.5f}, {1, 0.2f, 1}, {}, 2.5f},
        {"car created turned", {2, 1, 4}, {}, {}, Quaternion::Euler(0, 45, 0), 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::VehicleWorld w;
        SceneObject* car = w.world.CreateObject("Car");
        car->GetTransform().SetPositionAndRotation({5, 1, -3}, k.rotation);
        car->AddComponent<BoxCollider>()->size = k.bodySize;
        if (k.extraSize.x > 0) {
            SceneObject* part = w.world.CreateObject("Spoiler", car);
            part->GetTransform().SetLocalPosition(k.extraCenter);
            part->AddComponent<BoxCollider>()->size = k.extraSize;
        }
        SceneObject* sensor = w.world.CreateObject("Sensor", car);  // triggers are not the car's body
        auto* trigger = sensor->AddComponent<BoxCollider>();
        // If it were counted, the extent would be 15 and the distance 22.5, so a mistake cannot
        // hide in the tolerance.
        trigger->size = {30, 30, 30};
        trigger->isTrigger = true;
        auto* config = car->AddComponent<VehicleCameraConfig>();
        config->automatic = true;
        w.world.Tick(0.02);
        EXPECT_NEAR(config->distance, 1.5f * k.largestExtent, 1e-3f);
        EXPECT_NEAR(config->height, 0.75f * k.largestExtent, 1e-3f);
    }
}

TEST(VehicleCameraConfig, ManualValuesAreKeptAndPrefabCarIsAutomatic) {
    test::VehicleWorld w;
    SceneObject* car = w.world.CreateObject("Car");
    car->AddComponent<BoxCollider>()->size = {2, 1, 4};
    auto* config = car->AddComponent<VehicleCameraConfig>();
    // Automatic is not switched on here, so the first frame must leave both values alone.
    config->distance = 7;
    config->height = 3;
    w.world.Tick(0.02);
    EXPECT_EQ(config->distance, 7);
    EXPECT_EQ(config->height, 3);

    // Straight after it is copied (before its first frame) the prefab car's values are already derived:
    // the chase camera reads them right away.
    SceneObject* testCar = w.Car({0, 1, 0}, Quaternion::Euler(0, 30, 0));
    ASSERT_NE(testCar, nullptr);
    auto* derived = testCar->GetComponent<VehicleCameraConfig>();
    ASSERT_NE(derived, nullptr);
    EXPECT_NEAR(derived->distance, 1.5f * 1.6f, 1e-3f);  // body 3.2 m long: largest extent 1.6
    EXPECT_NEAR(derived->height, 0.75f * 1.6f, 1e-3f);
}

}  // namespace
}  // namespace kora
