/*
 * Checks that a tab widget wraps tabs that do not fit into several rows, and that mouse and keys
 * change its page. Each test builds a Control of a chosen width with five long captions, then
 * reads the tab rectangles or sends input and looks at the current index.
 */
#include "settings/MultiRowTabWidget.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window owns pages through Qt's parent link, so pages has no delete of its own. window has to
// stay declared first, because pages is built with its address.
struct Control
{
    QWidget window;
    MultiRowTabWidget *pages = new MultiRowTabWidget(&window);
    QLineEdit *edit = nullptr;

    explicit Control(int width)
    {
        const QStringList titles = {QStringLiteral("システム設定１"), QStringLiteral("システム設定２"),
                                    QStringLiteral("システムフォント関連"), QStringLiteral("ひそりモード"),
                                    QStringLiteral("ひそりモードフォント関連")};
        for (const QString &t : titles) {
            auto *page = new QWidget;
            if (!edit)
                edit = new QLineEdit(page);
            pages->addPage(page, t);
        }
        // The width is set on pages itself, as no layout would pass on the window's width.
        pages->setGeometry(0, 0, width, 300);
        window.resize(width, 300);
        window.show();
    }
};

} // namespace

TEST(MultiRowTabs, TabsThatDoNotFitWrapIntoRowsWithTheCurrentOneNextToThePage)
{
    Control wide(2000);
    EXPECT_EQ(wide.pages->rowCount(), 1);

    Control c(294);
    ASSERT_GT(c.pages->rowCount(), 1);
    for (int i = 0; i < c.pages->count(); ++i) {
        const QRect r = c.pages->tabRect(i);
        EXPECT_GE(r.left(), 0) << i;
        // QRect::right() is left + width - 1, so 293 is the last column of a 294 pixel control.
        EXPECT_LE(r.right(), 293) << i;
    }
    // Every row spans the whole width, and the current tab's row is the lowest.
    const int lowest = (c.pages->rowCount() - 1) * c.pages->tabRect(0).height();
    EXPECT_EQ(c.pages->tabRect(0).top(), lowest);
    c.pages->setCurrentIndex(4);
    EXPECT_EQ(c.pages->tabRect(4).top(), lowest);
    // Tab 4 is alone in its row here, so it is stretched to the full width.
    EXPECT_EQ(c.pages->tabRect(4).width(), 294);
    EXPECT_LT(c.pages->tabRect(0).top(), lowest);
}

TEST(MultiRowTabs, ClicksAndKeysChangeThePage)
{
    Control c(294);
    c.window.activateWindow();
    // Key handling depends on the active window, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c.window));
    int changes = 0;
    QObject::connect(c.pages, &MultiRowTabWidget::currentChanged, c.pages, [&] { ++changes; });
    QTest::mouseClick(c.pages, Qt::LeftButton, {}, c.pages->tabRect(3).center());
    EXPECT_EQ(c.pages->currentIndex(), 3);
    EXPECT_EQ(changes, 1);
    QTest::keyClick(c.pages, Qt::Key_Right);
    EXPECT_EQ(c.pages->currentIndex(), 4);
    QTest::keyClick(c.pages, Qt::Key_Right); // stops at the last
    EXPECT_EQ(c.pages->currentIndex(), 4);
    // Ctrl+Tab cycles from anywhere in the window.
    c.pages->setCurrentIndex(0);
    // A child of the window and not of pages. It is added after the window was shown, so it needs
    // its own show().
    auto *outside = new QLineEdit(&c.window);
    outside->show();
    outside->setFocus();
    QTest::keyClick(outside, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(c.pages->currentIndex(), 1);
    // Two steps back from 1 go to 0 and then round to 4, unlike the Right key, which stops at the
    // end.
    QTest::keyClick(outside, Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(outside, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(c.pages->currentIndex(), 4);
}
