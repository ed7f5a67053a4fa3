// The touch layout: what the editor and the HUD do with a layout that does not fit the screen, and
// how a stored one comes back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frontend/ControlsPrefs.h"
#include "frontend/TouchLayout.h"
#include "platform/core/Log.h"
#include "tests/frontend/ShippedContentTest.h"

namespace kora {
namespace {

using B = TouchLayout::Button;
// A layout holds each button as a box in fractions of the screen. The tests send unfit layouts
// through Corrected and check the result with Fits, then cover mirroring, the text form and the
// stored copy. This landscape screen serves many of them; at 160 dots per inch its smallest
// allowed button side is 88.19 pixels.
const TouchLayout::Screen kPhone{1280, 720, TouchLayout::MinSidePx(160)};

// Gives one side of a button in pixels, so expectations can be written in pixels. x and w scale
// with the screen's width, y and h with its height.
float Px(const TouchLayout& l, int i, char side, const TouchLayout::Screen& s = kPhone) {
    const TouchLayout::Box& b = l.boxes[i];
    switch (side) {
        case 'x':
            return b.x * s.widthPx;
        case 'y':
            return b.y * s.heightPx;
        case 'w':
            return b.w * s.widthPx;
        default:
            return b.h * s.heightPx;
    }
}

TEST(TouchLayout, FourteenMillimetresAtTheDisplaysDensity) {
    // 14 mm is 14 / 25.4 inches, and times 160 dots per inch that makes 88.19 pixels.
    EXPECT_NEAR(TouchLayout::MinSidePx(160), 88.19f, 0.01f);
    EXPECT_NEAR(TouchLayout::MinSidePx(400), 220.47f, 0.01f);
    // A density that cannot be real, whether zero, negative, NaN or absurdly high, counts as 160.
    for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), 1e9f})
        EXPECT_EQ(TouchLayout::MinSidePx(bad), TouchLayout::MinSidePx(160)) << bad;
}

TEST(TouchLayout, DefaultsFitEveryScreenOnceCorrected) {
    // Both orientations and several densities are covered. On the 800x480 screen at 240 dots per
    // inch the smallest side is 132 pixels, more than a quarter of the height, so room is tight.
    const TouchLayout::Screen screens[] = {
        kPhone,
        {720, 1280, TouchLayout::MinSidePx(160)},
        {2400, 1080, TouchLayout::MinSidePx(400)},
        {1080, 2400, TouchLayout::MinSidePx(400)},
        {800, 480, TouchLayout::MinSidePx(240)},
        {1920, 1080, TouchLayout::MinSidePx(96)},
    };
    for (const auto& s : screens) {
        const TouchLayout l = TouchLayout::Corrected(TouchLayout::Default(s.Portrait()), s);
        EXPECT_TRUE(l.Fits(s)) << s.widthPx << "x" << s.heightPx << " " << l.Serialize();
        EXPECT_LT(l.boxes[B::SteerLeft].x, 0.5f);  // steering left, pedals right
        EXPECT_GT(l.boxes[B::Gas].x, 0.5f);
    }
}

TEST(TouchLayout, OffScreenAndTooSmallButtonsAreBroughtBack) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The starting layout already fits, so any change in a case comes from the gas button alone.
    const TouchLayout def = TouchLayout::Corrected(TouchLayout::Default(false), kPhone);
    struct Case {
        const char* what;
        TouchLayout::Box gas;
        float x, y, w, h;  // expected pixels of the gas button; -1: not checked
    } cases[] = {
        {"past the right edge", {0.95f, 0.1f, 0.1f, 0.3f}, 1280 - 128, 72, 128, 216},
        {"below the bottom", {0.9f, -0.2f, 0.1f, 0.3f}, 1152, 0, 128, 216},
        {"too small", {0.9f, 0.4f, 0.01f, 0.01f}, 1152, 288, 88.19f, 88.19f},
        {"wider than the screen", {0, 0.8f, 3.0f, 0.2f}, -1, -1, -1, -1},
        {"not a number", {nan, 0.1f, 0.1f, 0.3f}, Px(def, B::Gas, 'x'), Px(def, B::Gas, 'y'), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TouchLayout l = def;
        l.boxes[B::Gas] = c.gas;
        bool changed = false;
        // The third argument names the button being moved, and the last reports whether anything
        // had to change.
        const TouchLayout fixed = TouchLayout::Corrected(l, kPhone, B::Gas, &changed);
        EXPECT_TRUE(changed);
        EXPECT_TRUE(fixed.Fits(kPhone)) << fixed.Serialize();
        const float want[] = {c.x, c.y, c.w, c.h};
        const char sides[] = {'x', 'y', 'w', 'h'};
        for (int k = 0; k < 4; ++k)
            if (want[k] >= 0) {
                EXPECT_NEAR(Px(fixed, B::Gas, sides[k]), want[k], 0.5f) << sides[k];
            }
    }
    // It starts as true, so the check also proves that Corrected writes the flag when nothing
    // changes. The -1 stands for no button being moved.
    bool changed = true;
    TouchLayout::Corrected(def, kPhone, -1, &changed);
    EXPECT_FALSE(changed);  // a layout that fits is left exactly as it is
}

