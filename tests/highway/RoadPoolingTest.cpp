// The road pool: measuring road types, laying the chain, recycling passed segments, lightmaps.

#include "HighwayFixture.h"
#include "highway/Kora_RoadPooling.h"
#include "highway/Kora_SetLightmapsManually.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace kora::test {
namespace {

// Checks the road pool by building small road types, waking a pool on them and reading where its
// segments lie. Waking the pool measures each type and lays the copies end to end, so the types
// and settings must be in place before that moment. Recycling is then tested by moving a reference
// transform along z and ticking the world, which lets the pool carry passed segments to the front.
// The lightmap tests follow the same copies, or call the copier directly, to see that renderer
// data goes from template to copy.
class RoadPoolingTest : public HighwayFixture {
protected:
    // A road type: an empty root with an asphalt slab `length` long on the road layer.
    SceneObject& RoadTemplate(const std::string& name, float length, Vector3 at = {0, 0, 0}) {
        // The renderer sits on a child because the pool ignores one on the root when it measures.
        // The slab is scaled to `length` along z, so its world bounds give the road length.
        SceneObject* root = world->CreateObject(name);
        root->GetTransform().SetPosition(at);
        SceneObject* slab = world->CreateObject("Asphalt", root);
        slab->layer = kRoadLayer;
        slab->GetTransform().SetLocalScale({27, 0.1f, length});
        auto* r = slab->AddComponent<MeshRenderer>();
        r->isStatic = true;
        r->lightmapIndex = 2;
        // Four different numbers, so that a swapped or dropped component shows up when the copies
        // are compared.
        r->SetLightmapScaleOffset({0.5f, 0.25f, 0.125f, 0.75f});
        return *root;
    }
    // Children are found in the order they are added, so the order of calls decides which renderer
    // the pool meets first.
    SceneObject* AddRenderer(SceneObject& parent, const char* name, int layer, Vector3 localScale, Vector3 localPos = {}) {
        SceneObject* o = world->CreateObject(name, &parent);
        o->layer = layer;
        o->GetTransform().SetLocalScale(localScale);
        o->GetTransform().SetLocalPosition(localPos);
        o->AddComponent<MeshRenderer>();
        return o;
    }
    // The pool is made on an inactive object, filled, then woken: creation measures and lays.
    Kora_RoadPooling& MakePool(std::vector<SceneObject*> types, int amount = 10) {
        SceneObject* o = world->CreateObject("RoadPool");
        o->SetActive(false);
        auto* pool = o->AddComponent<Kora_RoadPooling>();
        // The field is a bit mask, not a layer number: layer 11 becomes 1 << 11 = 2048.
        pool->asphaltLayer = 1 << kRoadLayer;
        // The amount counts copies per type: two types at the default of 10 make 20 segments, one
        // type at 3 makes three.
        pool->roadAmountInPool = amount;
        for (SceneObject* t : types) pool->roadObjects.push_back({t});
        // Activation runs the measuring and laying, so a field set after this line would come too
        // late for both.
        o->SetActive(true);
        return *pool;
    }
};

// The chain starts at the templates' own z of 7 and alternates the types, so segment 19 lies at 7
// + 19 × 30 = 577. A segment moves only once the reference is strictly more than two of its
// lengths past it.
TEST_F(RoadPoolingTest, TwoTypesOfThirtyMetresMakeAChainOfTwentyAndThePassedOneMovesAhead) {
    const float z0 = 7;
    SceneObject& a = RoadTemplate("RoadA", 30, {0, 0, z0});
    SceneObject& b = RoadTemplate("RoadB", 30, {0, 0, z0});
    Kora_RoadPooling& pool = MakePool({&a, &b});
    ASSERT_EQ(pool.roadLength.size(), 2u);
    EXPECT_NEAR(pool.roadLength[0], 30, 1e-4f);
    EXPECT_NEAR(pool.roadLength[1], 30, 1e-4f);
    ASSERT_EQ(pool.roads.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_NEAR(pool.roads[i]->GetTransform().Position().z, z0 + 30.0f * i, 1e-3f) << i;
        EXPECT_EQ(pool.roads[i]->name, i % 2 ? "RoadB" : "RoadA");
        EXPECT_EQ(pool.roads[i]->Parent()->name, "All Roads");
    }
    // Templates that stand in the scene are switched off once copied, or they would overlap the
    // first segment.
    EXPECT_FALSE(a.ActiveSelf());
    EXPECT_FALSE(b.ActiveSelf());
    EXPECT_EQ(pool.index, 0);

    SceneObject* ref = world->CreateObject("Car");
    pool.reference = &ref->GetTransform();
    ref->GetTransform().SetPosition({0, 0, z0 + 60});  // exactly two lengths past: stays
    Frames(1);
    EXPECT_NEAR(pool.roads[0]->GetTransform().Position().z, z0, 1e-3f);
    ref->GetTransform().SetPosition({0, 0, z0 + 60.01f});
    Frames(1);
    // The last segment lies at z0 + 570, so the next free place is one length further, at z0 +
    // 600. That is also the pool's full length, 20 × 30.
    EXPECT_NEAR(pool.roads[0]->GetTransform().Position().z, z0 + 600, 1e-3f);
    EXPECT_NEAR(pool.roads[1]->GetTransform().Position().z, z0 + 30, 1e-3f);
    EXPECT_EQ(pool.index, 0);  // a full pass brings the type walk back to the start
}

// Eight segments of 40 m span 280 m from first to last origin. The rear one moves once the car is
// more than 80 m past it, so the front stays about 200 m ahead, well over the 150 m asked for. The
// drive covers 3998 m, enough to recycle each segment many times.
TEST_F(RoadPoolingTest, DrivingOnTheRoadNeverRunsOutOfSegmentsAhead) {
    SceneObject& a = RoadTemplate("RoadA", 40);
    Kora_RoadPooling& pool = MakePool({&a}, 8);
    SceneObject* ref = world->CreateObject("Car");
    pool.reference = &ref->GetTransform();
    for (int frame = 0; frame < 2000; ++frame) {
        float z = frame * 2.0f;
        ref->GetTransform().SetPosition({0, 0, z});
        Frames(1);
        // Start values far outside the road, so the first segment replaces both.
        float front = -1e9f, back = 1e9f;
        for (auto& seg : pool.roads) {
            front = std::max(front, seg->GetTransform().Position().z);
            back = std::min(back, seg->GetTransform().Position().z);
            EXPECT_EQ(seg->GetTransform().Position().x, 0);
        }
        ASSERT_GE(z, back) << "frame " << frame;  // the car is always on the chain
        ASSERT_GT(front, z + 150) << "frame " << frame;
        // Seven gaps between eight origins. The tolerance is wider here because the z values grow
        // into the thousands, where floats are coarser.
        ASSERT_NEAR(front - back, 7 * 40, 1e-2f);  // still end to end
    }
}

TEST_F(RoadPoolingTest, WithAnimationOffNoSegmentEverMoves) {
    SceneObject& a = RoadTemplate("RoadA", 30);
    Kora_RoadPooling& pool = MakePool({&a}, 3);
    pool.animateNow = false;
    SceneObject* ref = world->CreateObject("Car");
    pool.reference = &ref->GetTransform();
    // Far beyond the 60 m at which a 30 m segment would otherwise be moved.
    ref->GetTransform().SetPosition({0, 0, 5000});
    Frames(5);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(pool.roads[i]->GetTransform().Position().z, 30.0f * i, 1e-3f);
}

// The first non-root renderer counts whatever its layer is; later ones count only on the asphalt
// layer. In the third case the 50 m rail comes first, and the 30 m slab lies within its span, so
// the result is 50.
TEST_F(RoadPoolingTest, OnlyNonRootRenderersOnTheAsphaltLayerMeasureARoad) {
    struct Case {
        const char* what;
        bool rootRenderer;      // a long renderer on the template's root
        bool otherLayerFirst;   // a long guard rail on another layer found before the asphalt
        float length;
    } cases[] = {
        {"asphalt only", false, false, 30},
        {"root renderer", true, false, 30},
        {"other layer first", false, true, 50},
    };
    for (const Case& c : cases) {
        SceneObject* root = world->CreateObject(c.what);
        if (c.rootRenderer) {
            root->GetTransform().SetLocalScale({1, 1, 1});
            root->AddComponent<MeshRenderer>();  // unit box: would shrink nothing, so make it long
            // Were the root's renderer counted, the road would measure 200 m instead of 30.
            root->GetTransform().SetLocalScale({1, 1, 200});
        }
        if (c.otherLayerFirst) AddRenderer(*root, "Rail", 0, {1, 1, 50}, {14, 0, 0});
        SceneObject* slab = AddRenderer(*root, "Asphalt", kRoadLayer, {27, 0.1f, 30});
        // The child inherits the root's scale, so a local length of 0.15 times 200 gives 30 m
        // again.
        if (c.rootRenderer) slab->GetTransform().SetLocalScale({27, 0.1f, 30.0f / 200});  // 30 m in the world
        AddRenderer(*root, "Barrier", 0, {1, 1, 80}, {-14, 0, 0});  // never first: never counts
        Kora_RoadPooling& pool = MakePool({root}, 1);
        EXPECT_NEAR(pool.roadLength[0], c.length, 1e-3f) << c.what;
    }
}

// A type that cannot be measured still gets its copies; the log entry names the template so the
// asset can be found.
TEST_F(RoadPoolingTest, ATemplateWithoutRenderersMeasuresZeroAndSaysSo) {
    SceneObject* bare = world->CreateObject("Bare");
    Kora_RoadPooling& pool = MakePool({bare}, 2);
    EXPECT_EQ(pool.roadLength[0], 0);
    EXPECT_TRUE(LogRecord::Contains("(\"Bare\") has no renderer"));
    EXPECT_EQ(pool.roads.size(), 2u);
}

// The template is static and the copies must not be, because recycling moves them.
TEST_F(RoadPoolingTest, CopiesCarryTheirTemplatesLightmapsAndAreNotStatic) {
    SceneObject& a = RoadTemplate("RoadA", 30);
    Kora_RoadPooling& pool = MakePool({&a}, 3);
    for (auto& seg : pool.roads) {
        auto* r = seg->GetComponentInChildren<MeshRenderer>(true);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->lightmapIndex, 2);
        EXPECT_EQ(r->LightmapScaleOffset(), (std::array<float, 4>{0.5f, 0.25f, 0.125f, 0.75f}));
        EXPECT_FALSE(r->isStatic);
    }
    // The copier was made on demand.
    ASSERT_NE(world->Find("SetLightmaps"), nullptr);
    EXPECT_EQ(Kora_SetLightmapsManually::Instance(), world->Find("SetLightmaps")->GetComponent<Kora_SetLightmapsManually>());
}

