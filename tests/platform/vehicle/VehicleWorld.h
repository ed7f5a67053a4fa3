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
    // A flat floor whose top is at y = 0, sizeX by sizeZ metres, laid as tiles of at most kTileM:
    // ray casts against one huge box lose precision (wheels then float or miss the ground).
    // (Overlapping tiles were tried: a car crossing the doubled strip stalls in the wheel solver.)
    static constexpr float kTileM = 100;
    static constexpr float kOverlapM = 0;
    // Up to 200 m one box (no seams for a turning car to cross); larger ones tiled.
    void Ground(float sizeM = 200, Vector3 center = {}) {
        if (sizeM <= 200)
            Box("Ground", center + Vector3{0, -0.5f, 0}, {sizeM, 1, sizeM});
        else
            Floor(sizeM, sizeM, center);
    }
    void Floor(float sizeX, float sizeZ, Vector3 center = {}, const std::string& layer = "Default") {
        int nx = std::max(1, static_cast<int>(std::ceil(sizeX / kTileM)));
        int nz = std::max(1, static_cast<int>(std::ceil(sizeZ / kTileM)));
        float tx = sizeX / static_cast<float>(nx), tz = sizeZ / static_cast<float>(nz);
        for (int i = 0; i < nx; ++i)
            for (int k = 0; k < nz; ++k)
                Box("Ground", center + Vector3{-sizeX / 2 + tx * (static_cast<float>(i) + 0.5f), -0.5f,
                                               -sizeZ / 2 + tz * (static_cast<float>(k) + 0.5f)},
                    {tx + kOverlapM, 1, tz + kOverlapM}, {}, layer);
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
