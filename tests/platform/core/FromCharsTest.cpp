// The float reader the browser build uses in place of std::from_chars must keep its contract:
// checked here against the real one, case by case.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "platform/core/FromChars.h"

namespace kora {
namespace {

TEST(FromChars, StandInReadsFloatsLikeTheLibrary) {
    for (const std::string text : {"1.5", "-2.25", "1e3", ".5", "5.", "0", "-0", "1e", "1e+", "1.5x", "12 ", "inf",
                                   "-infinity", "nan", "0x10", "-0x1p3", "3.4e39", "+1", " 1", "\t1", "", "-", "abc",
                                   "e5", "--1"}) {
        SCOPED_TRACE("\"" + text + "\"");
        float expected = 7, actual = 7;
        const auto want = std::from_chars(text.data(), text.data() + text.size(), expected);
        const auto got = detail::StrtofFromChars(text.data(), text.data() + text.size(), actual);
        EXPECT_EQ(got.ec, want.ec);
        if (want.ec == std::errc::invalid_argument) continue;  // nothing read: no position to compare
        EXPECT_EQ(got.ptr - text.data(), want.ptr - text.data());
        if (want.ec != std::errc()) continue;
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(actual));
        else
            EXPECT_EQ(actual, expected);
    }
}

}  // namespace
}  // namespace kora
