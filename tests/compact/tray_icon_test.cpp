/*
 * Drives TrayIcon against a fake notify shell, which logs the calls it gets, holds the registered
 * icons by id and can play back activations. Tests set up an icon, show it, then compare its own
 * state with what reached the shell, or activate it by id and watch the handlers. Icon ids are
 * counted across the whole process, so a test relies on earlier ones having destroyed their icons.
 * The single click tests also need a running event loop, because that click is raised only after a
 * delay.
 */
#include "compact/TrayIcon.h"

#include "support/FakeNotifyShell.h"
#include "document/CodePage.h"
#include "platform/NotifyShell.h"
#include "platform/PlatformError.h"
#include "platform/PopupMenu.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A picture that is not null, which an icon needs before it can be shown. The fill matters because
// a new QPixmap starts with undefined contents.
QIcon someIcon()
{
    QPixmap p(16, 16);
    p.fill(Qt::red);
    return QIcon(p);
}

// Gives each test a fresh shell and owner. Icons are locals of the test body, so they are
// destroyed before either of these.
class TrayIconTest : public testing::Test
{
protected:
    // Never handed to TrayIcon, though its calls end up here. It is declared first, so it is built
    // before the owner and destroyed after it.
    FakeNotifyShell shell;
    QWidget owner;

    // The picture has to be set before the icon is made visible: without one, setVisible(true)
    // registers nothing. The caller owns the result, and letting go of it takes the icon out of
    // the shell.
    std::unique_ptr<TrayIcon> shownIcon()
    {
        auto icon = std::make_unique<TrayIcon>(&owner);
        icon->setIcon(someIcon());
        icon->setVisible(true);
        return icon;
    }
};

// Covers the whole range of ids, 1 to 100, and checks that a failed construction uses up no place.
TEST_F(TrayIconTest, IdsCountFromOneAndTheHundredAndFirstFails)
{
    std::vector<std::unique_ptr<TrayIcon>> icons;
    icons.push_back(std::make_unique<TrayIcon>(&owner));
    icons.push_back(std::make_unique<TrayIcon>(&owner));
    EXPECT_EQ(icons[0]->iconId(), 1u);
    EXPECT_EQ(icons[1]->iconId(), 2u);
    while (icons.size() < 100)
        icons.push_back(std::make_unique<TrayIcon>(&owner));
    EXPECT_EQ(icons.back()->iconId(), 100u);
    try {
        TrayIcon extra(&owner);
        // Reached only if the constructor did not throw.
        FAIL() << "a 101st icon was created";
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("タスクトレイにアイコンを登録できません。"));
    }
    // Still 100, not 101: the constructor that threw left the count as it was.
    EXPECT_EQ(TrayIcon::count(), 100);
    icons.clear();
    EXPECT_EQ(TrayIcon::count(), 0);
    // After the last one went, ids start again at 1.
    TrayIcon again(&owner);
    EXPECT_EQ(again.iconId(), 1u);
}

// The limit counts bytes in the code page, not characters. At two bytes each, 31 characters fill
// 62 exactly.
TEST_F(TrayIconTest, TipIsCutTo62BytesOfTheCodePage)
{
    TrayIcon icon(&owner);
    EXPECT_EQ(icon.tipHelp(), QStringLiteral("TipHelp"));
    icon.setTipHelp(QString(70, QLatin1Char('a')));
    EXPECT_EQ(icon.tipHelp(), QString(62, QLatin1Char('a')));
    // Double-byte characters: 31 fit, and a half character is never kept.
    icon.setTipHelp(QString(40, QChar(0x3042)));
    EXPECT_EQ(icon.tipHelp(), QString(31, QChar(0x3042)));
    // One single-byte letter shifts the double-byte ones to odd offsets. The letter and 30
    // characters take 1 + 60 = 61 bytes; another would make 63, so 31 characters remain and one
    // byte is left unused.
    icon.setTipHelp(QStringLiteral("a") + QString(40, QChar(0x3042)));
    EXPECT_LE(cp932::byteLength(icon.tipHelp()), 62);
    EXPECT_EQ(icon.tipHelp().size(), 31);
}

