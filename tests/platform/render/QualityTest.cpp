/*
 * Checks what the quality level and the scene's look do to a planned frame, without drawing
 * anything. Most tests set a level, have the fixture plan a frame and then look at its batches,
 * lights, sprites and shadow settings. The level is global state, so it applies to the next plan
 * and to code that never received it as an argument; the fixture resets it around each test. One
 * test swaps the fixture's world for the real project's render test scene.
 */
#include "RenderFixture.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/SceneLook.h"

using namespace kora;
using namespace kora::test;

class Quality : public RenderFixture {
protected:
    // A car (root with a blob shadow, two parts) under the sun, seen from behind.
    Camera* CarScene() {
        SceneObject* car = world->CreateObject("Car");
        car->GetTransform().SetPosition({0, 0, 8});
        car->AddComponent<BlobShadow>();
        AddMesh("Box", {0, 0.6f, 0}, false, car);
        AddMesh("Wheel", {0.6f, 0.3f, 0.7f}, false, car)->GetTransform().SetLocalScale({0.3f, 0.6f, 0.6f});
        AddMesh("Plane", {0, 0, 8}, true)->GetTransform().SetLocalScale({40, 1, 40});
        AddLight(Light::Type::Point, {0, 3, 8}, 8);
        return AddCamera({0, 4, -4}, {20, 0, 0});
    }
};

// The three levels have indices 0 to 2. A request outside them is clamped, 7 to 2 and -3 to 0, and
// the call returns the level that took effect.
TEST_F(Quality, LevelsComeFromTheProjectAndClamp) {
    EXPECT_EQ(QualitySettings::LevelCount(), 3);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);  // the project default
    EXPECT_EQ(QualitySettings::Names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    // Taken before the switches, so that the final comparison shows that changing the level raises
    // the version.
    unsigned v = QualitySettings::Version();
    EXPECT_EQ(QualitySettings::SetQualityLevel(7), 2);
    EXPECT_EQ(QualitySettings::Current().name, "High");
    EXPECT_EQ(QualitySettings::SetQualityLevel(-3), 0);
    EXPECT_EQ(QualitySettings::Current().name, "Low");
    EXPECT_GT(QualitySettings::Version(), v);
}

// The level changes between plans of one unchanged scene. The last row returns to level 0 to show
// that nothing from the shadow map levels lingers in the planner.
TEST_F(Quality, SwitchingLevelsChangesShadowsLightingAndDrawDistance) {
    Camera* cam = CarScene();
    struct Case {
        int level;
        FramePlan::ShadowMode shadows;
        bool blobDrawn, perVertexLights;
        int mapSize;
    };
    const Case cases[] = {{0, FramePlan::ShadowMode::Blob, true, true, 0},
                          {1, FramePlan::ShadowMode::Map, false, false, 640},
                          {2, FramePlan::ShadowMode::Map, false, false, 2048},
                          {0, FramePlan::ShadowMode::Blob, true, true, 0}};  // and back down
    for (const Case& c : cases) {
        QualitySettings::SetQualityLevel(c.level);
        FramePlan plan = Plan(cam);
        EXPECT_EQ(plan.shadowMode, c.shadows) << "level " << c.level;
        EXPECT_EQ(plan.shadow.enabled, c.shadows == FramePlan::ShadowMode::Map) << "level " << c.level;
        // A size of 0 in the table stands for a level without a shadow map, where there is no size
        // to compare.
        if (c.mapSize) {
            EXPECT_EQ(plan.shadow.mapSize, c.mapSize);
        }
        // Both sides are truth values: the caster list must be empty exactly when shadows do not
        // come from a map.
        EXPECT_EQ(plan.shadowCasters.empty(), c.shadows != FramePlan::ShadowMode::Map) << "level " << c.level;
        bool blob = false;
        // The blob shadow is recognised as a sprite batch in the world with alpha blending;
        // batches in screen space do not count.
        for (const SpriteBatch& b : plan.spriteBatches) blob = blob || (!b.screenSpace && b.blend == SpriteBatch::Blend::Alpha);
        EXPECT_EQ(blob, c.blobDrawn) << "level " << c.level;
        // The scene has a single point light. The size is asserted first because the next line
        // reads element 0.
        ASSERT_EQ(plan.lights.size(), 1u);
        EXPECT_EQ(plan.lights[0].perVertex, c.perVertexLights) << "level " << c.level;
        EXPECT_EQ(plan.quality.drawDistance, QualitySettings::Current().drawDistance);
    }
}

TEST_F(Quality, BlobShadowLiesUnderTheCarAndTurnsWithIt) {
    Camera* cam = CarScene();
    // Level 0 is the one that draws blob shadows; on the other two the sprite list would lack the
    // patch.
    QualitySettings::SetQualityLevel(0);
    SceneObject* car = world->Find("Car");
    car->GetTransform().SetEulerAngles({0, 90, 0});
    FramePlan plan = Plan(cam);
    // A sprite quad takes four vertices, and the car's patch is the first in the list, so vertices
    // 0 to 3 are its corners.
    ASSERT_GE(plan.sprites.size(), 4u);
    MeshBounds quad;
    for (int i = 0; i < 4; ++i) quad.Encapsulate({plan.sprites[i].x, plan.sprites[i].y, plan.sprites[i].z});
    EXPECT_NEAR(quad.min.y, 0.03f, 1e-3);  // just above the ground the wheels stand on
    EXPECT_NEAR(quad.Center().z, 8 + 0, 0.8f);
    // Turned 90 degrees the car's length runs along X, so the patch is wider in X than in Z.
    EXPECT_GT(quad.Size().x, quad.Size().z);
}

