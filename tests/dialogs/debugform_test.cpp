/*
 * Covers TDebugForm from the level test to its end: a level of 2 or more yields a visible window
 * that is not modal, and a lower one yields null. The form hangs on the main window, which places
 * it and later deletes it.
 */
#include "dialogs/DebugForm.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <gtest/gtest.h>

TEST(DebugForm, OnlyALevelAboveOneAsksForTheWindow)
{
    const struct { int level; bool wanted; } cases[] = {
        {-1, false}, {0, false}, {1, false}, {2, true}, {3, true}, {100, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TDebugForm::wanted(c.level), c.wanted) << c.level;
        QWidget main;
        QPointer<TDebugForm> form = TDebugForm::openIfWanted(&main, c.level);
        EXPECT_EQ(form != nullptr, c.wanted) << c.level;
    }
}

TEST(DebugForm, OpensEmptyAtTheTopAlignedWithTheMainWindowAndGoesWithIt)
{
    // Allocated with new so that the test can delete it before the form pointer is checked.
    auto *main = new QWidget;
    main->move(137, 200);
    main->resize(400, 300);
    main->show();

    QPointer<TDebugForm> form = TDebugForm::openIfWanted(main, 2);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("デバック"));
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(137, 0));
    // A main window partly off the left side keeps its negative x; it is not moved to 0.
    EXPECT_EQ(TDebugForm::placeFor(-20), QPoint(-20, 0));

    auto *memo = form->findChild<QPlainTextEdit *>(QStringLiteral("Ed_DebugMemo"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(memo->geometry(), form->rect()) << "the memo fills the client area";

    delete main;
    EXPECT_TRUE(form.isNull()) << "the main window frees the debug window";
}
