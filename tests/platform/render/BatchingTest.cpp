/*
 * Checks how a scene becomes a FramePlan: what is culled, what is merged or instanced, which lamps
 * an object takes and how detailed a mesh it draws. The tests place cameras, meshes and lights
 * through the fixture, call Plan for a frame and read the result. Batches point into
 * plan.instances by index and instances into plan.lights, so a plan has to be read as a whole.
 * Merged cells live on in the planner between calls, so the rebuild counts depend on how many
 * plans came before and what changed since the last one.
 */
#include "RenderFixture.h"
#include "platform/render/Mesh.h"

using namespace kora;
using namespace kora::test;

class Batching : public RenderFixture {
protected:
    // A camera 30 m back and up, looking down the +Z street the objects stand in.
    Camera* StreetCamera() { return AddCamera({0, 12, -30}, {20, 0, 0}); }
};

TEST_F(Batching, StaticBoxesOfOneMaterialCollapseIntoTheirCells) {
    Camera* cam = StreetCamera();
    // 120 static boxes over a 20 x 40 m patch: two 32 m cells along Z, nothing more.
    for (int i = 0; i < 120; ++i) AddMesh("Box", {static_cast<float>(i % 10) * 2, 0.5f, static_cast<float>(i / 10) * 3 + 1}, true);
    // x runs from 0 to 18 and z from 1 to 34. Rows 0 to 10 end at z = 31, and row 11 sits at z =
    // 34, which is what brings in the second cell.
    FramePlan plan = Plan(cam);
    EXPECT_EQ(plan.visibleObjects, 120u);
    EXPECT_LE(plan.opaque.size(), 2u);
    for (const DrawBatch& b : plan.opaque) EXPECT_TRUE(b.merged);
    size_t vertices = 0;
    for (const DrawBatch& b : plan.opaque) vertices += b.mesh->vertices.size();
    // A box has 24 vertices, so the sum shows that the merge neither lost a box nor copied one
    // twice.
    EXPECT_EQ(vertices, 120u * 24u);

    // A second texture splits its cell's batch; the rest stay merged.
    AddMesh("Box", {4, 0.5f, 2}, true)->texture = "Checker";
    plan = Plan(cam);
    // The two batches from before, plus one for the Checker box near z = 2.
    EXPECT_LE(plan.opaque.size(), 3u);
    EXPECT_EQ(planner.Batcher().RebuiltLastUpdate(), 1u);  // only the new texture's cell was built
}

TEST_F(Batching, MovingAStaticObjectRebuildsOnlyItsCells) {
    Camera* cam = StreetCamera();
    MeshRenderer* mover = nullptr;
    for (int i = 0; i < 40; ++i) {
        // The rows run from z = 0 to 70, across more than one 32 m cell, so a rebuild count of 1
        // below really means that the other cells were left alone.
        MeshRenderer* r = AddMesh("Box", {static_cast<float>(i % 5) * 2, 0.5f, static_cast<float>(i / 5) * 10}, true);
        if (i == 0) mover = r;
    }
    Plan(cam);
    // The first plan builds the cells and the second finds them unchanged. With a single call the
    // count would report that first build instead.
    Plan(cam);
    EXPECT_EQ(planner.Batcher().RebuiltLastUpdate(), 0u);  // nothing changed

    mover->GetTransform().SetPosition({0, 0.5f, 1.5f});  // same cell
    FramePlan plan = Plan(cam);
    EXPECT_EQ(planner.Batcher().RebuiltLastUpdate(), 1u);
    // The box reaches 0.5 m from its centre, so at z = 1.5 one of its upright edges stands at x =
    // 0.5, z = 2.0. Its neighbours are centred at x = 2 or more, or at z = 10 or more, so none of
    // their vertices can match by accident.
    bool found = false;
    for (const DrawBatch& b : plan.opaque)
        for (const MeshVertex& v : b.mesh->vertices)
            if (std::abs(v.position.z - 2.0f) < 1e-4f && std::abs(v.position.x - 0.5f) < 1e-4f) found = true;
    EXPECT_TRUE(found) << "the merged buffer shows the box at its new place";

    mover->color = Color::Red();  // a material change counts too
    Plan(cam);
    EXPECT_EQ(planner.Batcher().RebuiltLastUpdate(), 1u);

    world->Destroy(&mover->Owner());  // leaving empties its share of the cell
    plan = Plan(cam);
    EXPECT_EQ(plan.visibleObjects, 39u);
}