// Switching to night replaces the values that still equal the day defaults and keeps the others.
// Here fogEnd was changed to 123 and stays, while skyTop was untouched and becomes the night
// colour.
TEST_F(Quality, TheNightPresetFillsWhatTheSceneLeftAtDayValues) {
    SceneObject* o = world->CreateObject("Look");
    auto* look = o->AddComponent<SceneLook>();
    world->Tick(1.0 / 60);
    EXPECT_FALSE(SceneLook::Current(*world).night);
    look->night = true;
    look->fogEnd = 123;  // the scene's own value wins over the preset
    LookValues v = SceneLook::Current(*world);
    EXPECT_TRUE(v.night);
    EXPECT_EQ(v.skyTop, LookValues::Night().skyTop);
    EXPECT_LT(v.sunIntensity, LookValues::Day().sunIntensity);
    EXPECT_EQ(v.fogEnd, 123);
}

TEST_F(Quality, TheRenderTestSceneLoadsAndDrawsInAFewBatches) {
    std::string error;
    auto project = ProjectSettings::Load(std::string(KORA_SOURCE_DIR) + "/content/project.json", error);
    ASSERT_TRUE(project) << error;
    // The new world is fully built before the assignment destroys the old one, so for a moment
    // both exist.
    world = std::make_unique<World>(*project, std::string(KORA_SOURCE_DIR) + "/content");
    ASSERT_TRUE(world->LoadSceneFile(std::string(KORA_SOURCE_DIR) + "/content/scenes/RenderTest.json", &error)) << error;
    Camera* cam = Camera::MainOf(*world);
    ASSERT_NE(cam, nullptr);
    for (int level = 0; level < 3; ++level) {
        QualitySettings::SetQualityLevel(level);
        FramePlan plan = Plan(cam);
        // The two limits work together: more than 30 visible objects in fewer than 16 batches is
        // possible only if objects share batches. The lower limit keeps an empty view from
        // passing.
        EXPECT_GT(plan.visibleObjects, 30u) << "level " << level;
        EXPECT_LT(plan.opaque.size() + plan.transparent.size(), 16u) << "level " << level;
        EXPECT_EQ(plan.lights.size(), 4u) << "two headlights, the lamp and the spot";
        if (level == 0) {
            size_t blobQuads = 0;
            for (const SpriteBatch& b : plan.spriteBatches)
                if (!b.screenSpace && b.blend == SpriteBatch::Blend::Alpha && b.firstVertex == 0) blobQuads = b.quadCount;
            EXPECT_EQ(blobQuads, 2u) << "one under each car";
        }
    }
}

// Medium is used because it has a shadow map and so fills the caster list. The camera stands at z
// = -4, which puts the far wheel about 134 away: beyond the 90 where wheels turn coarse, but
// inside the draw distance of 300.
TEST_F(Quality, ShadowCastersTakeCoarseRoundShapesAndDistantWheelsACoarseWheel) {
    Camera* cam = CarScene();
    MeshRenderer* tree = AddMesh("Sphere", {2, 1.5f, 5});
    MeshRenderer* nearWheel = AddMesh("Wheel", {-2, 0.3f, 4});  // large on the screen
    AddMesh("Wheel", {0, 0.3f, 130});  // past 90 m on Medium, within its 300 m
    QualitySettings::SetQualityLevel(1);
    FramePlan plan = Plan(cam);
    const Mesh* sphere = tree->ResolvedMesh();
    const Mesh* wheel = nearWheel->ResolvedMesh();
    ASSERT_TRUE(sphere && wheel);
    // A batch drawing `shape` whole, or a coarse copy of it (same bounds, under half the triangles).
    auto draws = [](const std::vector<DrawBatch>& batches, const Mesh* shape, bool coarse) {
        for (const DrawBatch& b : batches) {
            bool same = b.mesh == shape;
            // A coarse copy is found by its shape, since the test has no name for it. Doubling the
            // copy's count avoids the rounding of an integer division by 2.
            bool copy = !same && b.mesh->GetBounds().min == shape->GetBounds().min &&
                        b.mesh->GetBounds().max == shape->GetBounds().max &&
                        b.mesh->TriangleCount() * 2 < shape->TriangleCount();
            if (coarse ? copy : same) return true;
        }
        return false;
    };
    // For shadows the coarse copy must replace the whole shape, not join it, so both the presence
    // of one and the absence of the other are checked.
    for (const Mesh* shape : {sphere, wheel}) {
        EXPECT_TRUE(draws(plan.shadowCasters, shape, true));
        EXPECT_FALSE(draws(plan.shadowCasters, shape, false));
        EXPECT_TRUE(draws(plan.opaque, shape, false)) << "near shapes stay whole in the view";
    }
    EXPECT_TRUE(draws(plan.opaque, wheel, true)) << "the far wheel";
}
