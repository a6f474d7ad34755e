/*
 * Checks when the debug window is created, where it is placed and how long it lives. The level
 * alone decides whether openIfWanted returns a window or null, and the main window passed in
 * becomes its owner and gives it its left edge.
 */
#include "dialogs/DebugWindow.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <gtest/gtest.h>

TEST(DebugWindowTest, OnlyALevelAboveOneAsksForTheWindow)
{
    const struct { int level; bool wanted; } cases[] = {
        {-1, false}, {0, false}, {1, false}, {2, true}, {3, true}, {100, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DebugWindow::wanted(c.level), c.wanted) << c.level;
        QWidget main;
        // The window is freed with main at the end of each round, so no round sees the one before.
        QPointer<DebugWindow> window = DebugWindow::openIfWanted(&main, c.level);
        EXPECT_EQ(window != nullptr, c.wanted) << c.level;
    }
}

TEST(DebugWindowTest, OpensEmptyAtTheTopAlignedWithTheMainWindowAndGoesWithIt)
{
    auto *main = new QWidget;
    main->move(137, 200);
    main->resize(400, 300);
    main->show();

    QPointer<DebugWindow> window = DebugWindow::openIfWanted(main, 2);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("デバック"));
    // The left edge follows the main window's 137, while the top is 0 and ignores its 200.
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(137, 0));
    EXPECT_EQ(DebugWindow::placeFor(-20), QPoint(-20, 0));

    auto *memo = window->findChild<QPlainTextEdit *>(QStringLiteral("textArea"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(memo->geometry(), window->rect()) << "the memo fills the client area";

    delete main;
    EXPECT_TRUE(window.isNull()) << "the main window frees the debug window";
}
