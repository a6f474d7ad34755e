/*
 * Tests the tray icon layer: how Qt's activation reasons become Windows mouse messages, how the
 * real shell refuses calls when the desktop has no tray, and how the fake records calls and passes
 * messages to an icon's callback. While a FakeNotifyShell lives, notifyShell() leads to it.
 */
#include "platform/NotifyShell.h"

#include "support/FakeNotifyShell.h"

#include <QPixmap>
#include <gtest/gtest.h>

using namespace NotifyMessage;

TEST(NotifyMessages, EachActivationBecomesThePressAndReleaseOfItsButton)
{
    const std::pair<QSystemTrayIcon::ActivationReason, QList<quint32>> cases[] = {
        {QSystemTrayIcon::Trigger, {LButtonDown, LButtonUp}},
        {QSystemTrayIcon::DoubleClick, {LButtonDblClk, LButtonUp}},
        {QSystemTrayIcon::Context, {RButtonDown, RButtonUp}},
        {QSystemTrayIcon::MiddleClick, {MButtonDown, MButtonUp}},
        {QSystemTrayIcon::Unknown, {}},
    };
    for (const auto &[reason, messages] : cases)
        EXPECT_EQ(notifyMessagesFor(reason), messages) << int(reason);
    // The constants must equal the Win32 mouse messages WM_LBUTTONDOWN and WM_MBUTTONUP.
    EXPECT_EQ(LButtonDown, 0x201u);
    EXPECT_EQ(MButtonUp, 0x208u);
}

TEST(QtNotifyShell, AnAddFailsWithoutATray)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a tray";
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    EXPECT_FALSE(notifyShell().add(1, QIcon(pixmap), QStringLiteral("ひそりエディタ"), [](quint32, quint32) {}));
    // The add failed, so icon 1 does not exist, and changing or removing it must fail too.
    EXPECT_FALSE(notifyShell().modify(1, QIcon(pixmap), QString()));
    EXPECT_FALSE(notifyShell().remove(1));
}

TEST(FakeNotifyShell, RecordsCallsAndDeliversMessagesToTheIconsCallback)
{
    FakeNotifyShell tray;
    QList<std::pair<quint32, quint32>> got;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    ASSERT_TRUE(notifyShell().add(1, QIcon(pixmap), QStringLiteral("ひそりエディタ"),
                                  [&](quint32 id, quint32 message) { got.append({id, message}); }));
    EXPECT_FALSE(notifyShell().add(1, QIcon(pixmap), QString(), {})); // already in
    EXPECT_TRUE(notifyShell().modify(1, QIcon(pixmap), QStringLiteral("新しい")));
    EXPECT_EQ(tray.icons.value(1).tip, QStringLiteral("新しい"));
    EXPECT_TRUE(tray.activate(1, QSystemTrayIcon::Context));
    EXPECT_TRUE(tray.send(1, MouseMove));
    EXPECT_FALSE(tray.send(2, LButtonDown)); // no such icon
    EXPECT_EQ(got, (QList<std::pair<quint32, quint32>>{{1, RButtonDown}, {1, RButtonUp}, {1, MouseMove}}));
    EXPECT_TRUE(notifyShell().remove(1));
    EXPECT_FALSE(tray.send(1, LButtonDown));
    // The add, the refused second add, the modify and the remove. Failed calls are recorded as
    // well, while activate() and send() are not.
    ASSERT_EQ(tray.calls.size(), 4);
    EXPECT_EQ(tray.calls[0].op, FakeNotifyShell::Op::Add);
    EXPECT_TRUE(tray.calls[0].hasIcon);
    EXPECT_FALSE(tray.calls[1].succeeded);
    EXPECT_EQ(tray.calls[3].op, FakeNotifyShell::Op::Delete);

    tray.trayAvailable = false;
    EXPECT_FALSE(notifyShell().add(2, QIcon(pixmap), QString(), {}));
}