TEST_F(Batching, MovingObjectsAreInstancedByMeshAndTexture) {
    Camera* cam = StreetCamera();
    // Twenty toy cars of five parts each: 100 renderers, but only four distinct mesh+texture pairs.
    for (int car = 0; car < 20; ++car) {
        SceneObject* root = world->CreateObject("Car");
        root->GetTransform().SetPosition({static_cast<float>(car % 5) * 4 - 8, 0, static_cast<float>(car / 5) * 8 + 4});
        AddMesh("Box", {0, 0.5f, 0}, false, root)->color = Color::Hex(0xE53935);
        AddMesh("Box", {0, 1.0f, -0.2f}, false, root)->color = Color::Hex(0xFFD54F);
        for (float x : {-0.6f, 0.6f}) AddMesh("Wheel", {x, 0.3f, 0.7f}, false, root);
        AddMesh("Sphere", {0, 1.4f, 0}, false, root)->texture = "Checker";
    }
    FramePlan plan = Plan(cam);
    EXPECT_EQ(plan.visibleObjects, 100u);
    // Colour does not split a batch: it travels in the instance data, so the red and the yellow
    // boxes share one. That makes 40 boxes, 40 wheels and 20 spheres, the 100 instances summed
    // below.
    EXPECT_EQ(plan.opaque.size(), 3u);  // Box, Wheel, Sphere+Checker
    uint32_t instances = 0;
    for (const DrawBatch& b : plan.opaque) instances += b.instanceCount;
    EXPECT_EQ(instances, 100u);

    // Transparent ones are drawn one by one, farthest first.
    for (int i = 0; i < 3; ++i) {
        MeshRenderer* glass = AddMesh("Box", {0, 1, static_cast<float>(i) * 10});
        glass->transparent = true;
        glass->alpha = 0.4f;
    }
    plan = Plan(cam);
    ASSERT_EQ(plan.transparent.size(), 3u);
    // The panes were added nearest first, at z = 0, 10 and 20 from a camera at z = -30, so
    // insertion order would fail here. Blending needs the far pane drawn before the near one.
    EXPECT_GT(plan.transparent[0].sortDistance, plan.transparent[2].sortDistance);
    // The alpha is read through the batch's firstInstance, which also checks that transparent
    // batches index the same instance array as the opaque ones.
    EXPECT_NEAR(plan.instances[plan.transparent[0].firstInstance].color[3], 0.4f, 1e-5);
}

TEST_F(Batching, AFewHundredObjectsNeedFewDraws) {
    Camera* cam = StreetCamera();
    for (int i = 0; i < 200; ++i) {
        const char* meshes[] = {"Box", "Cylinder", "Sphere", "Ramp"};
        AddMesh(meshes[i % 4], {static_cast<float>(i % 20) * 3 - 30, 0.5f, static_cast<float>(i / 20) * 6}, true)
            ->color = Color::Hex(0x00897B);
    }
    for (int i = 0; i < 100; ++i) AddMesh(i % 2 ? "Wheel" : "Box", {static_cast<float>(i % 10), 0.3f, static_cast<float>(i / 10) * 4});
    AddLight(Light::Type::Point, {0, 3, 10}, 12);
    FramePlan plan = Plan(cam);
    // The two counts must add up to the 200 static and 100 moving objects, so no renderer drops
    // out of the plan uncounted and makes the draw limits below look easier than they are.
    EXPECT_EQ(plan.visibleObjects + plan.culledObjects, 300u);
    EXPECT_LT(plan.opaque.size(), 20u);
    EXPECT_LT(plan.DrawCalls(), 60u);  // shadow casters included
}