// Asking for visibility is not remembered as visible here: isVisible stays false and the shell is
// not called at all.
TEST_F(TrayIconTest, VisibleWithoutAPictureAddsNothing)
{
    TrayIcon icon(&owner);
    icon.setVisible(true);
    EXPECT_FALSE(icon.isVisible());
    EXPECT_FALSE(icon.isRegistered());
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(TrayIconTest, ShownIconCarriesItsRecordAndTip)
{
    auto icon = shownIcon();
    // Set after showing, so the new tip must reach the shell as a Modify of the existing record,
    // not as a second Add.
    icon->setTipHelp(QStringLiteral("ひそりエディタ"));
    ASSERT_TRUE(icon->isRegistered());
    ASSERT_EQ(shell.icons.size(), 1);
    EXPECT_EQ(shell.icons.firstKey(), icon->iconId());
    EXPECT_EQ(shell.icons.first().tip, QStringLiteral("ひそりエディタ"));
    EXPECT_EQ(shell.calls.last().op, FakeNotifyShell::Op::Modify);
    icon->setTipHelp(QString());
    EXPECT_EQ(shell.icons.first().tip, QString());
    // Clearing the tip must not drop the picture: the last call still carries the icon.
    EXPECT_TRUE(shell.calls.last().hasIcon);
}

// Taking the picture away also resets the visible flag, so the icon does not merely vanish from
// the shell while still claiming to be shown.
TEST_F(TrayIconTest, NoIconRemovesAShownIcon)
{
    auto icon = shownIcon();
    ASSERT_EQ(shell.icons.size(), 1);
    icon->setIcon(QIcon());
    EXPECT_FALSE(icon->isVisible());
    EXPECT_FALSE(icon->isRegistered());
    EXPECT_TRUE(shell.icons.isEmpty());
    EXPECT_EQ(shell.calls.last().op, FakeNotifyShell::Op::Delete);
}

TEST_F(TrayIconTest, DestructionTakesTheIconOut)
{
    // The temporary pointer is emptied at once, which destroys the icon while the shell is still
    // there to be told.
    shownIcon().reset();
    EXPECT_TRUE(shell.icons.isEmpty());
}

// A refusal by the shell comes out as an exception from setVisible, and the icon stays usable:
// once the tray is available, the same object can be shown.
TEST_F(TrayIconTest, RefusedAddRaisesAndRegistersNothing)
{
    shell.trayAvailable = false;
    TrayIcon icon(&owner);
    icon.setIcon(someIcon());
    EXPECT_THROW(icon.setVisible(true), PlatformError);
    EXPECT_FALSE(icon.isRegistered());
    // Hiding it again deletes nothing and lets a later show try again.
    icon.setVisible(false);
    shell.trayAvailable = true;
    icon.setVisible(true);
    EXPECT_TRUE(icon.isRegistered());
}

// Values below the floor are raised to it, so 50 becomes 100, while 250 is kept as given.
TEST_F(TrayIconTest, AnimateRateHasAFloorOf100)
{
    TrayIcon icon(&owner);
    EXPECT_EQ(icon.animateRate(), 500);
    icon.setAnimateRate(50);
    EXPECT_EQ(icon.animateRate(), 100);
    icon.setAnimateRate(250);
    EXPECT_EQ(icon.animateRate(), 250);
}

// What each click raises, with no menus set: a press and a release of its
// button; a double click's second press raises the double click instead.
TEST_F(TrayIconTest, ClicksRaiseTheirEvents)
{
    auto icon = shownIcon();
    QStringList log;
    auto button = [](Qt::MouseButton b) {
        return b == Qt::LeftButton ? "L" : b == Qt::RightButton ? "R" : b == Qt::MiddleButton ? "M" : "?";
    };
    icon->setOnMouseDown([&](TrayIcon *, Qt::MouseButton b, QPoint) { log << QStringLiteral("down%1").arg(QLatin1String(button(b))); });
    icon->setOnMouseUp([&](TrayIcon *, Qt::MouseButton b, QPoint) { log << QStringLiteral("up%1").arg(QLatin1String(button(b))); });
    icon->setOnDoubleClick([&](TrayIcon *) { log << QStringLiteral("dbl"); });
    // The shell addresses an icon by this id, as it would when passing on a user's click.
    const quint32 id = icon->iconId();
    const struct
    {
        // One activation stands for a whole click, so a single reason yields both the press and
        // the release. Unknown yields neither.
        QSystemTrayIcon::ActivationReason reason;
        QString raised;
    } table[] = {
        {QSystemTrayIcon::Trigger, QStringLiteral("downL,upL")},
        {QSystemTrayIcon::DoubleClick, QStringLiteral("dbl,upL")},
        {QSystemTrayIcon::Context, QStringLiteral("downR,upR")},
        {QSystemTrayIcon::MiddleClick, QStringLiteral("downM,upM")},
        {QSystemTrayIcon::Unknown, QString()},
    };
    for (const auto &row : table) {
        // Emptied for each row, so that an event left from the row before cannot match.
        log.clear();
        ASSERT_TRUE(shell.activate(id, row.reason));
        EXPECT_EQ(log.join(QLatin1Char(',')), row.raised) << int(row.reason);
    }
    // A disabled icon ignores everything.
    icon->setEnabled(false);
    log.clear();
    for (const auto &row : table)
        shell.activate(id, row.reason);
    EXPECT_TRUE(log.isEmpty());
}

// The menu stays set throughout; only autoPopup changes. With it on, the press opens the menu and
// the handler is skipped. With it off, the same press reaches the handler, so opened stays at 1
// and downs goes from 0 to 1.
TEST_F(TrayIconTest, PressWithAMenuOpensItInsteadOfMouseDown)
{
    auto icon = shownIcon();
    PopupMenu menu(QStringLiteral("trayMenu"), &owner);
    menu.add(QStringLiteral("Item"), QStringLiteral("Item"));
    int opened = 0, downs = 0;
    menu.setOnOpen([&](QObject *) { ++opened; });
    icon->setRightButtonMenu(&menu);
    icon->setOnMouseDown([&](TrayIcon *, Qt::MouseButton, QPoint) { ++downs; });
    shell.activate(icon->iconId(), QSystemTrayIcon::Context);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(downs, 0);
    // Puts away the popup before the second press, so that press starts with no menu showing.
    menu.menu()->hide();
    icon->setAutoPopup(false);
    shell.activate(icon->iconId(), QSystemTrayIcon::Context);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(downs, 1);
}

// The icon does not own its menu. A menu deleted first must read back as null rather than leave a
// dangling pointer.
TEST_F(TrayIconTest, RemovedMenuIsForgotten)
{
    TrayIcon icon(&owner);
    auto *menu = new PopupMenu(QStringLiteral("M"), &owner);
    icon.setLeftButtonMenu(menu);
    delete menu;
    EXPECT_EQ(icon.leftButtonMenu(), nullptr);
}

// Shortens the double click time to 100 ms so the waits stay brief. The setting belongs to the
// application, not the test, so the old value is saved and put back even after a failed check.
class SingleClickTest : public TrayIconTest
{
protected:
    int savedInterval = 0;
    void SetUp() override
    {
        savedInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(100);
    }
    void TearDown() override { QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedInterval); }
};

