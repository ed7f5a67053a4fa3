/*
 * Bakes the light of lamps into small maps and checks the texels, the cache file and the way a
 * frame plan uses the result. The first tests call Compute directly on a list of surfaces and read
 * light back through each surface's cell in the shared map. Later ones save and load cache files,
 * or call Bake on an object tree, which stores a map in the world's BakedLightmaps and points the
 * tree's renderers at it. The cache directory is shared static state, so the fixture gives it a
 * folder of its own and clears the setting afterwards.
 */
#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "platform/render/BakedLightmaps.h"
#include "platform/render/LightmapBaker.h"
#include "platform/render/LightmapLayout.h"
#include "platform/render/RenderScene.h"

using namespace kora;
using namespace kora::test;

namespace {

// The baked linear lamp light at a cell position of surface `i` (nearest texel).
Vector3 LampLightAt(const LightmapBaker::Result& r, size_t i, float cu, float cv) {
    // A cell holds scale U, scale V, offset U and offset V, as fractions of the whole map. With
    // scale 0.5, offset 0.25 and a width of 128, cu = 0.5 lands on texel (0.25 + 0.25) * 128 = 64.
    // Keep cu and cv below 1, since a cell that ends at the map's edge would otherwise index one
    // texel too far.
    const auto& c = r.cells[i];
    int x = static_cast<int>((c[2] + cu * c[0]) * static_cast<float>(r.width));
    int y = static_cast<int>((c[3] + cv * c[1]) * static_cast<float>(r.height));
    const uint8_t* p = &r.rgba[(static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x)) * 4];
    // The bytes hold the square root of the light, scaled to kLightmapRange, so decoding squares
    // them: 255 gives the full range and 128 about a quarter of it.
    auto d = [](uint8_t v) { return (v / 255.0f) * (v / 255.0f) * kLightmapRange; };
    return {d(p[0]), d(p[1]), d(p[2])};
}

// The colour is equal in all three channels, which lets the tests compare x alone.
LightmapBaker::Lamp WhiteLamp(Vector3 at, float range) {
    LightmapBaker::Lamp l;
    l.position = at;
    l.linearColor = {2, 2, 2};
    l.range = range;
    return l;
}

}  // namespace

class Lightmaps : public RenderFixture {
protected:
    // The process id in the name keeps test processes that run side by side out of each other's
    // cache files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kora-lightmap-test-" + std::to_string(::getpid()));
    // The cache setting outlives a single test, so it is emptied here; otherwise the next test
    // would inherit a folder that has just been deleted. The base class goes last because it
    // destroys the world.
    void TearDown() override {
        std::filesystem::remove_all(dir);
        LightmapBaker::SetCacheDirectory({});
        RenderFixture::TearDown();
    }
};

