/*
 * Builds a small world for render tests and plans frames from it without a window. A test places
 * objects with the Add helpers, changes what it likes through the returned pointers, and calls
 * Plan to get the frame's batches and lights. The pointers belong to the world and die with it.
 * Quality level and screen size are global, so SetUp puts both into a known state.
 */
#pragma once
// A world with the three project quality levels and helpers to place cameras, meshes and lights.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/FramePlanner.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"

namespace kora::test {

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ProjectSettings s;
        // The fourth value is the draw distance: 160, 300 and 600.
        QualityLevel low{"Low", false, 0, 160, 0.75f, false};
        QualityLevel medium{"Medium", true, 0, 300, 1.0f, true};
        QualityLevel high{"High", true, 4, 600, 1.0f, true};
        s.qualityLevels = {low, medium, high};
        // An index into the list above, so tests start on Medium.
        s.defaultQualityLevel = 1;
        s.layers[8] = "TrafficCar";
        world = std::make_unique<World>(s, std::string(KORA_SOURCE_DIR) + "/content");
        QualitySettings::Reset();
        // There is no window to ask, so the camera gets a fixed 16:9 screen.
        Camera::SetScreenSize(1280, 720);
    }
    void TearDown() override {
        // The world goes first, so its objects are gone before the settings they may use are
        // reset.
        world.reset();
        QualitySettings::Reset();
    }

    Camera* AddCamera(Vector3 position, Vector3 euler = {}) {
        SceneObject* o = world->CreateObject("Camera");
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetEulerAngles(euler);
        return o->AddComponent<Camera>();
    }
    // The object is named after its mesh. The name is not checked here, so a test can pass one
    // that is unknown.
    MeshRenderer* AddMesh(const std::string& mesh, Vector3 position, bool isStatic = false,
                          SceneObject* parent = nullptr) {
        SceneObject* o = world->CreateObject(mesh, parent);
        o->GetTransform().SetPosition(position);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->isStatic = isStatic;
        return r;
    }
    Light* AddLight(Light::Type type, Vector3 position, float range = 10) {
        SceneObject* o = world->CreateObject("Light");
        o->GetTransform().SetPosition(position);
        auto* l = o->AddComponent<Light>();
        l->type = type;
        l->range = range;
        return l;
    }
    // Plans one frame for `camera` at the current quality level.
    FramePlan Plan(Camera* camera) {
        // Each call moves the world on by a sixtieth of a second before planning, so two plans in
        // a row do not show the same moment.
        world->Tick(1.0 / 60);
        FramePlan plan;
        planner.BeginFrame(*world);
        FramePlanner::Inputs in;
        in.camera = camera;
        // Read anew on each call, so a level set between two plans shows in the second.
        in.quality = QualitySettings::Current();
        planner.Plan(*world, in, plan);
        return plan;
    }

    std::unique_ptr<World> world;
    // Kept for the whole test, so state the planner carries from one frame to the next is
    // exercised too.
    FramePlanner planner;
};

}  // namespace kora::test
