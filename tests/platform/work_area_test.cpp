/*
 * Checks the work area's edges and screen size, first from a fake with fixed rectangles, then
 * against the real primary screen.
 */
#include "platform/WorkArea.h"

#include "support/FakeWorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(WorkArea, EdgesAreThoseOfTheSystemsRectangles)
{
    FakeWorkArea fake(QRect(0, 30, 1280, 770), QSize(1280, 800));
    EXPECT_EQ(workArea().left(), 0);
    EXPECT_EQ(workArea().top(), 30);
    // 0 + 1280, where QRect::right() would give 1279; likewise the bottom is 30 + 770 = 800.
    EXPECT_EQ(workArea().right(), 1280);  // first pixel outside the area
    EXPECT_EQ(workArea().bottom(), 800);
    EXPECT_EQ(workArea().screenSize(), QSize(1280, 800));
}

TEST(WorkArea, TheQtServiceReadsThePrimaryScreen)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    EXPECT_EQ(workArea().left(), area.x());
    // Written as a sum because QRect::bottom() is one less.
    EXPECT_EQ(workArea().bottom(), area.y() + area.height());
    EXPECT_EQ(workArea().screenSize(), screen->geometry().size());
}