// The four boxes differ in one respect each, so the visible count tells which rule applied. On
// Medium the boxes at z = 20 and z = 250 remain, on Low the one at 250 goes, and opening the mask
// brings in the layer 8 box for two again.
TEST_F(Batching, CullsBehindTheCameraBeyondTheDrawDistanceAndByLayer) {
    Camera* cam = AddCamera({0, 1, 0});
    AddMesh("Box", {0, 0, 20});                        // ahead
    AddMesh("Box", {0, 0, -20});                       // behind
    AddMesh("Box", {0, 0, 250});                       // beyond Low's 160 m, within Medium's 300 m
    AddMesh("Box", {3, 0, 20})->Owner().layer = 8;     // TrafficCar layer
    // Clears bit 8 and leaves the other layers on. The -1 further down has all bits set, so it
    // lets layer 8 back in.
    cam->cullingMask = ~(1 << 8);
    QualitySettings::SetQualityLevel(1);
    FramePlan plan = Plan(cam);
    EXPECT_EQ(plan.visibleObjects, 2u);
    QualitySettings::SetQualityLevel(0);
    plan = Plan(cam);
    EXPECT_EQ(plan.visibleObjects, 1u);
    cam->cullingMask = -1;
    plan = Plan(cam);
    EXPECT_EQ(plan.visibleObjects, 2u);
}

TEST_F(Batching, EachObjectGetsTheLightsThatReachIt) {
    Camera* cam = StreetCamera();
    MeshRenderer* near = AddMesh("Box", {0, 0.5f, 5});
    MeshRenderer* far = AddMesh("Sphere", {0, 0.5f, 40});
    MeshRenderer* traffic = AddMesh("Cylinder", {1, 0.5f, 5});
    traffic->Owner().layer = 8;
    // The lamp is about 2.7 m from the box and 2.9 m from the cylinder, both inside its range of
    // 8, so only the culling mask can keep it off the cylinder. The sphere is 34 m away.
    Light* lamp = AddLight(Light::Type::Point, {0, 3, 6}, 8);
    lamp->cullingMask = ~(1 << 8);  // not on traffic
    // The sphere is 10 m from the spot, well within its range of 20, so direction alone decides
    // whether it is lit. The box near z = 5 is 25 m away and stays out of reach even while the
    // spot faces it.
    Light* headlight = AddLight(Light::Type::Spot, {0, 0.5f, 30}, 20);
    headlight->GetTransform().SetEulerAngles({0, 180, 0});  // shining back toward -Z: away from `far`
    FramePlan plan = Plan(cam);
    ASSERT_EQ(plan.lights.size(), 2u);
    // By the instance's place: a distant shape may draw from a coarser copy of its mesh.
    auto lightsOf = [&](const MeshRenderer* r) {
        std::vector<FrameLight::Kind> kinds;
        Vector3 at = r->GetTransform().Position();
        for (const DrawBatch& b : plan.opaque)
            for (uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i) {
                const InstanceData& d = plan.instances[i];
                // The fourth element of each row holds the translation, so together they give the
                // instance's world position.
                if (Vector3::Distance({d.row0[3], d.row1[3], d.row2[3]}, at) > 1e-4f) continue;
                // The light list has a fixed number of slots, and kNoLight marks the unused ones.
                // It has to be skipped before indexing plan.lights.
                for (uint8_t idx : d.lights)
                    if (idx != kNoLight) kinds.push_back(plan.lights[idx].kind);
            }
        return kinds;
    };
    EXPECT_EQ(lightsOf(near), std::vector<FrameLight::Kind>({FrameLight::Kind::Point}));
    EXPECT_TRUE(lightsOf(far).empty()) << "behind the spot and out of the lamp's range";
    EXPECT_TRUE(lightsOf(traffic).empty()) << "the lamp's culling mask leaves traffic out";
    headlight->GetTransform().SetEulerAngles({0, 0, 0});  // now toward the sphere
    plan = Plan(cam);
    EXPECT_EQ(lightsOf(far), std::vector<FrameLight::Kind>({FrameLight::Kind::Spot}));
}