// The source has one renderer and the target two. Asphalt comes first in both and takes index 4,
// while Extra has no partner and keeps 9. The three starting values differ, so each result shows
// where it came from.
TEST_F(RoadPoolingTest, LightmapAlignmentIgnoresTargetRenderersBeyondTheReference) {
    SceneObject& from = RoadTemplate("From", 30);
    SceneObject& to = RoadTemplate("To", 30);
    for (MeshRenderer* r : to.GetComponentsInChildren<MeshRenderer>(true)) r->lightmapIndex = 7;
    SceneObject* extra = AddRenderer(to, "Extra", 0, {1, 1, 1});
    extra->GetComponent<MeshRenderer>()->lightmapIndex = 9;
    for (MeshRenderer* r : from.GetComponentsInChildren<MeshRenderer>(true)) r->lightmapIndex = 4;

    // No pool was made in this test, so asking for the instance is what brings the copier into
    // being.
    Kora_SetLightmapsManually* copier = Kora_SetLightmapsManually::Instance();
    ASSERT_NE(copier, nullptr);
    copier->AlignLightmaps(from, to);
    EXPECT_EQ(to.FindChild("Asphalt")->GetComponent<MeshRenderer>()->lightmapIndex, 4);
    EXPECT_EQ(extra->GetComponent<MeshRenderer>()->lightmapIndex, 9);
    EXPECT_EQ(copier->referenceRenderers.size(), 1u);
    EXPECT_EQ(copier->targetRenderers.size(), 2u);
}

