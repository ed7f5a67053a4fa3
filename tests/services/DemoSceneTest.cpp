// The ad test screen's layout.

#include <gtest/gtest.h>

#include "services/DemoScene.h"

namespace kora::test {
namespace {

// Pins the layout for a 1080 by 1920 screen: margins and gap are 108 each, so 108 + 378 + 108 =
// 594.
TEST(DemoScene, ButtonsAreLaidOutByTheScreenSize) {
    DemoScene::Layout l = DemoScene::LayoutFor(1080, 1920);
    EXPECT_EQ(l.fontSize, 37);
    EXPECT_FLOAT_EQ(l.width, 378);
    EXPECT_FLOAT_EQ(l.height, 288);
    EXPECT_FLOAT_EQ(l.leftX, 108);
    EXPECT_FLOAT_EQ(l.rightX, 594);
}

}  // namespace
}  // namespace kora::test