TEST(TouchLayout, OverlappingButtonsArePushedApartTheDraggedOneYielding) {
    const TouchLayout def = TouchLayout::Corrected(TouchLayout::Default(false), kPhone);
    TouchLayout l = def;
    // Brake dragged half onto the gas pedal.
    l.boxes[B::Brake].x = def.boxes[B::Gas].x - def.boxes[B::Brake].w * 0.5f;
    const TouchLayout fixed = TouchLayout::Corrected(l, kPhone, B::Brake);
    EXPECT_TRUE(fixed.Fits(kPhone)) << fixed.Serialize();
    EXPECT_FLOAT_EQ(fixed.boxes[B::Gas].x, def.boxes[B::Gas].x);  // the pedal under it stays
    // The brake's right edge plus the gap meets the gas pedal's left edge, so the brake gave way
    // to the left and no further than needed.
    EXPECT_NEAR(Px(fixed, B::Brake, 'x') + Px(fixed, B::Brake, 'w') + TouchLayout::kGapPx,
                Px(fixed, B::Gas, 'x'), 0.5f);

    // Every button on the same spot: untangled, or the default when that cannot be done.
    TouchLayout pile;
    for (auto& b : pile.boxes) b = {0.4f, 0.4f, 0.12f, 0.2f};
    EXPECT_TRUE(TouchLayout::Corrected(pile, kPhone).Fits(kPhone));
    TouchLayout giants;
    // Five buttons as large as the screen cannot be laid out side by side, so the corrected
    // default comes back.
    for (auto& b : giants.boxes) b = {0, 0, 1, 1};
    const TouchLayout fallback = TouchLayout::Corrected(giants, kPhone);
    EXPECT_TRUE(fallback.Fits(kPhone));
    // Comparing the text form compares all the boxes at once.
    EXPECT_EQ(fallback.Serialize(), def.Serialize());
}

TEST(TouchLayout, LeftHandedMirrorSwapsTheSides) {
    const TouchLayout def = TouchLayout::Default(false);
    const TouchLayout m = def.Mirrored();
    EXPECT_GT(m.boxes[B::SteerLeft].x, 0.5f);
    // A plain mirror would swap the two arrows as well, and the left one would then sit on the
    // right.
    EXPECT_LT(m.boxes[B::SteerLeft].x, m.boxes[B::SteerRight].x);  // the arrows keep their order
    EXPECT_LT(m.boxes[B::Gas].x + m.boxes[B::Gas].w, 0.5f);
    EXPECT_NEAR(m.boxes[B::Gas].x, 32.0f / 1280, 1e-5f);
    // Mirroring twice must give the starting layout again, so switching hands back and forth does
    // not make it drift.
    EXPECT_EQ(m.Mirrored().Serialize(), def.Serialize());
    EXPECT_TRUE(TouchLayout::Corrected(m, kPhone).Fits(kPhone));
}

TEST(TouchLayout, TextRoundTripsAndBadTextIsRefused) {
    const TouchLayout def = TouchLayout::Default(true);
    auto back = TouchLayout::Parse(def.Serialize());
    ASSERT_TRUE(back);
    // Text is compared with text, so rounding while printing does no harm as long as the printed
    // form reads back the same.
    EXPECT_EQ(back->Serialize(), def.Serialize());
    // Valid text has exactly five boxes split by semicolons, each with four numbers split by
    // commas. The list breaks this with too few or too many boxes, a letter for a number, a space,
    // NaN and a value far out of range.
    const char* bad[] = {
        "",
        "0.1,0.1,0.1,0.1",
        "garbage",
        "0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1",
        "0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,x",
        "0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.2,0.2,0.2,0.2",
        "nan,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1",
        "1e30,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1",
        "0.1, 0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1;0.1,0.1,0.1,0.1",
    };
    for (const char* text : bad) {
        // A new string each round, so the message for one text cannot pass for that of the next.
        std::string error;
        EXPECT_FALSE(TouchLayout::Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // Text of 600 digits is refused too, and this call shows that the error argument may be left
    // out.
    EXPECT_FALSE(TouchLayout::Parse(std::string(600, '0')));
}

// The tests above need only numbers; these need an open store, which the base provides.
class TouchLayoutPrefsTest : public ShippedContentTest {};

TEST_F(TouchLayoutPrefsTest, OnlyCorrectedLayoutsAreStoredAndABadStoredOneFallsBackWithALine) {
    TouchLayout l = TouchLayout::Default(false);
    l.boxes[B::Nitro] = l.boxes[B::Gas];  // right on top of the gas pedal
    // StoreLayout returns the layout it stored after correcting it, so the caller can show the
    // same one.
    const TouchLayout stored = ControlsPrefs::StoreLayout(l, kPhone);
    EXPECT_TRUE(stored.Fits(kPhone));
    const std::string text = StoredSettings::Current().GetText("TouchLayoutLandscape");
    ASSERT_TRUE(TouchLayout::Parse(text));
    EXPECT_TRUE(TouchLayout::Parse(text)->Fits(kPhone));
    EXPECT_TRUE(StoredSettings::Current().GetText("TouchLayoutPortrait").empty());  // one per orientation
    EXPECT_EQ(ControlsPrefs::Layout(kPhone).Serialize(), stored.Serialize());

    // The log is cleared so that the line found below must come from this read.
    LogRecord::Clear();
    // One box with two numbers is text that Parse refuses, so Layout falls back to the default
    // corrected for the screen.
    StoredSettings::Current().SetText("TouchLayoutLandscape", "0.5,0.5");
    EXPECT_EQ(ControlsPrefs::Layout(kPhone).Serialize(),
              TouchLayout::Corrected(TouchLayout::Default(false), kPhone).Serialize());
    EXPECT_TRUE(LogRecord::Contains("\"TouchLayoutLandscape\" is not a layout"));
    EXPECT_EQ(StoredSettings::Current().GetText("TouchLayoutLandscape"), "0.5,0.5");  // kept, not overwritten
}

}  // namespace
}  // namespace kora
