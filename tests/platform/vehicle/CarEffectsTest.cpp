// What a car shows of its driving: skid marks and tyre smoke while the handbrake is held at speed,
// flames while the nitro boosts.
#include <gtest/gtest.h>

#include "platform/render/ParticleSystem.h"
#include "platform/vehicle/NitroEffect.h"
#include "platform/vehicle/SkidMarks.h"
#include "tests/platform/vehicle/VehicleWorld.h"

namespace kora {
namespace {

using test::VehicleWorld;

// Hangs a particle system on a child of the car with its own emission off (rate 0, not playing on
// awake), so the particles counted later come from the effect under test. The 5 s lifetime without
// random spread outlasts the slide and the release check, about 1 s together, so marks do not
// expire between two counts.
ParticleSystem* AddSystem(World& world, SceneObject& car, const char* name, bool worldSpace) {
    SceneObject* o = world.CreateObject(name, &car);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->emissionRate = 0;
    ps->worldSpace = worldSpace;
    ps->lifetime = 5;
    ps->lifetimeRandom = 0;
    ps->maxParticles = 400;
    return ps;
}

// A car with both skid effects wired up, standing on a long road. If the car cannot be made the
// constructor returns early and leaves vc null, so a test has to assert vc before it touches
// anything else.
struct EffectsCar {
    VehicleWorld w;
    SceneObject* car = nullptr;
    VehicleController* vc = nullptr;
    SkidMarks* skids = nullptr;
    ParticleSystem* marks = nullptr;
    ParticleSystem* smoke = nullptr;

    EffectsCar() {
        w.Floor(200, 1200, {0, 0, 500});
        car = w.Car({0, 0.4f, 0});
        if (!car) return;
        vc = car->GetComponent<VehicleController>();
        skids = car->AddComponent<SkidMarks>();
        // World space keeps a mark where it was laid while the car drives on, and lets the test
        // compare particle positions with the road directly.
        marks = AddSystem(w.world, *car, "SkidMarkTrail", true);
        marks->facing = ParticleSystem::Facing::Ground;
        smoke = AddSystem(w.world, *car, "TyreSmoke", true);
        smoke->lifetime = 0.5f;
        skids->marks = marks;
        skids->smoke = smoke;
        // One second for the car to drop from its start height and come to rest.
        w.Run(1);
    }
};

TEST(CarEffects, SkidMarksOnlyWhileTheHandbrakeIsHeldAtSpeed) {
    EffectsCar c;
    ASSERT_TRUE(c.vc);
    c.vc->handbrakeInput = 1;  // standing on the handbrake: no slide
    c.w.Run(0.5f);
    EXPECT_EQ(c.marks->ParticleCount(), 0u);

    c.vc->handbrakeInput = 0;
    c.vc->throttleInput = 1;
    // RunUntil gives a negative time when the condition is not met within the limit, so this also
    // fails a car that never reaches 60 km/h.
    ASSERT_GE(c.w.RunUntil([&] { return c.vc->speedKmh >= 60; }, 20), 0);
    EXPECT_EQ(c.marks->ParticleCount(), 0u) << "driving fast alone leaves no marks";
    EXPECT_EQ(c.smoke->ParticleCount(), 0u);

    c.vc->throttleInput = 0;
    c.vc->handbrakeInput = 1;
    const float startZ = c.car->GetTransform().Position().z;
    c.w.Run(0.5f);
    EXPECT_TRUE(c.skids->skidding);
    const float slid = c.car->GetTransform().Position().z - startZ;
    // Two trails, one mark every markSpacing metres of each.
    const size_t expected = static_cast<size_t>(2 * slid / c.skids->markSpacing);
    // With a spacing of 0.5 m, for example, a 10 m slide gives 2 * 10 / 0.5 = 40 marks; the
    // tolerance is three marks per trail.
    EXPECT_NEAR(static_cast<double>(c.marks->ParticleCount()), static_cast<double>(expected), 6.0);
    EXPECT_GT(c.smoke->ParticleCount(), 0u);
    for (const auto& p : c.marks->Particles()) {
        EXPECT_NEAR(p.position.y, 0, 0.05f) << "the marks lie on the road";
        // The absolute value lets one check serve both trails, accepting 0.35 to 1.15 m to either
        // side.
        EXPECT_NEAR(std::abs(p.position.x), 0.75f, 0.4f) << "under the rear wheels";
    }

    // Released: the marks already laid stay, no new ones come.
    c.vc->handbrakeInput = 0;
    // A few steps to take in the release before counting, so a last mark is not mistaken for a new
    // one.
    c.w.Run(0.05f);
    const size_t laid = c.marks->ParticleCount();
    c.vc->throttleInput = 1;
    c.w.Run(0.5f);
    EXPECT_FALSE(c.skids->skidding);
    EXPECT_EQ(c.marks->ParticleCount(), laid);
}

// Asks the rule directly, without a world or a car. Both limits count as skidding: exactly the
// minimum speed, and a handbrake of 0.5, while 0.4 is too little at any speed tried.
TEST(CarEffects, SkidRuleByHandbrakeAndSpeed) {
    SkidMarks rule;
    EXPECT_FALSE(rule.Skids(1, rule.minimumSpeedKmh - 0.1f));
    EXPECT_TRUE(rule.Skids(1, rule.minimumSpeedKmh));
    EXPECT_FALSE(rule.Skids(0.4f, 100));
    EXPECT_TRUE(rule.Skids(0.5f, 100));
}

TEST(CarEffects, NitroFlamesBurnWhileTheCarBoosts) {
    EffectsCar c;
    ASSERT_TRUE(c.vc);
    auto* nitro = c.car->AddComponent<NitroEffect>();
    ParticleSystem* flames = AddSystem(c.w.world, *c.car, "NitroFlames", false);
    flames->emissionRate = 100;
    // Short enough that the 0.3 s run after the nitro is released outlives the last flame
    // particle.
    flames->lifetime = 0.1f;
    nitro->flames = flames;

    c.vc->throttleInput = 1;
    c.w.Run(0.5f);
    EXPECT_FALSE(flames->IsPlaying());
    c.vc->useNitro = true;
    c.w.Run(0.3f);
    EXPECT_TRUE(flames->IsPlaying());
    EXPECT_GT(flames->ParticleCount(), 0u);
    c.vc->useNitro = false;
    c.w.Run(0.3f);
    EXPECT_FALSE(flames->IsPlaying());
    EXPECT_EQ(flames->ParticleCount(), 0u) << "the last puffs fade";

    c.vc->nitro = 0;  // an empty tank does not boost, so it does not burn
    c.vc->useNitro = true;
    c.w.Run(0.3f);
    EXPECT_FALSE(flames->IsPlaying());
}

}  // namespace
}  // namespace kora
