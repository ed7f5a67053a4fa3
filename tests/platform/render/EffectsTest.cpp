/*
 * Checks particle systems and light flares, first as simulation and then as the quads they add to
 * a FramePlan. The particle tests either step a system by hand with Simulate, tick the world, or
 * emit directly, and then count particles or quads. In the plan, world-space sprite batches hold
 * particles and screen-space ones hold flares, and the helpers tell them apart by that flag.
 * Flares fade over several frames, so those tests plan repeatedly before they read a count.
 */
#include "RenderFixture.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SceneLook.h"

using namespace kora;
using namespace kora::test;

class Particles : public RenderFixture {
protected:
    // Switches off steady emission and automatic start, so a test sees just the particles it asks
    // for.
    ParticleSystem* AddSystem(const char* name, SceneObject* parent = nullptr) {
        SceneObject* o = world->CreateObject(name, parent);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->emissionRate = 0;
        ps->playOnAwake = false;
        return ps;
    }
};

TEST_F(Particles, BurstsFireOncePerCycleAndLoop) {
    ParticleSystem* ps = AddSystem("Confetti");
    ps->bursts = {{0, 30}, {0.5f, 10}};
    ps->duration = 1;
    // Far longer than the simulated time, so no particle dies and the count is the running total
    // of the bursts.
    ps->lifetime = 10;
    ps->lifetimeRandom = 0;
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->ParticleCount(), 30u);
    ps->Simulate(0.3f);
    EXPECT_EQ(ps->ParticleCount(), 30u);
    ps->Simulate(0.2f);  // passes 0.5 s
    EXPECT_EQ(ps->ParticleCount(), 40u);
    ps->Simulate(0.5f);  // into the next cycle: the 0 s burst again
    EXPECT_EQ(ps->ParticleCount(), 70u);
    // One long step crossing several cycles still fires each burst per cycle.
    ps->Stop(false, true);
    ps->Play();
    ps->Simulate(2.05f);
    // 2.05 s covers two full cycles of 30 + 10 and the opening burst of the third, 110 in all.
    EXPECT_EQ(ps->ParticleCount(), 30u + 10u + 30u + 10u + 30u);
}

TEST_F(Particles, RateLifetimeGravityAndTheCap) {
    ParticleSystem* ps = AddSystem("Exhaust");
    ps->emissionRate = 100;
    ps->lifetime = 0.5f;
    ps->lifetimeRandom = 0;
    ps->startSpeed = 0;
    ps->gravity = 1;
    ps->radius = 0;
    ps->maxParticles = 1000;
    ps->Play();
    for (int i = 0; i < 30; ++i) ps->Simulate(0.01f);  // 0.3 s
    EXPECT_NEAR(static_cast<double>(ps->ParticleCount()), 30, 1);
    float lowest = 0;
    for (const auto& p : ps->Particles()) lowest = std::min(lowest, p.position.y);
    // With no start speed or radius the particles begin at y = 0 and only gravity moves them. The
    // oldest has fallen for about 0.3 s, or 0.44 m. The tolerance allows for stepwise integration.
    EXPECT_NEAR(lowest, -0.5f * 9.81f * 0.3f * 0.3f, 0.05f);  // the oldest fell freely
    for (int i = 0; i < 40; ++i) ps->Simulate(0.01f);
    // After 0.7 s the first ones have passed their 0.5 s lifetime, so 100 per second * 0.5 s
    // leaves about 50 alive.
    EXPECT_NEAR(static_cast<double>(ps->ParticleCount()), 50, 1) << "a steady state of rate x lifetime";
    ps->maxParticles = 10;
    ps->Clear();
    // Half a second at this rate would emit 50, so the cap is what holds the count at 10.
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 10u);
    // Fading toward endColor over life.
    ParticleSystem::Particle p;
    p.lifetime = 1, p.age = 1, p.color = Color::White();
    EXPECT_NEAR(ps->ColorOf(p).a, 0, 1e-6);
}