// The lamp hangs 4 above the middle of a 20 by 20 plane with a range of 12. Half way to the edge
// is about 6.4 from it, dimmer but lit; the sampled corner, near 9.6 along both axes, is about 14
// away and gets nothing.
TEST_F(Lightmaps, APoolOfLampLightLiesUnderTheLampAndFadesWithDistance) {
    MeshRenderer* plane = AddMesh("Plane", {0, 0, 0});
    plane->GetTransform().SetLocalScale({20, 1, 20});
    MeshRenderer* box = AddMesh("Box", {6, 0.5f, 0});
    std::vector<LightmapBaker::Surface> surfaces = {{plane->ResolvedMesh(), plane->GetTransform().LocalToWorld()},
                                                    {box->ResolvedMesh(), box->GetTransform().LocalToWorld()}};
    auto r = LightmapBaker::Compute(surfaces, {WhiteLamp({0, 4, 0}, 12)}, {0, -1, 0}, {}, 128);
    ASSERT_EQ(r.cells.size(), 2u);
    for (const auto& c : r.cells) {
        // A positive scale shows the surface got a cell, and offset plus scale up to 1 keeps that
        // cell inside the map.
        EXPECT_GT(c[0], 0);
        EXPECT_LE(c[0] + c[2], 1.0f);
        EXPECT_LE(c[1] + c[3], 1.0f);
    }
    // The plane's cell is its top: the centre (under the lamp) is bright, a corner (out of range) dark.
    LightmapChartSpace ps = LightmapChartSpaceOf(plane->ResolvedMesh()->GetBounds());
    // Axis 1 is Y: the plane is flat in that direction, so its cell needs just the one face.
    ASSERT_EQ(ps.flatAxis, 1);
    float under = LampLightAt(r, 0, 0.5f, 0.5f).x, halfway = LampLightAt(r, 0, 0.75f, 0.5f).x;
    EXPECT_GT(under, 0.5f);
    EXPECT_GT(under, halfway);
    EXPECT_LT(LampLightAt(r, 0, 0.02f, 0.02f).x, 0.01f);
    // The box's side that faces the lamp takes more light than the one that faces away, found
    // through the same layout the shader uses.
    const MeshBounds& bb = box->ResolvedMesh()->GetBounds();
    LightmapChartSpace bs = LightmapChartSpaceOf(bb);
    float cu, cv;
    // The normal chooses which face's part of the cell is used, and the point chooses the place
    // within it. The box stands at x = 6 without rotation and the lamp at x = 0, so the min x side
    // faces the lamp.
    LightmapCellUv(bs, {bb.min.x, bb.Center().y, bb.Center().z}, {-1, 0, 0}, cu, cv);
    float facing = LampLightAt(r, 1, cu, cv).x;
    LightmapCellUv(bs, {bb.max.x, bb.Center().y, bb.Center().z}, {1, 0, 0}, cu, cv);
    float away = LampLightAt(r, 1, cu, cv).x;
    EXPECT_GT(facing, away + 0.05f);
}

// The plane spans z from -5 to 5 and the sample lies near z = -4.5. The lamp at z = 7 is 11.5 away
// along z, beyond its range of 6. Its copy one repeat of 10 back stands at z = -3, about 2.5 from
// the sample, so the light there can come only from the repeat.
TEST_F(Lightmaps, ALampAlsoLightsTheNextCopyOfARepeatingTree) {
    MeshRenderer* plane = AddMesh("Plane", {0, 0, 0});
    plane->GetTransform().SetLocalScale({10, 1, 10});
    std::vector<LightmapBaker::Surface> surfaces = {{plane->ResolvedMesh(), plane->GetTransform().LocalToWorld()}};
    // The lamp stands past the far end (+Z); its copy one repeat back stands past the near end.
    auto lone = LightmapBaker::Compute(surfaces, {WhiteLamp({0, 2, 7}, 6)}, {0, -1, 0}, {}, 64);
    auto chain = LightmapBaker::Compute(surfaces, {WhiteLamp({0, 2, 7}, 6)}, {0, -1, 0}, {0, 0, 10}, 64);
    EXPECT_LT(LampLightAt(lone, 0, 0.5f, 0.05f).x, 0.01f);
    EXPECT_GT(LampLightAt(chain, 0, 0.5f, 0.05f).x, 0.05f);
}

