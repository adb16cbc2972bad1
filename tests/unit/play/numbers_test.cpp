// The score's arithmetic and its text.
#include "play/game.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();

// add_points saturates, so any sum past top yields top. For example, top - 200 + 500 would be top
// + 300 and gives 2147483647, and a point added at the top leaves it there.
TEST(Score, StopsAtTheLargest32BitValueInsteadOfWrapping)
{
    struct Case {
        std::int32_t score;
        std::int64_t points;
        std::int32_t expect;
    };
    const Case cases[] = {
        {0, 1, 1},
        {120, 500, 620},
        {top - 1, 1, top},
        {top, 1, top},          // a tick at the top
        {top - 200, 500, top},  // a hit past it
        {top, 100LL * 5, top},
    };
    for (const Case& c : cases) EXPECT_EQ(play::add_points(c.score, c.points), c.expect) << c.score << "+" << c.points;
}

// Numbers of zero and up get a leading blank, while negatives carry their minus in that place. The
// INT64 cases show that the full 64-bit range is written out.
TEST(Score, NumberTextHasABlankForZeroAndUp)
{
    EXPECT_EQ(play::number_text(0), " 0");
    EXPECT_EQ(play::number_text(120), " 120");
    EXPECT_EQ(play::number_text(-5), "-5");
    EXPECT_EQ(play::number_text(top), " 2147483647");
    EXPECT_EQ(play::number_text(INT64_MAX), " 9223372036854775807");
    EXPECT_EQ(play::number_text(INT64_MIN), "-9223372036854775808");
}

}  // namespace
