#include "editor/DisplayRules.h"

#include <gtest/gtest.h>

#include <climits>

TEST(WrapRect, FollowsTheWrapColumnsRule)
{
    struct Row
    {
        int clientWidth, w, columns;
        bool wrap;
        int right;
    } rows[] = {
        {640, 8, 0, true, 640},    // a multiple of w stays
        {645, 8, 0, true, 640},    // rounded down to whole characters
        {645, 8, 9, false, 640},   // 1..9 act like 0
        {645, 8, 10, true, 91},    // 8 * 11 + 3
        {645, 8, 40, true, 331},   // whatever the window's width
        {200, 8, 40, true, 331},   // wider than the window: lines run past it
        {645, 8, 40, false, 645},  // no wrap: the full client width
        {645, 7, 0, false, 644},
        {645, 32, INT_MAX, true, 1 << 24}, // a settings value near 2^31 stays an int
        {645, INT_MAX, 100, true, 1 << 24},
        {645, 32, INT_MAX, false, 645},
    };
    for (const Row &r : rows) {
        const QRect rect = wrapRect(r.clientWidth, 300, r.w, r.columns, r.wrap);
        SCOPED_TRACE(testing::Message() << r.clientWidth << " " << r.w << " " << r.columns << " " << r.wrap);
        EXPECT_EQ(rect.left(), 3);
        EXPECT_EQ(rect.top(), 0);
        EXPECT_EQ(rect.left() + rect.width(), r.right);
        EXPECT_EQ(rect.top() + rect.height(), 300);
    }
}

TEST(CompactGeometry, StripHeightAndRectangle)
{
    EXPECT_EQ(compactClientHeight(12), 21);
    EXPECT_EQ(compactClientHeight(15), 27);
    EXPECT_EQ(compactClientHeight(16), 28);
    const QRect r = compactRect(500, -15);
    EXPECT_EQ(r.left(), 3);
    EXPECT_EQ(r.left() + r.width(), 500);
    EXPECT_EQ(r.top() + r.height(), 18);
    // Heights from the settings file near 2^31 stay ints.
    EXPECT_EQ(compactClientHeight(INT_MAX), INT_MAX);
    EXPECT_EQ(compactClientHeight(1431655765), INT_MAX);
    EXPECT_EQ(compactClientHeight(INT_MIN), INT_MIN);
    EXPECT_EQ(compactRect(500, INT_MIN).top(), 0);
    EXPECT_GT(compactRect(500, INT_MIN).height(), 0);
}
