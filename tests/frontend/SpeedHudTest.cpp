// The driving HUD's speed feedback: the speedometer against the speed-bonus threshold, the
// first-plays near-miss hint and the nitro speed lines.
#include <gtest/gtest.h>

#include "frontend/Kora_NearMissHint.h"
#include "frontend/Kora_SpeedLines.h"
#include "frontend/Kora_Speedometer.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/gameplay/GameplayFixture.h"

namespace kora {
namespace {

// Builds the speedometer, the near-miss hint and the speed lines in code and checks them in two
// ways. Tables of numbers go straight into Show and ShouldShow to pin down the rules, while other
// tests start a play and let frames carry the car's state to the display. MakeSpeedometer and
// MakeHint create objects in the world, so MakeWorld or StartPlay has to come first.
class SpeedHudTest : public test::GameplayFixture {
protected:
    Kora_Speedometer* MakeSpeedometer() {
        SceneObject* root = world->CreateObject("Speedometer");
        root->AddComponent<RectTransform>();
        auto* gauge = root->AddComponent<Kora_Speedometer>();
        gauge->label = world->CreateObject("Number", root)->AddComponent<Text>();
        gauge->bar = world->CreateObject("Fill", root)->AddComponent<Image>();
        SceneObject* tick = world->CreateObject("Tick", root);
        // The tick is placed by its anchors, that is, as a fraction of its parent's width. Its
        // number is a child and so moves with it.
        gauge->threshold = tick->AddComponent<RectTransform>();
        gauge->thresholdLabel = world->CreateObject("Value", tick)->AddComponent<Text>();
        gauge->fastMark = world->CreateObject("Fast", root);
        return gauge;
    }

