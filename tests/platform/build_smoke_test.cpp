/*
 * Checks that Qt runs on its offscreen platform, without a display.
 */
#include <QApplication>
#include <gtest/gtest.h>

TEST(Build, RunsOnTheOffscreenPlatform)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}