// The back end hands a batch its per-pixel lights as uniforms of the draw when every instance takes
// the same ones; instances under different lamps take them at their vertices, except on High.
TEST_F(Batching, ABatchCarriesItsLampsForTheDrawOnlyWhenEveryInstanceTakesTheSame) {
    Camera* cam = StreetCamera();
    AddMesh("Box", {0, 0.5f, 5});
    AddMesh("Box", {6, 0.5f, 5});
    // Reaches both boxes: about 2.7 m to the first and 6.6 m to the second, within its range of 8.
    Light* shared = AddLight(Light::Type::Point, {0, 3, 6}, 8);
    Light* second = AddLight(Light::Type::Point, {8, 1, 5}, 3);  // reaches the second box only
    // Finds the batch that holds both boxes, or null if they were split. The pointer leads into
    // the plan's own vector, so it must be fetched again after each new plan is assigned.
    auto boxes = [&](const FramePlan& plan) {
        const DrawBatch* found = nullptr;
        for (const DrawBatch& b : plan.opaque)
            if (b.instanceCount == 2) found = &b;
        return found;
    };
    // Matches lamps by position, so the test does not rely on the order in which the planner lists
    // them.
    auto indexOf = [](const FramePlan& plan, const Light* l) {
        for (size_t i = 0; i < plan.lights.size(); ++i)
            if (Vector3::Distance(plan.lights[i].position, l->Position()) < 1e-4f) return static_cast<int>(i);
        return -1;
    };

    FramePlan plan = Plan(cam);
    const DrawBatch* b = boxes(plan);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->perPixelLights);
    EXPECT_EQ(b->drawLightCount, 0) << "one box takes a lamp the other does not";
    EXPECT_TRUE(b->lightsAtVertices) << "Medium";
    QualitySettings::SetQualityLevel(2);
    plan = Plan(cam);
    ASSERT_TRUE(b = boxes(plan));
    EXPECT_FALSE(b->lightsAtVertices) << "High keeps the lamps per pixel";
    // Back to Medium, because the checks that follow expect its behaviour.
    QualitySettings::SetQualityLevel(1);

    second->renderMode = Light::RenderMode::PerVertex;  // summed at the vertices: not the pixels' business
    plan = Plan(cam);
    ASSERT_TRUE(b = boxes(plan));
    // With the second lamp out of the per-pixel set, both boxes take the same single lamp, so it
    // can be set once for the whole draw.
    ASSERT_EQ(b->drawLightCount, 1);
    EXPECT_EQ(b->drawLights[0], indexOf(plan, shared));
    EXPECT_FALSE(b->lightsAtVertices) << "shared lamps stay per pixel, as the draw's uniforms";

    shared->renderMode = Light::RenderMode::PerVertex;
    plan = Plan(cam);
    ASSERT_TRUE(b = boxes(plan));
    // No per-pixel lamp is left, although both lamps still light the boxes.
    EXPECT_FALSE(b->perPixelLights);
    EXPECT_EQ(b->drawLightCount, 0);
}

TEST_F(Batching, RoundShapesFarOrSmallOnTheScreenDrawACoarserShapeWithTheSameBounds) {
    Camera* cam = AddCamera({0, 1, -5});
    struct Case {
        float z, scale;
        bool coarse;
        const char* why;
    };
    // The camera stands at z = -5, so the distances are 10, 155, 45 and 65 m. The last two lie on
    // the near side of the 90 m limit, so there the size on the screen decides, not the distance.
    const Case cases[] = {{5, 1, false, "near"},
                          {150, 1, true, "past 90 m on Medium, within its 300 m"},
                          {40, 1, true, "a metre across 45 m off: a few pixels"},
                          {60, 40, false, "a hill 65 m off fills the view"}};
    for (const Case& c : cases) {
        MeshRenderer* shape = AddMesh("Sphere", {0, 1, c.z});
        shape->GetTransform().SetLocalScale({c.scale, c.scale, c.scale});
        FramePlan plan = Plan(cam);
        const Mesh* full = shape->ResolvedMesh();
        ASSERT_EQ(plan.opaque.size(), 1u) << c.why;
        const Mesh* drawn = plan.opaque[0].mesh;
        EXPECT_EQ(drawn != full, c.coarse) << c.why;
        // Equal bounds keep the shape's extent the same when the meshes are swapped, so it does
        // not grow or shrink at the switch.
        EXPECT_EQ(drawn->GetBounds().min, full->GetBounds().min) << c.why;
        EXPECT_EQ(drawn->GetBounds().max, full->GetBounds().max) << c.why;
        if (c.coarse) {
            EXPECT_LT(drawn->TriangleCount() * 2, full->TriangleCount()) << c.why;
        }
        // The plan's statistics count the mesh that is drawn, not the full one it replaces.
        EXPECT_EQ(plan.triangles, drawn->TriangleCount()) << c.why;
        // A sphere left behind would add its triangles to the next plan and break the single-batch
        // check.
        world->Destroy(&shape->Owner());  // gone by the next case's tick
    }
}
