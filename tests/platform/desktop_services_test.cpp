// Services checked against a real desktop: the private X display of the desktop
// tests (a 1280 x 800 screen, a 30-pixel panel with a tray at the bottom).
// Run by tests/desktop/test_platform_services.sh; skipped elsewhere.
#include "platform/NotifyShell.h"
#include "platform/WorkArea.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Both conditions are needed: the platform name alone would accept any X server, whose screen and
// panel need not match the sizes expected below. Only the presence of the variable counts, not its
// value.
bool onTheDesktop()
{
    return QGuiApplication::platformName() == QLatin1String("xcb")
        && qEnvironmentVariableIsSet("HEDIT_DESKTOP_READY");
}

// Presses and releases a mouse button over the centre of r, as the user would.
void clickAt(const QRect &r, int button, int repeat = 1)
{
    const QPoint c = r.center();
    // execute() returns when xdotool has exited, but the clicks reach this process as X events, so
    // the caller must run the event loop before it looks for their effect.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y()),
                       QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
                       QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)});
}

} // namespace

TEST(OnTheDesktop, TheWorkAreaLeavesOutThePanel)
{
    if (!onTheDesktop())
        GTEST_SKIP() << "needs the desktop session";
    // The panel takes the lowest 30 rows: 800 - 30 = 770.
    EXPECT_EQ(workArea().availableGeometry(), QRect(0, 0, 1280, 770));
    EXPECT_EQ(workArea().screenSize(), QSize(1280, 800));
    // These edges lie one past the last pixel; QRect::right() of the same area would give 1279.
    EXPECT_EQ(workArea().right(), 1280);
    EXPECT_EQ(workArea().bottom(), 770);
}

TEST(OnTheDesktop, ATrayIconReportsEachClickAsItsActivationReason)
{
    if (!onTheDesktop())
        GTEST_SKIP() << "needs the desktop session";
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    using Reasons = QList<QSystemTrayIcon::ActivationReason>;
    Reasons got;
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::red);
    ASSERT_TRUE(notifyShell().add(7, QIcon(pixmap), QStringLiteral("ひそりエディタ"),
                                  [&](quint32 id, QSystemTrayIcon::ActivationReason reason) {
                                      EXPECT_EQ(id, 7u);
                                      got.append(reason);
                                  }));
    // Id 7 is taken, so a second add is refused and the first icon stays.
    EXPECT_FALSE(notifyShell().add(7, QIcon(pixmap), QString(), {}));
    auto *tray = QCoreApplication::instance()->findChild<QSystemTrayIcon *>(QStringLiteral("NotifyIcon7"));
    ASSERT_NE(tray, nullptr);
    // Placed once the panel has embedded it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray->geometry().top() >= 770; }, 10000))
        << "the panel did not take the icon";
    const QRect place = tray->geometry();
    EXPECT_GE(place.top(), 770); // in the panel

    // X counts the buttons 1 left, 2 middle, 3 right. Two left clicks 80 ms apart count as a
    // double click, and the first of them still reports Trigger.
    const struct
    {
        int button;
        int repeat;
        Reasons reasons;
    } cases[] = {
        {1, 1, {QSystemTrayIcon::Trigger}},
        {3, 1, {QSystemTrayIcon::Context}},
        {2, 1, {QSystemTrayIcon::MiddleClick}},
        {1, 2, {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}},
    };
    for (const auto &c : cases) {
        got.clear();
        clickAt(place, c.button, c.repeat);
        (void)QTest::qWaitFor([&] { return got.size() >= c.reasons.size(); }, 5000);
        // The result of the wait is ignored, so that after a timeout this comparison shows which
        // reasons did arrive.
        EXPECT_EQ(got, c.reasons) << "button " << c.button << " x" << c.repeat;
    }

    pixmap.fill(Qt::green);
    EXPECT_TRUE(notifyShell().modify(7, QIcon(pixmap), QStringLiteral("新しい説明")));
    // The pointer found before modify() shows the new text: the icon is changed in place.
    EXPECT_EQ(tray->toolTip(), QStringLiteral("新しい説明"));
    EXPECT_TRUE(notifyShell().remove(7));
    EXPECT_FALSE(notifyShell().remove(7));
    EXPECT_FALSE(notifyShell().modify(7, QIcon(pixmap), QString()));
}
