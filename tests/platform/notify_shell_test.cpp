/*
 * Checks the tray icon service twice: the real one on a desktop without a tray, where each call
 * must report failure, and a FakeNotifyShell that takes its place behind notifyShell(), records
 * the calls and plays the user's clicks through activate().
 */
#include "platform/NotifyShell.h"

#include "support/FakeNotifyShell.h"

#include <QPixmap>
#include <gtest/gtest.h>

TEST(QtNotifyShell, AnAddFailsWithoutATray)
{
    // With a tray present the add could succeed, so the test means nothing there.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a tray";
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    EXPECT_FALSE(notifyShell().add(1, QIcon(pixmap), QStringLiteral("ひそりエディタ"), [](quint32, QSystemTrayIcon::ActivationReason) {}));
    EXPECT_FALSE(notifyShell().modify(1, QIcon(pixmap), QString()));
    EXPECT_FALSE(notifyShell().remove(1));
}

TEST(FakeNotifyShell, RecordsCallsAndDeliversClicksToTheIconsCallback)
{
    FakeNotifyShell tray;
    QList<std::pair<quint32, QSystemTrayIcon::ActivationReason>> got;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    ASSERT_TRUE(notifyShell().add(1, QIcon(pixmap), QStringLiteral("ひそりエディタ"),
                                  [&](quint32 id, QSystemTrayIcon::ActivationReason reason) { got.append({id, reason}); }));
    EXPECT_FALSE(notifyShell().add(1, QIcon(pixmap), QString(), {})); // already in
    EXPECT_TRUE(notifyShell().modify(1, QIcon(pixmap), QStringLiteral("新しい")));
    EXPECT_EQ(tray.icons.value(1).tip, QStringLiteral("新しい"));
    EXPECT_TRUE(tray.activate(1, QSystemTrayIcon::Context));
    EXPECT_TRUE(tray.activate(1, QSystemTrayIcon::Trigger));
    EXPECT_FALSE(tray.activate(2, QSystemTrayIcon::Trigger)); // no such icon
    EXPECT_EQ(got, (QList<std::pair<quint32, QSystemTrayIcon::ActivationReason>>{
                       {1, QSystemTrayIcon::Context}, {1, QSystemTrayIcon::Trigger}}));
    EXPECT_TRUE(notifyShell().remove(1));
    // Once the icon is removed, its callback can no longer be reached.
    EXPECT_FALSE(tray.activate(1, QSystemTrayIcon::Trigger));
    // Four entries: the add, the refused second add, the modify and the remove. Clicks are not
    // recorded, but a failed call is, with succeeded false.
    ASSERT_EQ(tray.calls.size(), 4);
    EXPECT_EQ(tray.calls[0].op, FakeNotifyShell::Op::Add);
    EXPECT_TRUE(tray.calls[0].hasIcon);
    EXPECT_FALSE(tray.calls[1].succeeded);
    EXPECT_EQ(tray.calls[3].op, FakeNotifyShell::Op::Delete);

    // Id 2 is new, so only the absent tray can make this add fail.
    tray.trayAvailable = false;
    EXPECT_FALSE(notifyShell().add(2, QIcon(pixmap), QString(), {}));
}