// A cache file is accepted for one content key and one number of surfaces. Stale means a readable
// file made for something else, Damaged means the bytes cannot be used, and Missing means there is
// no file.
TEST_F(Lightmaps, TheCacheKeepsABakeAndRefusesWhatIsDamagedOrStale) {
    LightmapBaker::Result bake;
    bake.width = bake.height = 4;
    // 4 by 4 texels of 4 bytes make 64.
    bake.rgba.assign(64, 7);
    // The second cell is all zero, yet it still counts as a surface and has to survive the round
    // trip.
    bake.cells = {{0.5f, 0.5f, 0, 0}, {0, 0, 0, 0}};
    std::filesystem::path file = dir / "Scene-Road.lightmap";
    std::string error;
    ASSERT_TRUE(LightmapBaker::SaveCache(file, 42, bake, error)) << error;

    LightmapBaker::Result back;
    EXPECT_EQ(LightmapBaker::LoadCache(file, 42, 2, back, error), LightmapBaker::LoadStatus::Loaded);
    EXPECT_EQ(back.rgba, bake.rgba);
    EXPECT_EQ(back.cells, bake.cells);
    // First the key differs, then the surface count; either one alone makes the file stale.
    EXPECT_EQ(LightmapBaker::LoadCache(file, 43, 2, back, error), LightmapBaker::LoadStatus::Stale);
    EXPECT_EQ(LightmapBaker::LoadCache(file, 42, 3, back, error), LightmapBaker::LoadStatus::Stale);
    EXPECT_EQ(LightmapBaker::LoadCache(dir / "none.lightmap", 42, 2, back, error), LightmapBaker::LoadStatus::Missing);

    std::ifstream in(file, std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Damage {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string flipped = good;
    // XOR with a non-zero value is certain to change the byte, so the stored checksum can no
    // longer match.
    flipped[40] = static_cast<char>(flipped[40] ^ 0x5A);
    std::string wide = good;
    // The width is stored low byte first, so filling its two lowest bytes turns 4 into 65535.
    wide[16] = static_cast<char>(0xFF), wide[17] = static_cast<char>(0xFF);  // width 65535
    const Damage cases[] = {{"empty", "", "bad header"},
                            {"not ours", "PNG....", "bad header"},
                            {"truncated", good.substr(0, good.size() - 5), "expected"},
                            {"a flipped byte", flipped, "checksum"},
                            {"absurd size", wide, "out of range"}};
    for (const Damage& d : cases) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before LoadCache opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << d.bytes;
        // Without this, the message of the previous case could satisfy the check on the next one.
        error.clear();
        EXPECT_EQ(LightmapBaker::LoadCache(file, 42, 2, back, error), LightmapBaker::LoadStatus::Damaged) << d.what;
        EXPECT_NE(error.find(d.reason), std::string::npos) << d.what << ": " << error;
    }
}

// Bake returns the index of the map, or -1 when nothing was baked. The test follows one tree
// through a refused bake, a real one, a shared one, and a bake in a new world that finds a ruined
// cache file.
TEST_F(Lightmaps, BakingATreePointsItsRenderersAtTheMapAndADamagedCacheIsBakedAgain) {
    SceneObject* road = world->CreateObject("Road");
    MeshRenderer* asphalt = AddMesh("Plane", {0, 0, 0}, false, road);
    asphalt->GetTransform().SetLocalScale({10, 1, 40});
    asphalt->lightmapIndex = 0, asphalt->lightmapOffsetU = 0.25f;  // placeholders the bake replaces
    Light* lamp = AddLight(Light::Type::Point, {0, 5, 10}, 15);
    // The lamp goes under the road so that the tree handed to Bake contains it.
    lamp->Owner().SetParent(road, true);
    LightmapBaker::SetCacheDirectory(dir);

    // Headless nothing is baked unless asked.
    EXPECT_EQ(LightmapBaker::Bake(*road, {{0, 0, 40}}), -1);
    // A refused bake must leave the renderer's values as they were.
    EXPECT_EQ(asphalt->lightmapOffsetU, 0.25f);

    // The fields are the repeat step, the map size and the flag that asks for a bake even without
    // a display.
    LightmapBaker::Options options{{0, 0, 40}, 64, true};
    int index = LightmapBaker::Bake(*road, options);
    ASSERT_EQ(index, 0);
    EXPECT_TRUE(lamp->baked);
    EXPECT_NE(asphalt->lightmapOffsetU, 0.25f);
    BakedLightmaps* set = BakedLightmaps::Of(*world, false);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Maps().size(), 1u);
    EXPECT_EQ(LightmapBaker::Bake(*road, options), 0) << "the same content shares its map";
    EXPECT_EQ(set->Maps().size(), 1u);

    // The file is named after the scene and the root object; a world whose scene has no name uses
    // "unnamed".
    std::filesystem::path file = dir / (world->ActiveSceneName() + "-Road.lightmap");
    if (world->ActiveSceneName().empty()) file = dir / "unnamed-Road.lightmap";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "garbage";

    // A new scene bakes again: the damaged file is named in one log line and replaced.
    world = nullptr;
    SetUp();
    road = world->CreateObject("Road");
    AddMesh("Plane", {0, 0, 0}, false, road);
    LogRecord::Clear();
    EXPECT_EQ(LightmapBaker::Bake(*road, options), 0);
    EXPECT_TRUE(LogRecord::Contains(file.string()));
    EXPECT_TRUE(LogRecord::Contains("baking it again"));
    LightmapBaker::Result back;
    std::string error;
    // Key 0 need not be the one the bake used: a Stale answer already shows that the file reads
    // properly again.
    EXPECT_NE(LightmapBaker::LoadCache(file, 0, 1, back, error), LightmapBaker::LoadStatus::Damaged) << error;
}