    Kora_NearMissHint* MakeHint() {
        SceneObject* root = world->CreateObject("NearMissHint");
        auto* hint = root->AddComponent<Kora_NearMissHint>();
        // The panel is a child of the object with the component, so hiding the panel leaves the
        // component's own object active.
        hint->hint = world->CreateObject("Panel", root);
        return hint;
    }
};

TEST_F(SpeedHudTest, SpeedometerMarksTheBonusSpeedByNumberColourAndShape) {
    MakeWorld();
    Kora_Speedometer* gauge = MakeSpeedometer();
    Frame();
    EXPECT_EQ(gauge->label->text, "0");
    EXPECT_FLOAT_EQ(gauge->threshold->anchorMin.x, 0.3f) << "60 of a 200 km/h bar";
    EXPECT_EQ(gauge->thresholdLabel->text, "60");

    // The bar is the speed divided by 200, held between 0 and 1: 42.4 gives 0.212 and 250 gives 1.
    // The number is rounded, as 111.5 becomes 112, except just under the threshold, where 59.6
    // stays 59. Negative speed reads as 0.
    struct Case {
        float kmh;
        const char* text;
        bool fast;
        float bar;
    } cases[] = {
        {0, "0", false, 0},         {-4, "0", false, 0},       {42.4f, "42", false, 0.212f},
        {59.6f, "59", false, 0.298f},  // no "60" before the bonus is paid
        {60, "60", true, 0.3f},     {60.4f, "60", true, 0.302f}, {111.5f, "112", true, 0.5575f},
        {250, "250", true, 1},
    };
    for (const Case& c : cases) {
        // The threshold is passed in by hand, so no player or car is needed for this table.
        gauge->Show(c.kmh, 60);
        EXPECT_EQ(gauge->label->text, c.text) << c.kmh;
        EXPECT_EQ(gauge->fast, c.fast) << c.kmh;
        EXPECT_EQ(gauge->fastMark->ActiveSelf(), c.fast) << c.kmh;
        EXPECT_EQ(gauge->label->color, c.fast ? gauge->fastColor : gauge->normalColor) << c.kmh;
        EXPECT_NEAR(gauge->bar->fillAmount, c.bar, 1e-4f) << c.kmh;
    }
    gauge->Show(80, 100);  // another threshold moves the tick and the colour with it
    EXPECT_FALSE(gauge->fast);
    // 100 of 200 km/h puts the tick at 0.5, and 80 is now below it.
    EXPECT_FLOAT_EQ(gauge->threshold->anchorMax.x, 0.5f);
    EXPECT_EQ(gauge->thresholdLabel->text, "100");
}

TEST_F(SpeedHudTest, SpeedometerReadsThePlayersCar) {
    Kora_PlayerHandler* player = StartPlay(GameType::highwayMode);
    ASSERT_NE(player, nullptr);
    Kora_Speedometer* gauge = MakeSpeedometer();
    auto* body = player->Owner().GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    // The velocity is in metres per second: 25 times 3.6 is 90 km/h. The check below allows 2 km/h
    // for what the car gains or loses during the frame.
    body->SetVelocity({0, 0, 25});  // 90 km/h
    Frame();
    EXPECT_NEAR(gauge->shownKmh, 90, 2);
    EXPECT_TRUE(gauge->fast);
}

TEST_F(SpeedHudTest, NearMissHintRule) {
    MakeWorld();
    Kora_NearMissHint* hint = MakeHint();
    // All conditions must hold together: play 1 to 3, no near miss ever scored, none in this play,
    // and less than 12 seconds gone. Apart from the two rows that show the hint, each row breaks
    // just one of them, and 11.9 against 12 marks the edge of the time.
    struct Case {
        int plays;
        bool everScored;
        int nearMisses;
        float seconds;
        bool shown;
    } cases[] = {
        {1, false, 0, 0, true},  {3, false, 0, 11.9f, true}, {4, false, 0, 0, false},  // only the first plays
        {0, false, 0, 0, false},                                                     // no play counted yet
        {1, true, 0, 0, false},                                                      // found near misses before
        {2, false, 1, 1, false},                                                     // found one in this play
        {1, false, 0, 12, false},                                                    // up for a while only
    };
    for (const Case& c : cases)
        EXPECT_EQ(hint->ShouldShow(c.plays, c.everScored, c.nearMisses, c.seconds), c.shown)
            << c.plays << " " << c.everScored << " " << c.nearMisses << " " << c.seconds;
}

TEST_F(SpeedHudTest, NearMissHintGoesAtTheFirstNearMissForGood) {
    Kora_PlayerHandler* player = StartPlay(GameType::highwayMode);
    ASSERT_NE(player, nullptr);
    // StartPlay has counted this play already, which puts it among the first plays that get the
    // hint.
    ASSERT_EQ(Store().GetInt("TotalHighwayPlays"), 1);
    Kora_NearMissHint* hint = MakeHint();
    Frame();
    EXPECT_TRUE(hint->hint->ActiveSelf());
    // The count is set by hand in place of a real pass, since the hint only looks at the player's
    // number.
    player->nearMisses = 1;
    Frame();
    EXPECT_FALSE(hint->hint->ActiveSelf());
    // This stored key outlasts the scene and is what keeps later hints hidden.
    EXPECT_EQ(Store().GetInt(Kora_NearMissHint::kDoneKey), 1);

    // The next scene's hint (still among the first plays) stays hidden.
    world->Destroy(&hint->Owner());
    // With the count back at 0 and the play still the first, only the stored key can hide the next
    // hint.
    player->nearMisses = 0;
    Kora_NearMissHint* next = MakeHint();
    Frame();
    EXPECT_FALSE(next->hint->ActiveSelf());
}

TEST_F(SpeedHudTest, NearMissHintIsHighwayOnly) {
    ASSERT_NE(StartPlay(GameType::freeRoamMode), nullptr);
    // The play count alone would now allow the hint, so the mode is what keeps it hidden.
    Store().SetInt("TotalHighwayPlays", 1);
    Kora_NearMissHint* hint = MakeHint();
    Frames(3);
    EXPECT_FALSE(hint->hint->ActiveSelf());
}

TEST_F(SpeedHudTest, SpeedLinesRushOnlyWhileTheCarBoosts) {
    Kora_PlayerHandler* player = StartPlay(GameType::highwayMode);
    ASSERT_NE(player, nullptr);
    auto* car = player->Owner().GetComponent<VehicleController>();
    ASSERT_NE(car, nullptr);
    SceneObject* o = world->CreateObject("SpeedLines");
    auto* system = o->AddComponent<ParticleSystem>();
    // The system neither starts by itself nor emits at a rate of its own, so any particle seen
    // below was made by Kora_SpeedLines. With worldSpace off, positions are relative to the object
    // and can be measured from its axis.
    system->playOnAwake = false;
    system->emissionRate = 0;
    system->worldSpace = false;
    system->lifetime = 0.3f;
    auto* lines = o->AddComponent<Kora_SpeedLines>();
    // Nobody assigned this reference: the component found the ParticleSystem on its own object,
    // which is why that one is added first.
    ASSERT_EQ(lines->lines.Get(), system);

    Frames(10);
    // Ten frames of the play without nitro must leave no streaks.
    EXPECT_EQ(system->ParticleCount(), 0u);
    car->throttleInput = 1;
    car->useNitro = true;
    Frames(10);
    EXPECT_TRUE(lines->rushing);
    ASSERT_GT(system->ParticleCount(), 0u);
    for (const auto& p : system->Particles()) {
        // Distance of the streak from the object's z axis, taken across the view.
        const float offAxis = std::sqrt(p.position.x * p.position.x + p.position.y * p.position.y);
        EXPECT_GE(offAxis, lines->innerRadius - 0.01f) << "the middle of the view stays clear";
        // Angle in degrees from straight down: 0 is directly below, 90 to either side and 180
        // above. The clamp keeps a rounding error from handing acos a value just over 1, which
        // would give NaN.
        const float fromDown = std::acos(Mathf::Clamp(-p.position.y / offAxis, -1.0f, 1.0f)) * kRadToDeg;
        // The gap is centred on straight down, so half of bottomGap lies on each side. Half a
        // degree is allowed for rounding.
        EXPECT_GE(fromDown, lines->bottomGap * 0.5f - 0.5f) << "nothing over the road below";
        EXPECT_LT(p.velocity.z, 0) << "towards the camera";
    }
    car->useNitro = false;
    // At 60 frames per second this is about 0.67 seconds, more than twice the 0.3 second lifetime,
    // so streaks made in the last boosted frame are gone too.
    Frames(40);
    EXPECT_FALSE(lines->rushing);
    EXPECT_EQ(system->ParticleCount(), 0u) << "the last streaks fade out";
}

}  // namespace
}  // namespace kora