TEST_F(RoadPoolingTest, TheMainCameraDrivesRecyclingUntilTheCarIsGiven) {
    SceneObject* camera = world->CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>();
    SceneObject& a = RoadTemplate("RoadA", 30);
    Kora_RoadPooling& pool = MakePool({&a}, 4);
    EXPECT_EQ(pool.reference.Get(), &camera->GetTransform());
    camera->GetTransform().SetPosition({0, 0, 60.5f});
    Frames(1);
    EXPECT_NEAR(pool.roads[0]->GetTransform().Position().z, 120, 1e-3f);
}

// A prefab lives outside the world and may serve other users, so the pool leaves it active, unlike
// a template that stands in the scene.
TEST_F(RoadPoolingTest, SharedPrefabTemplatesAreNotDeactivated) {
    auto prefab = std::make_unique<SceneObject>("PrefabRoad");
    auto slab = std::make_unique<SceneObject>("Asphalt");
    slab->layer = kRoadLayer;
    slab->GetTransform().SetLocalScale({27, 0.1f, 25});
    slab->AddComponent<MeshRenderer>();
    prefab->AddChild(std::move(slab));
    Kora_RoadPooling& pool = MakePool({prefab.get()}, 2);
    EXPECT_NEAR(pool.roadLength[0], 25, 1e-3f);
    EXPECT_TRUE(prefab->ActiveSelf());
    // The prefab is a local and dies at the end of this test, before TearDown runs, so the world
    // has to be released here by hand.
    world.reset();  // the copies go before their template
}

}  // namespace
}  // namespace kora::test
