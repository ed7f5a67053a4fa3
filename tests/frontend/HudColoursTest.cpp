// The HUD reads for colour-blind players: its cue colours stay apart under protanopia,
// deuteranopia and tritanopia, and its text keeps a 4.5:1 contrast, in every gameplay scene.
#include <gtest/gtest.h>

#include <string>

#include "frontend/ColourVision.h"
#include "frontend/HudPalette.h"
#include "frontend/Kora_HudControls.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "tests/frontend/ShippedContentTest.h"

namespace kora {
namespace {

using V = ColourVision::Vision;

TEST(ColourVision, SimulationsAndContrastBehaveAsPublished) {
    EXPECT_NEAR(ColourVision::ContrastRatio(Color::White(), Color::Black()), 21, 0.01f);
    EXPECT_NEAR(ColourVision::ContrastRatio(Color::Hex(0x777777), Color::White()), 4.48f, 0.01f);
    for (V v : ColourVision::kAll) {
        const Color grey = ColourVision::Simulate(Color::Hex(0x808080), v);
        EXPECT_NEAR(grey.r, grey.g, 0.01f) << ColourVision::Name(v);  // greys carry no hue to lose
        EXPECT_NEAR(grey.g, grey.b, 0.01f) << ColourVision::Name(v);
    }
    // A red and the olive a deuteranope sees it as: plain apart to normal vision and without
    // blue cones, one colour without green cones.
    const Color red = Color::Hex(0xD03030), olive = Color::Hex(0x897B29);
    EXPECT_GT(ColourVision::Difference(red, olive, V::Normal), 50);
    EXPECT_GT(ColourVision::Difference(red, olive, V::Tritanopia), 50);
    EXPECT_LT(ColourVision::Difference(red, olive, V::Deuteranopia), 3);
}

TEST(HudPalette, CueColoursStayApartForEveryKindOfColourVision) {
    auto worst = [](HudPalette::Kind kind, std::string& where) {
        float least = 1000;
        for (const HudPalette::CuePair& p : HudPalette::CuePairs())
            for (V v : ColourVision::kAll) {
                const float d =
                    ColourVision::Difference(HudPalette::Get(p.a, kind), HudPalette::Get(p.b, kind), v);
                if (d < least) {
                    least = d;
                    where = std::string(HudPalette::Entries()[static_cast<int>(p.a)].name) + " / " +
                            HudPalette::Entries()[static_cast<int>(p.b)].name + " with " +
                            ColourVision::Name(v);
                }
            }
        return least;
    };
    std::string where;
    EXPECT_GE(worst(HudPalette::Kind::ColourBlindSafe, where), HudPalette::kCueDifference) << where;
    // The standard green-amber-red battery is what the safe palette is for.
    EXPECT_LT(worst(HudPalette::Kind::Standard, where), HudPalette::kCueDifference) << where;
}

TEST(HudPalette, RemapSwitchesBothWaysAndKeepsAlpha) {
    const Color full = Color::Hex(0x4CD964, 0.5f);
    const Color safe = HudPalette::Remap(full, HudPalette::Kind::ColourBlindSafe);
    EXPECT_EQ(safe, Color::Hex(0x56B4E9, 0.5f));
    EXPECT_EQ(HudPalette::Remap(safe, HudPalette::Kind::Standard), full);
    EXPECT_EQ(HudPalette::Remap(Color::Hex(0x123456), HudPalette::Kind::ColourBlindSafe),
              Color::Hex(0x123456));
}

class HudColoursTest : public ShippedContentTest {};

// What a Text is read against: its outline when it has a solid one, else the nearest picture
// behind it (a translucent panel over the worst scene for that text: white behind light text).
bool Background(const Text& text, Color& out, std::string& what) {
    if (text.outlineWidth >= 1.5f && text.outlineColor.a >= 0.8f) {
        out = text.outlineColor;
        what = "its outline";
        return true;
    }
    const bool light = ColourVision::RelativeLuminance(text.color) > 0.4f;
    for (const SceneObject* o = &text.Owner(); o; o = o->Parent())
        if (const Image* image = o->GetComponent<Image>(); image && image->color.a >= 0.3f) {
            out = ColourVision::Composite(image->color, light ? Color::White() : Color::Black());
            what = "the picture of " + o->name;
            return true;
        }
    return false;
}

TEST_F(HudColoursTest, EveryHudTextKeepsItsContrastInTheSafePalette) {
    UiSystem::Install(*world).SetScreenSize(1280, 720);
    StoredSettings::Current().SetInt("HudPalette", 1);
    for (const char* scene : {"HighwayNight", "HighwayDay", "FreeRoam", "Arena"}) {
        SCOPED_TRACE(scene);
        std::string error;
        ASSERT_TRUE(world->LoadSceneNow(scene, &error)) << error;
        Frames(3);
        auto* controls = world->FindComponent<Kora_HudControls>(/*includeInactive=*/true);
        ASSERT_NE(controls, nullptr);
        auto* canvas = controls->Owner().GetComponentInParent<Canvas>();
        ASSERT_NE(canvas, nullptr);
        canvas->Owner().SetActive(true);  // the arena shows its HUD after the intro
        Frames(1);
        SceneObject* hud = &canvas->Owner();
        int checked = 0;
        for (const Text* t : hud->GetComponentsInChildren<Text>(true)) {
            if (t->color.a < 0.05f) continue;  // a faded-out button's label
            Color back;
            std::string what;
            ASSERT_TRUE(Background(*t, back, what))
                << t->Owner().name << " has nothing behind it to be read against";
            EXPECT_GE(ColourVision::ContrastRatio(t->color, back), HudPalette::kTextContrast)
                << t->Owner().Parent()->name << "/" << t->Owner().name << " against " << what;
            ++checked;
        }
        EXPECT_GT(checked, 5);
    }
}

}  // namespace
}  // namespace kora
