/*
 * Checks text from markup to drawn quads: rich text is parsed into styled characters, laid out as
 * glyphs grouped into lines, then painted into a draw list whose vertices are counted. The helpers
 * parse with one base style, white at size 20, so wrapping widths can be derived from measured
 * text whatever font is loaded. The font library is shared by the whole process, so a test that
 * changes its search folders has to put them back. The last test goes through a ticking world with
 * a canvas instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/render/DrawList2D.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

#include "UiFixture.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiPainter.h"

using namespace kora;

namespace {
// Turns every non-ASCII code point into '#', so a replacement mark can be compared as plain text.
std::string Visible(const std::vector<StyledChar>& chars) {
    std::string s;
    for (const auto& c : chars) s += c.codepoint < 128 ? static_cast<char>(c.codepoint) : '#';
    return s;
}

TextLayout::Result Lay(const std::string& text, UiRect rect, TextLayout::Alignment a = TextLayout::Alignment::UpperLeft,
                       bool wrap = true) {
    auto chars = RichText::Parse(text, Color::White(), 20, false);
    return TextLayout::Layout(chars, {rect, 1, a, wrap, 1}, FontLibrary::Get());
}

// Wrapping is off, so the empty rectangle does not limit the result: this is the text's natural
// width on its longest line.
float Width(const std::string& text) { return Lay(text, {0, 0, 0, 0}, TextLayout::Alignment::UpperLeft, false).width; }

// A line owns a contiguous run of the result's glyphs. The cast to char suits ASCII text only.
std::string LineText(const TextLayout::Result& r, size_t line) {
    std::string s;
    const auto& l = r.lines[line];
    for (size_t i = l.firstGlyph; i < l.firstGlyph + l.glyphCount; ++i) s += static_cast<char>(r.glyphs[i].codepoint);
    return s;
}
}  // namespace

// Malformed covers a bad value, an unknown tag, a missing '>' and a closing tag with nothing open.
// An opening tag that is never closed still counts as a tag: in "</b>x<b>y" only the leading
// "</b>" stays visible.
TEST(RichText, TagsStyleTheTextAndAnythingMalformedStaysLiteral) {
    struct Case {
        const char* markup;
        const char* visible;
    } cases[] = {
        {"<b>5</b> coins", "5 coins"},
        {"<color=#ff0000>red</color> and <color=#00ff0080>green</color>", "red and green"},
        {"<size=40>big</size><i>tilt</i>", "bigtilt"},
        {"a < b and c > d", "a < b and c > d"},
        {"<color=nope>x</color>", "<color=nope>x</color>"},
        {"</b>x<b>y", "</b>xy"},
        {"<size=-3>x</size>", "<size=-3>x</size>"},
        {"<sprite=1>", "<sprite=1>"},
        {"<b", "<b"},
        {"<color=\"#0000ff\">q</color>", "q"},
    };
    // Strip has to agree with Parse about what is a tag, so both are held to the same table.
    for (const Case& c : cases) {
        EXPECT_EQ(Visible(RichText::Parse(c.markup, Color::White(), 20, false)), c.visible) << c.markup;
        EXPECT_EQ(RichText::Strip(c.markup), c.visible) << c.markup;
    }
    // Closing a tag restores only what that tag changed: 'd' is back to size 20 and not bold, yet
    // stays red until its own closing tag.
    auto chars = RichText::Parse("a<color=red><size=30>b<b>c</b></size>d</color>e", Color::Black(), 20, false);
    ASSERT_EQ(Visible(chars), "abcde");
    EXPECT_EQ(chars[0].color, Color::Black());
    EXPECT_EQ(chars[1].color, Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(chars[1].size, 30);
    EXPECT_TRUE(chars[2].bold);
    EXPECT_FALSE(chars[3].bold);
    EXPECT_FLOAT_EQ(chars[3].size, 20);
    EXPECT_EQ(chars[3].color, Color(1, 0, 0, 1));
    EXPECT_EQ(chars[4].color, Color::Black());
    // Plain mode keeps tags as text; broken UTF-8 shows replacement marks instead of vanishing.
    EXPECT_EQ(Visible(RichText::Parse("<b>x</b>", Color::White(), 20, false, false)), "<b>x</b>");
    // (one mark per bad byte: a cut-off three-byte sequence leaves two).
    EXPECT_EQ(Visible(RichText::Parse("a\xff" "b\xe2\x82", Color::White(), 20, false)), "a#b##");
}

TEST(TextLayout, WrapsAtSpacesBreaksLongWordsAndHonoursNewlines) {
    float twoWords = Width("aaa bbb");
    // One pixel more than two words need, so the third must wrap. The space at the break belongs
    // to neither line's text nor width.
    auto r = Lay("aaa bbb ccc", {0, 0, twoWords + 1, 500});
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(LineText(r, 0), "aaa bbb");
    EXPECT_EQ(LineText(r, 1), "ccc");
    EXPECT_NEAR(r.lines[0].width, twoWords, 0.01f);
    EXPECT_GT(r.lines[1].baseline, r.lines[0].baseline);

    // A word wider than the line is cut between characters, every piece within the width.
    float narrow = Width("abcd") + 0.5f;
    // About four characters fit on a line, so ten take three lines. Joining the pieces again shows
    // that no character is lost or doubled at a cut.
    auto cut = Lay("abcdefghij", {0, 0, narrow, 500});
    ASSERT_EQ(cut.lines.size(), 3u);
    for (const auto& l : cut.lines) EXPECT_LE(l.width, narrow);
    EXPECT_EQ(LineText(cut, 0) + LineText(cut, 1) + LineText(cut, 2), "abcdefghij");

    // Blank lines keep their height; no wrapping means only '\n' breaks.
    auto nl = Lay("first\n\nthird", {0, 0, 10, 500}, TextLayout::Alignment::UpperLeft, false);
    ASSERT_EQ(nl.lines.size(), 3u);
    EXPECT_EQ(nl.lines[1].glyphCount, 0u);
    EXPECT_NEAR(nl.lines[2].baseline - nl.lines[1].baseline, nl.lines[1].baseline - nl.lines[0].baseline, 1.0f);
    EXPECT_GT(nl.width, 10);

    // A larger <size> makes its line taller.
    auto mixed = Lay("small\n<size=40>big</size>", {0, 0, 0, 0}, TextLayout::Alignment::UpperLeft, false);
    // The size doubles from 20 to 40; the factors 1.8 and 1.9 leave room for rounding.
    EXPECT_GT(mixed.lines[1].ascent, mixed.lines[0].ascent * 1.8f);
    EXPECT_GT(Width("<size=40>big</size>"), Width("big") * 1.9f);
}

TEST(TextLayout, NineWayAlignmentPlacesTheBlockInsideTheRectangle) {
    const UiRect rect{100, 50, 400, 200};
    // Relies on the enum running row by row from the upper left: a % 3 is the column and a / 3 the
    // row. For example, 5 gives column 2 and row 1, right-aligned at middle height.
    for (int a = 0; a < 9; ++a) {
        auto alignment = static_cast<TextLayout::Alignment>(a);
        auto r = Lay("one\nwider line", rect, alignment);
        ASSERT_EQ(r.lines.size(), 2u);
        SCOPED_TRACE(a);
        // Each line is aligned by its own width, while vertically the block moves as a whole.
        for (const auto& line : r.lines) {
            float expectX = a % 3 == 0 ? rect.x : a % 3 == 1 ? rect.x + (rect.w - line.width) / 2 : rect.Right() - line.width;
            EXPECT_NEAR(line.x, expectX, 0.51f);
        }
        float top = r.lines[0].baseline - r.lines[0].ascent;
        float bottom = top + r.height;
        float expectTop = a / 3 == 0 ? rect.y : a / 3 == 1 ? rect.y + (rect.h - r.height) / 2 : rect.Bottom() - r.height;
        EXPECT_NEAR(top, expectTop, 1.0f);
        EXPECT_NEAR(bottom - top, r.height, 0.01f);
    }
}

TEST(Text, BestFitShrinksUntilTheTextFitsAndOutlinesDrawUnderneath) {
    Text t;
    t.text = "A long title that cannot fit";
    t.fontSize = 60;
    t.wrap = false;
    t.bestFit = true;
    t.minFontSize = 8;
    const UiRect rect{0, 0, 300, 100};
    auto fitted = t.Layout(rect, 1);
    EXPECT_LE(fitted.width, rect.w + 0.5f);
    EXPECT_GT(fitted.width, rect.w * 0.8f);  // shrunk only as far as needed
    t.bestFit = false;
    // Confirms that the text really is too wide at size 60, so the fit above had something to do.
    EXPECT_GT(t.Layout(rect, 1).width, rect.w);

    // Each visible character draws one quad, and one more under it for the outline.
    DrawList2D list;
    UiPainter painter(list);
    t.text = "Go <b>12</b>";
    t.outlineWidth = 0;
    t.Draw(painter, rect, 1);
    // Four visible characters (G, o, 1, 2) at four vertices each; the space draws no quad.
    EXPECT_EQ(list.vertices.size(), 4u * 4);
    list.Clear();
    t.outlineWidth = 2;
    t.Draw(painter, rect, 1);
    EXPECT_EQ(list.vertices.size(), 8u * 4);
    // Alpha sits in the top byte; 0.85 * 255 + 0.5 = 217.25, cut to 217.
    EXPECT_EQ(list.vertices[0].rgba >> 24, static_cast<uint32_t>(0.85f * 255 + 0.5f));  // outline first
}

TEST(FontLibrary, WithoutFontFilesTextFallsBackToTheBuiltInFont) {
    auto empty = std::filesystem::temp_directory_path() / ("kora-ui-nofonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    std::ofstream(empty / "DejaVuSans.ttf") << "this file only pretends to be a font";
    // Cleared before the folders change, so the messages found below come from this font search.
    LogRecord::Clear();
    FontLibrary::Get().SetSearchDirs({empty.string()});
    auto r = Lay("Kora RC 42", {0, 0, 500, 100});
    // Ten glyphs, because layout keeps the two spaces that painting skips.
    EXPECT_EQ(r.glyphs.size(), 10u);
    EXPECT_GT(r.width, 50);
    EXPECT_TRUE(LogRecord::Contains("DejaVuSans.ttf: not a TrueType font"));
    EXPECT_TRUE(LogRecord::Contains("text uses the built-in font"));
    DrawList2D list;
    UiPainter painter(list);
    painter.Glyphs(r, 2, Color::Black());
    EXPECT_EQ(list.vertices.size(), 2u * 8 * 4);  // 8 visible characters, outlined
    // Later tests use the same library, so the default folders return here. The checks above are
    // EXPECTs, which let the test run on to this point even when they fail.
    FontLibrary::Get().SetSearchDirs(FontLibrary::DefaultSearchDirs());
    std::filesystem::remove_all(empty);
    EXPECT_FALSE(FontLibrary::Get().Face(false).IsBuiltIn());
}

TEST(GlyphAtlas, PagesStartSmallGrowAndNeverOverlapTheirGlyphs) {
    // Small, outlined and large text, each with more glyphs than its first page holds.
    struct Case {
        int pixelSize, outline;
    } cases[] = {{14, 0}, {40, 3}, {70, 5}};
    const Font& face = FontLibrary::Get().Face(true);
    for (const auto& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.pixelSize) + " outline " + std::to_string(c.outline));
        GlyphAtlas atlas(face, c.pixelSize, c.outline);
        struct Box {
            int page, x0, y0, x1, y1;
        };
        std::vector<Box> boxes;
        // The 94 printable ASCII characters after the space.
        for (uint32_t cp = 33; cp < 127; ++cp) {
            const GlyphAtlas::Glyph& g = atlas.Get(cp);
            ASSERT_GE(g.page, 0) << "glyph " << cp << " got no place";
            const float side = static_cast<float>(atlas.PageSize(g.page));
            EXPECT_LE(g.u1, 1.0f);
            EXPECT_LE(g.v1, 1.0f);
            EXPECT_NEAR((g.u1 - g.u0) * side, static_cast<float>(g.width), 0.01f);
            // Texture coordinates are fractions of the page side; scaling and rounding gives back
            // whole texels for an exact overlap check.
            boxes.push_back({g.page, static_cast<int>(std::lround(g.u0 * side)), static_cast<int>(std::lround(g.v0 * side)),
                             static_cast<int>(std::lround(g.u1 * side)), static_cast<int>(std::lround(g.v1 * side))});
        }
        atlas.Upload();
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box &a = boxes[i], &b = boxes[j];
                // Boxes are half-open, so two that merely touch, such as one ending at x 10 and
                // the next starting there, are apart.
                bool apart = a.page != b.page || a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
                EXPECT_TRUE(apart) << "glyphs " << i + 33 << " and " << j + 33 << " share texels";
            }
        EXPECT_GT(atlas.PageCount(), 1);
        EXPECT_LT(atlas.PageSize(0), atlas.MaxPageSize());
        for (int p = 1; p < atlas.PageCount(); ++p) EXPECT_GE(atlas.PageSize(p), atlas.PageSize(p - 1));
        // PageSize also answers for pages not created yet, and levels off at the maximum.
        EXPECT_EQ(atlas.PageSize(atlas.PageCount() + 8), atlas.MaxPageSize());
    }
}

class TextDrawing : public kora::test::UiFixture {};

TEST_F(TextDrawing, TextScaledToNothingDrawsNothing) {
    LoadObjects(R"([{"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "Label", "scale": [1, 1, 1], "components": [{"type": "RectTransform", "sizeDelta": [400, 80, 0]},
          {"type": "Text", "text": "Hello", "fontSize": 40}]}]}])");
    struct Case {
        float scale;
        bool draws;
    } cases[] = {{1, true}, {0, false}, {0.5f, true}};
    // The cases share one label, so 0.5 after 0 also shows that text comes back once it has a size
    // again.
    for (const auto& c : cases) {
        world->Find("Hud/Label")->GetTransform().SetLocalScale({c.scale, c.scale, 1});
        Frames();
        // Drops what was drawn up to now, so only the next frame, with the new scale already in
        // place, decides the result.
        FrameOverlay().Clear();
        Frames();
        EXPECT_EQ(!FrameOverlay().vertices.empty(), c.draws) << "scale " << c.scale;
    }
}
