#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <set>

#include "platform/render/DrawList2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/SpriteGenerator.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/ui/UiPainter.h"

using namespace kora;

namespace {
// Total area of the list's triangles, pixels.
float Area(const DrawList2D& list) {
    float sum = 0;
    for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
        const Vertex2D &a = list.vertices[list.indices[i]], &b = list.vertices[list.indices[i + 1]],
                       &c = list.vertices[list.indices[i + 2]];
        sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return sum;
}
const UiRect kRect{100, 50, 200, 100};
}  // namespace

TEST(SpriteGenerator, EverySpriteHasPixelsAndSensibleBorders) {
    std::set<std::string> names;
    float atlasHeightSeen = 0;
    for (const auto& img : SpriteGenerator::All()) {
        SCOPED_TRACE(img.name);
        EXPECT_TRUE(names.insert(img.name).second) << "duplicate name";
        ASSERT_EQ(img.rgba.size(), static_cast<size_t>(img.width) * img.height * 4);
        size_t opaque = 0, clear = 0;
        for (size_t i = 3; i < img.rgba.size(); i += 4) opaque += img.rgba[i] == 255, clear += img.rgba[i] == 0;
        EXPECT_GT(opaque, 0u);
        EXPECT_LE(img.borderLeft + img.borderRight, img.width);
        EXPECT_LE(img.borderTop + img.borderBottom, img.height);
        const Sprite* sprite = SpriteLibrary::Get().Find(img.name);
        ASSERT_NE(sprite, nullptr);
        // Its spot in the atlas is its own size: every sprite implies the same atlas height.
        EXPECT_GE(sprite->v0, 0.0f);
        EXPECT_LE(sprite->v1, 1.0f);
        float atlasHeight = static_cast<float>(img.height) / (sprite->v1 - sprite->v0);
        if (atlasHeightSeen == 0) atlasHeightSeen = atlasHeight;
        EXPECT_NEAR(atlasHeight, atlasHeightSeen, 0.5f);
    }
    for (const char* wanted : {"RoundedPanel", "Circle", "Bar", "Battery", "Coin", "Pause", "ArrowLeft", "ArrowRight", "Pedal"})
        EXPECT_TRUE(names.count(wanted)) << wanted;
    EXPECT_EQ(SpriteLibrary::Get().Find("Nope/../../etc"), nullptr);
}

TEST(Image, FillsCoverTheRightPartOfTheRectangle) {
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        UiRect expected;
    } cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, {100, 50, 50, 100}},   // from the left
        {Image::FillMethod::Horizontal, 1, 0.25f, {250, 50, 50, 100}},   // from the right
        {Image::FillMethod::Vertical, 0, 0.5f, {100, 100, 200, 50}},     // from the bottom
        {Image::FillMethod::Vertical, 1, 0.5f, {100, 50, 200, 50}},      // from the top
        {Image::FillMethod::Horizontal, 0, 7.0f, {100, 50, 200, 100}},   // clamped
        {Image::FillMethod::Horizontal, 0, NAN, {100, 50, 0, 100}},      // nonsense draws nothing
    };
    for (const Case& c : cases) {
        Image img;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillAmount = c.amount;
        EXPECT_EQ(img.FillRect(kRect), c.expected) << static_cast<int>(c.method) << " " << c.origin << " " << c.amount;
    }
}

TEST(Image, RadialFillsSweepTheirShareOfTheTurn) {
    // The amount is a share of the full turn, like a clock hand. On a square, turns of 45 degrees
    // from any edge's middle cover exactly that share of the area.
    const UiRect square{10, 10, 100, 100};
    for (int origin = 0; origin < 4; ++origin)
        for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 0.875f}) {
            DrawList2D list;
            UiPainter painter(list);
            painter.Radial(square, nullptr, Color::White(), amount, origin, origin % 2 == 0);
            EXPECT_NEAR(Area(list) / (square.w * square.h), amount, 1e-4f) << origin << " " << amount;
        }
    // A quarter from the top, clockwise, lies in the upper right quadrant.
    DrawList2D list;
    UiPainter(list).Radial(kRect, nullptr, Color::White(), 0.25f, 0, true);
    for (const auto& v : list.vertices) {
        EXPECT_GE(v.x, kRect.Center().x - 1e-3f);
        EXPECT_LE(v.y, kRect.Center().y + 1e-3f);
    }
}

TEST(Image, SlicedSpritesKeepTheirCornersAndShrinkThemWhenTooSmall) {
    const Sprite* panel = SpriteLibrary::Get().Find("RoundedPanel");
    ASSERT_NE(panel, nullptr);
    DrawList2D list;
    UiPainter painter(list);
    painter.Sliced(kRect, *panel, Color::White(), 2);  // 2 pixels per sprite pixel
    // The panel is opaque white between its corners: four corners from the sprite, and the cross
    // between them (the middle row, the top and bottom edges) in plain colour.
    ASSERT_TRUE(panel->plainBetweenCorners);
    ASSERT_EQ(list.vertices.size(), 7u * 4);
    EXPECT_FLOAT_EQ(list.vertices[1].x - list.vertices[0].x, panel->borderLeft * 2);  // top-left corner
    EXPECT_FLOAT_EQ(Area(list), kRect.w * kRect.h);
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[0].texture, panel->texture);
    EXPECT_EQ(list.commands[0].indexCount, 4u * 6);
    EXPECT_EQ(list.commands[1].texture, TextureId{});
    // A sprite whose edges fade (the soft shadow) keeps all nine pieces from its texture.
    const Sprite* shadow = SpriteLibrary::Get().Find("Shadow");
    ASSERT_NE(shadow, nullptr);
    EXPECT_FALSE(shadow->plainBetweenCorners);
    DrawList2D faded;
    UiPainter(faded).Sliced(kRect, *shadow, Color::White(), 1);
    EXPECT_EQ(faded.vertices.size(), 9u * 4);
    EXPECT_EQ(faded.commands.size(), 1u);
    list.Clear();
    painter.Sliced({0, 0, 30, 30}, *panel, Color::White(), 2);  // borders 40+40 cannot fit in 30
    EXPECT_FLOAT_EQ(Area(list), 900);
    EXPECT_FLOAT_EQ(list.vertices[1].x - list.vertices[0].x, 15);

    // Keeping its aspect, a wide sprite sits centred in a tall rectangle.
    Image img;
    img.sprite = "Battery";  // 128 x 64
    img.preserveAspect = true;
    EXPECT_EQ(img.DrawnRect({0, 0, 100, 300}), (UiRect{0, 125, 100, 50}));
}