TEST_F(Particles, ChildrenFollowTheParentAndOneShotsEnd) {
    ParticleSystem* parent = AddSystem("Pickup");
    ParticleSystem* child = AddSystem("Sparkle", &parent->Owner());
    parent->looping = child->looping = false;
    parent->duration = child->duration = 0.5f;
    parent->bursts = {{0, 5}};
    child->bursts = {{0, 8}};
    // Lets the world start both systems' objects first, to show that nothing plays by itself.
    world->Tick(1.0 / 60);
    EXPECT_FALSE(child->IsPlaying());
    parent->Play();
    EXPECT_TRUE(child->IsPlaying());
    world->Tick(1.0 / 60);
    EXPECT_EQ(child->ParticleCount(), 8u);
    // Together with the tick before, this is about 0.68 s, past the 0.5 s duration.
    for (int i = 0; i < 40; ++i) world->Tick(1.0 / 60);
    EXPECT_FALSE(parent->IsPlaying()) << "a one-shot stops after its duration";
    EXPECT_FALSE(child->IsPlaying());
    parent->Play();
    // The first flag carries the stop down to child systems and the second removes live particles,
    // which is why the child ends up empty.
    parent->Stop(true, true);
    EXPECT_EQ(child->ParticleCount(), 0u);
    EXPECT_FALSE(child->IsAlive());
}

TEST_F(Particles, AreDrawnAsCameraFacingQuadsInTwoBlends) {
    Camera* cam = AddCamera({0, 1, -10});
    ParticleSystem* smoke = AddSystem("Smoke");
    ParticleSystem* sparks = AddSystem("Sparks");
    sparks->additive = true;
    sparks->sprite = ParticleSystem::Sprite::Spark;
    smoke->Emit(20);
    sparks->Emit(15);
    FramePlan plan = Plan(cam);
    size_t alphaQuads = 0, additiveQuads = 0;
    for (const SpriteBatch& b : plan.spriteBatches) {
        if (b.screenSpace) continue;
        (b.blend == SpriteBatch::Blend::Additive ? additiveQuads : alphaQuads) += b.quadCount;
    }
    EXPECT_EQ(alphaQuads, smoke->ParticleCount());
    EXPECT_EQ(additiveQuads, sparks->ParticleCount());
}

class Flares : public RenderFixture {
protected:
    size_t FlareQuads(const FramePlan& plan) {
        size_t n = 0;
        for (const SpriteBatch& b : plan.spriteBatches)
            if (b.screenSpace) n += b.quadCount;
        return n;
    }
};

TEST_F(Flares, ShowWhenTheLightIsInSightAndFadeBehindCover) {
    Camera* cam = AddCamera({0, 1, 0});
    Light* lamp = AddLight(Light::Type::Point, {0, 3, 20}, 10);
    lamp->flare = true;
    size_t quads = 0;
    for (int i = 0; i < 20; ++i) quads = FlareQuads(Plan(cam));  // fades in over a few frames
    EXPECT_GT(quads, 0u);

    // A box between the camera and the lamp hides it (after the fade).
    AddMesh("Box", {0, 2, 10})->GetTransform().SetLocalScale({3, 3, 1});
    for (int i = 0; i < 20; ++i) quads = FlareQuads(Plan(cam));
    EXPECT_EQ(quads, 0u);

    // The lamp's own bulb around it does not count as cover.
    world->Destroy(world->Find("Box"));
    // The bulb is 0.4 m across with the lamp at its centre, so the sight line does enter it, 0.2 m
    // before the lamp.
    AddMesh("Sphere", {0, 3, 20})->GetTransform().SetLocalScale({0.4f, 0.4f, 0.4f});
    for (int i = 0; i < 20; ++i) quads = FlareQuads(Plan(cam));
    EXPECT_GT(quads, 0u);

    // The game turns the camera's flare layer off.
    cam->flareLayerEnabled = false;
    // Takes effect in the very next plan, without waiting for a fade.
    EXPECT_EQ(FlareQuads(Plan(cam)), 0u);
    cam->flareLayerEnabled = true;
    // Behind the camera: none.
    lamp->GetTransform().SetPosition({0, 3, -20});
    for (int i = 0; i < 20; ++i) quads = FlareQuads(Plan(cam));
    EXPECT_EQ(quads, 0u);
}

