#include <gtest/gtest.h>

#include "frontend/Kora_QualityBenchmark.h"

using namespace kora;

TEST(QualityBenchmark, PicksTheHighestLevelWithRoomUnderTheTarget) {
    const float target = 16.7f;  // 60 fps; the budget is 70 % of it
    struct Case {
        std::vector<float> medians;  // by level: Low, Medium, High
        int expected;
    };
    const Case cases[] = {
        {{5, 8, 11}, 2},    // fast device: everything fits
        {{6, 11, 20}, 1},   // High misses, Medium fits
        {{9, 13, 25}, 0},   // Medium just over the budget
        {{30, 50, 90}, 0},  // nothing fits: the lowest
        {{5, 8, 0}, 1},     // a level that gave no frames counts as not fitting
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kora_QualityBenchmark::PickLevel(c.medians, target), c.expected) << c.medians.size();
}
