#pragma once
// A world with physics and the project's settings for vehicle tests: flat ground, boxes, cars from
// the content prefabs, and fixed-step running.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/PrefabLibrary.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle/VehicleController.h"

namespace kora::test {

inline ProjectSettings LoadProjectSettings() {
    std::string error;
    auto s = ProjectSettings::Load(KORA_SOURCE_DIR "/content/project.json", error);
    EXPECT_TRUE(s.has_value()) << error;
    return s ? *s : ProjectSettings{};
}

class VehicleWorld {
public:
    VehicleWorld() : world(LoadProjectSettings(), KORA_SOURCE_DIR "/content") { PhysicsWorld::Install(world); }

    World world;

    SceneObject* Box(const std::string& name, Vector3 position, Vector3 size, Quaternion rotation = {},
                     const std::string& layer = "Default", bool trigger = false) {
        SceneObject* o = world.CreateObject(name);
        o->layer = std::max(0, world.settings.LayerIndex(layer));
        o->GetTransform().SetPositionAndRotation(position, rotation);
        auto* c = o->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    // A flat slab whose top is at y = 0.
    SceneObject* Ground(float sizeM = 1000, Vector3 center = {}) {
        return Box("Ground", center + Vector3{0, -0.5f, 0}, {sizeM, 1, sizeM});
    }

    SceneObject* Car(Vector3 position, Quaternion rotation = {}, const std::string& prefab = "TestCar") {
        std::string error;
        const SceneObject* templ = PrefabLibrary::Get(world.ContentDir(), world.settings, prefab, &error);
        EXPECT_NE(templ, nullptr) << error;
        if (!templ) return nullptr;
        return world.Instantiate(*templ, position, rotation);
    }

    // One frame per physics step.
    void Run(float seconds) {
        int steps = static_cast<int>(std::lround(seconds / world.time.fixedDeltaTime));
        for (int i = 0; i < steps; ++i) world.Tick(world.time.fixedDeltaTime);
    }
    // Runs until `done` holds (checked after every step); returns the seconds taken, or -1 on timeout.
    float RunUntil(const std::function<bool()>& done, float maxSeconds) {
        float t = 0;
        while (t < maxSeconds) {
            world.Tick(world.time.fixedDeltaTime);
            t += world.time.fixedDeltaTime;
            if (done()) return t;
        }
        return -1;
    }
};

// Heading (yaw) of an object in degrees, continuous across 0/360 when tracked with DeltaAngle.
inline float Yaw(const SceneObject& o) { return o.GetTransform().EulerAngles().y; }

}  // namespace kora::test