// A first click cannot yet be told from the start of a double click, so onClick is held back and
// clickPending is true meanwhile. The timer starts before the click, so the 150 ms lower bound
// covers the whole delay, which is longer than the 100 ms set. 5000 ms is just the limit for
// giving up.
TEST_F(SingleClickTest, SingleClickRaisesOnClickOnceAfterTheDoubleClickTime)
{
    auto icon = shownIcon();
    int clicks = 0;
    icon->setOnClick([&](TrayIcon *) { ++clicks; });
    QElapsedTimer timer;
    timer.start();
    shell.activate(icon->iconId(), QSystemTrayIcon::Trigger);
    EXPECT_TRUE(icon->clickPending());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks > 0; }, 5000));
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_FALSE(icon->clickPending());
    // No second onClick comes later.
    QTest::qWait(300);
    EXPECT_EQ(clicks, 1);
}

// The second click cancels what the first left pending. Waiting 400 ms, well past the delay, shows
// that nothing is raised late.
TEST_F(SingleClickTest, DoubleClickRaisesNoOnClick)
{
    auto icon = shownIcon();
    int clicks = 0, doubles = 0;
    icon->setOnClick([&](TrayIcon *) { ++clicks; });
    icon->setOnDoubleClick([&](TrayIcon *) { ++doubles; });
    shell.activate(icon->iconId(), QSystemTrayIcon::Trigger);
    shell.activate(icon->iconId(), QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(doubles, 1);
    EXPECT_FALSE(icon->clickPending());
    QTest::qWait(400);
    EXPECT_EQ(clicks, 0);
}

TEST_F(SingleClickTest, SwitchingOffDropsAPendingClick)
{
    auto icon = shownIcon();
    int clicks = 0;
    icon->setOnClick([&](TrayIcon *) { ++clicks; });
    shell.activate(icon->iconId(), QSystemTrayIcon::Trigger);
    ASSERT_TRUE(icon->clickPending());
    icon->setEnabled(false);
    EXPECT_FALSE(icon->clickPending());
    // Switched on again before the wait, so a count of 0 means the click was dropped, not just
    // muted while the icon was disabled.
    icon->setEnabled(true);
    QTest::qWait(400);
    EXPECT_EQ(clicks, 0);
}

TEST_F(SingleClickTest, AnIconGoneBeforeTheDoubleClickTimeRaisesNothing)
{
    auto icon = shownIcon();
    int clicks = 0;
    icon->setOnClick([&](TrayIcon *) { ++clicks; });
    shell.activate(icon->iconId(), QSystemTrayIcon::Trigger);
    // Destroys the icon with a click still pending. The counter outlives it, so a late call of the
    // handler would show up in the count.
    icon.reset();
    QTest::qWait(400);
    EXPECT_EQ(clicks, 0);
}

} // namespace