// The car is lit by the same lamp but stands outside the baked tree. The road must therefore drop
// the lamp from its lights while the car keeps it, or the road would be lit twice and the car not
// at all.
TEST_F(Lightmaps, ALightmappedSurfaceLeavesItsBakedLampsToTheMapWhileACarStillTakesThem) {
    Camera* cam = AddCamera({0, 3, -10});
    SceneObject* road = world->CreateObject("Road");
    MeshRenderer* asphalt = AddMesh("Plane", {0, 0, 0}, false, road);
    asphalt->GetTransform().SetLocalScale({10, 1, 20});
    Light* lamp = AddLight(Light::Type::Point, {0, 4, 0}, 15);
    lamp->Owner().SetParent(road, true);
    MeshRenderer* car = AddMesh("Box", {1, 0.5f, 0});
    car->color = Color{1, 0, 0, 1};  // not the road's mesh: its own batch
    ASSERT_EQ(LightmapBaker::Bake(*road, {{}, 64, true}), 0);

    FramePlan plan = Plan(cam);
    ASSERT_EQ(plan.lightmaps.size(), 1u);
    const DrawBatch* roadBatch = nullptr;
    const DrawBatch* carBatch = nullptr;
    // The scene uses two meshes, so whatever is not the road's plane must be the car's box.
    for (const DrawBatch& b : plan.opaque) (b.mesh == asphalt->ResolvedMesh() ? roadBatch : carBatch) = &b;
    ASSERT_TRUE(roadBatch && carBatch);
    EXPECT_EQ(roadBatch->lightmap, 0);
    EXPECT_EQ(carBatch->lightmap, -1);
    EXPECT_FALSE(roadBatch->perPixelLights) << "the lamp is in the map: nothing left to light per pixel";
    EXPECT_EQ(plan.instances[roadBatch->firstInstance].lights[0], kNoLight);
    EXPECT_NE(plan.instances[carBatch->firstInstance].lights[0], kNoLight);
    // The cell's scale travels with each instance, so renderers with different cells can still
    // share a batch.
    EXPECT_EQ(plan.instances[roadBatch->firstInstance].lightmap[0], asphalt->lightmapScaleU);
}

// A lamp that is off adds nothing to the map and must not be marked as baked, because a baked lamp
// is left out of the lights of lightmapped surfaces. Bake still succeeds and returns index 0 for a
// dark map.
TEST_F(Lightmaps, ALampThatIsSwitchedOffIsNotBaked) {
    SceneObject* road = world->CreateObject("Road");
    AddMesh("Plane", {0, 0, 0}, false, road)->GetTransform().SetLocalScale({10, 1, 10});
    Light* lamp = AddLight(Light::Type::Point, {0, 3, 0}, 10);
    lamp->Owner().SetParent(road, true);
    lamp->SetEnabled(false);  // by day
    LightmapBaker::SetCacheDirectory(dir);
    ASSERT_EQ(LightmapBaker::Bake(*road, {{}, 32, true}), 0);
    EXPECT_FALSE(lamp->baked) << "it would be missing from the surfaces once switched on";
    LightmapBaker::Result r;
    std::string error;
    // The key is taken from the world's own map entry, since LoadCache reports any other key as
    // stale. The fixture's world has no scene name, hence "unnamed".
    ASSERT_EQ(LightmapBaker::LoadCache(dir / "unnamed-Road.lightmap", BakedLightmaps::Of(*world, false)->Maps()[0].key,
                                       1, r, error),
              LightmapBaker::LoadStatus::Loaded)
        << error;
    EXPECT_LT(LampLightAt(r, 0, 0.5f, 0.5f).x, 0.01f);
}