TEST_F(Flares, GhostsStayOverTheSkyNeverOnTheRoad) {
    world->CreateObject("Look")->AddComponent<SceneLook>()->night = true;
    // A driving camera looks down at the road; a street lamp hangs up to the left.
    Camera* cam = AddCamera({0, 5, 0}, {15, 0, 0});
    Light* lamp = AddLight(Light::Type::Point, {-7, 9, 20}, 10);
    lamp->flare = true;
    auto overSky = [&](const FramePlan& plan, size_t& quads) {
        quads = 0;
        bool allAbove = true;
        for (const SpriteBatch& b : plan.spriteBatches) {
            if (!b.screenSpace) continue;
            for (uint32_t q = 0; q < b.quadCount; ++q) {
                const SpriteVertex* v = &plan.sprites[b.firstVertex + q * 4];
                // Corners 0 and 2 are opposite, so their mean is the quad's centre. Sprite pixels
                // count y downward and the viewport counts it upward, hence the 1 minus.
                float cx = (v[0].x + v[2].x) * 0.5f / 1280, cy = 1 - (v[0].y + v[2].y) * 0.5f / 720;
                // A ray that points upward from here can only meet the sky, so this tests the
                // centre against the horizon.
                allAbove = allAbove && cam->ViewportPointToRay({cx, cy, 0}).direction.y > 0;
                ++quads;
            }
        }
        return allAbove;
    };
    size_t quads = 0;
    for (int i = 0; i < 20; ++i) Plan(cam);
    // The lamp appears in the upper left, so ghosts mirrored through the screen's centre fall to
    // the lower right, below the horizon of a camera pitched 15 degrees down.
    EXPECT_TRUE(overSky(Plan(cam), quads)) << "a ghost mirrored onto the road";
    EXPECT_GE(quads, 2u) << "the lamp's own glow stays";
    EXPECT_LT(quads, 6u) << "the ghosts that would land on the road are gone";

    // Looking up at the lamp, every ghost is over the sky and all are drawn.
    cam->GetTransform().SetEulerAngles({-25, -15, 0});
    for (int i = 0; i < 20; ++i) Plan(cam);
    EXPECT_TRUE(overSky(Plan(cam), quads));
    EXPECT_EQ(quads, 6u);
}

TEST_F(Particles, GroundFacingOnesLieFlatAlongTheirMotion) {
    Camera* cam = AddCamera({0, 3, -10}, {20, 0, 0});
    ParticleSystem* marks = AddSystem("Marks");
    marks->facing = ParticleSystem::Facing::Ground;
    marks->groundLength = 2;
    marks->startSize = 0.5f;
    marks->sizeRandom = 0;
    marks->sprite = ParticleSystem::Sprite::Square;
    // The tiny velocity gives the mark a direction without moving it noticeably.
    marks->EmitAt({1, 0.02f, 2}, {1e-3f, 0, 0});  // laid by something sliding along +X
    marks->EmitAt({1, 0.02f, -12}, {1e-3f, 0, 0});  // behind the camera: not drawn
    FramePlan plan = Plan(cam);
    ASSERT_EQ(plan.sprites.size(), 4u);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const SpriteVertex& v : plan.sprites) {
        EXPECT_NEAR(v.y, 0.02f, 1e-4f) << "flat on the ground, not facing the camera";
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
    }
    // Length is the size times groundLength, 0.5 * 2 = 1 m, while the width stays at the size of
    // 0.5 m.
    EXPECT_NEAR(maxX - minX, 1.0f, 1e-3f) << "long along the motion";
    EXPECT_NEAR(maxZ - minZ, 0.5f, 1e-3f);
}

TEST_F(Particles, AFullTrailGivesUpItsOldestMarks) {
    ParticleSystem* trail = AddSystem("Trail");
    trail->maxParticles = 3;
    trail->lifetime = 10;
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) trail->EmitAt({x, 0, 0}, {});
    ASSERT_EQ(trail->ParticleCount(), 3u) << "without recycling the newest is refused";
    // The marks at 1, 2 and 3 filled the trail, so the one at 4 was turned away. With recycling
    // on, 5 pushes out 1 and leaves 2, 3, 5, oldest first.
    EXPECT_EQ(trail->Particles().back().position.x, 3);
    trail->recycleOldest = true;
    trail->EmitAt({5, 0, 0}, {});
    ASSERT_EQ(trail->ParticleCount(), 3u);
    EXPECT_EQ(trail->Particles().front().position.x, 2) << "the oldest went";
    EXPECT_EQ(trail->Particles().back().position.x, 5);
}

TEST_F(Particles, AbsurdSettingsFromAFileStayBounded) {
    ParticleSystem* ps = AddSystem("Bad");
    ps->emissionRate = 1e12f;
    ps->maxParticles = 2000000000;
    ps->bursts = {{0, 2000000000}};
    ps->duration = -5;
    ps->lifetime = -1;
    ps->Play();
    ps->Simulate(0.02f);
    // The system's own cap is two billion here, so kParticleLimit has to bound the count.
    EXPECT_LE(ps->ParticleCount(), static_cast<size_t>(ParticleSystem::kParticleLimit));
    ps->Simulate(1e6f);  // a huge step neither hangs nor keeps dead particles
    EXPECT_LE(ps->ParticleCount(), static_cast<size_t>(ParticleSystem::kParticleLimit));
}
