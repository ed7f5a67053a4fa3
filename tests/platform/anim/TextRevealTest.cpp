/*
 * Checks TextReveal::Frame, which builds the text shown at a given progress, in its two modes:
 * scrambling the digits of a full-length text, and typing the text out character by character.
 * Rich text tags must come through whole in both. The random generators have fixed seeds, so a
 * failing frame can be reproduced.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/anim/TextReveal.h"
#include "platform/core/Random.h"

using namespace kora;

namespace {
// Plain range comparison accepts ASCII digits only and copes with negative char values, which
// std::isdigit does not allow.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Every in-between frame of a scramble is the target with only its visible digits changed; digits
// inside tags ("#ff0000", "40") and everything else stay, and revealed digits are final.
TEST(TextReveal, ScrambleChangesOnlyUnrevealedDigitsAndKeepsTags) {
    const std::string target = "<color=#ff0000>Best</color> 1:02.35 <size=40>x12</size>";
    std::vector<bool> inTag(target.size());
    // The depth is just a flag. It is raised before '<' is recorded and dropped after '>' is, so
    // both brackets count as part of the tag.
    for (size_t i = 0, depth = 0; i < target.size(); ++i) {
        if (target[i] == '<') depth = 1;
        inTag[i] = depth > 0;
        if (target[i] == '>') depth = 0;
    }
    size_t digits = 0;
    for (size_t i = 0; i < target.size(); ++i) digits += !inTag[i] && IsDigit(target[i]);
    // Five digits in 1:02.35 and two in x12; those in the colour and the size do not count.
    ASSERT_EQ(digits, 7u);

    Random random(7);
    bool sawScrambled = false;
    for (int step = 0; step < 20; ++step) {
        float progress = step / 20.0f;
        // Rounds down, so at progress 0.5 three of the seven digits must be final.
        auto revealed = static_cast<size_t>(progress * static_cast<float>(digits));
        std::string frame = TextReveal::Frame(target, progress, true, true, random);
        ASSERT_EQ(frame.size(), target.size()) << frame;
        size_t seen = 0;
        for (size_t i = 0; i < target.size(); ++i) {
            if (inTag[i] || !IsDigit(target[i])) {
                EXPECT_EQ(frame[i], target[i]) << frame;
            } else {
                EXPECT_TRUE(IsDigit(frame[i])) << frame;
                // Digits past the revealed ones are only required to be digits, since a random one
                // may happen to equal the target.
                if (seen++ < revealed) {
                    EXPECT_EQ(frame[i], target[i]) << frame;
                }
            }
        }
        // A single frame can match the target by chance, so it is enough that one of the twenty
        // differs.
        sawScrambled = sawScrambled || frame != target;
    }
    EXPECT_TRUE(sawScrambled);
    EXPECT_EQ(TextReveal::Frame(target, 1, true, true, random), target);
}

TEST(TextReveal, ScrambleRevealsDigitsLeftToRight) {
    const std::string target = "9876543210";
    Random random(1);
    for (int revealed = 0; revealed <= 10; ++revealed) {
        // The small addition keeps float rounding from losing a digit: 0.701 * 10 safely rounds
        // down to 7. The last round goes slightly above 1, which must show everything.
        float progress = revealed / 10.0f + 0.001f;
        std::string frame = TextReveal::Frame(target, progress, true, false, random);
        ASSERT_EQ(frame.size(), target.size());
        EXPECT_EQ(frame.substr(0, static_cast<size_t>(revealed)), target.substr(0, static_cast<size_t>(revealed)));
        for (char c : frame) EXPECT_TRUE(IsDigit(c)) << frame;
    }
}

// Without rich text, angle brackets are ordinary characters; with it, a '<' without a '>' is too.
TEST(TextReveal, TypewriterNeverCutsTagsOrCharacters) {
    struct Case {
        std::string target;
        bool richText;
        std::vector<std::string> frames;  // at progress 0, 1/n, 2/n, ...
    };
    const std::vector<Case> cases = {
        {"<b>ab</b>", true, {"<b></b>", "<b>a</b>", "<b>ab</b>"}},
        {"<b>ab", false, {"", "<", "<b", "<b>", "<b>a", "<b>ab"}},
        {"a<b", true, {"", "a", "a<", "a<b"}},
        {"é€1", true, {"", "é", "é€", "é€1"}},  // two- and three-byte characters stay whole
    };
    Random random(3);
    for (const Case& c : cases) {
        // The frame list has one entry more than there are visible characters. For "ab" n is 2,
        // and entry 1 is asked for at 1.01 / 2 = 0.505, just past the point where the first
        // character appears.
        float n = static_cast<float>(c.frames.size() - 1);
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(TextReveal::Frame(c.target, (static_cast<float>(i) + 0.01f) / n, false, c.richText, random),
                      c.frames[i])
                << c.target << " frame " << i;
    }
}

TEST(TextReveal, OddProgressAndBrokenBytesStaySafe) {
    Random random(5);
    // The first byte announces three bytes but only two are there. The space after them also ends
    // the hex escape, which would otherwise swallow the digits.
    const std::string broken = "\xE2\x82 12 \xFF<";  // a truncated sequence and a stray byte
    // NaN belongs in the list because every ordered comparison with it is false, so a simple clamp
    // can let it through.
    for (float p : {-1.0f, 0.0f, 0.5f, 2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        std::string frame = TextReveal::Frame(broken, p, true, true, random);
        EXPECT_EQ(frame.size(), broken.size());
        EXPECT_LE(TextReveal::Frame(broken, p, false, true, random).size(), broken.size());
    }
    // At full progress even invalid bytes come back unchanged.
    EXPECT_EQ(TextReveal::Frame(broken, 2.0f, false, true, random), broken);
    EXPECT_EQ(TextReveal::Frame("", 0.5f, true, true, random), "");
}
