/*
 * Covers the way from a help file's name to what the user sees: findHelpFile resolves the name,
 * HelpWindow loads the HTML, and the shell service's showHelp opens that window or reports a
 * missing file in a message box. Another test checks that an open help window does not hold up the
 * end of the program, and the last that FakeShell stands in behind shell() only while it lives.
 */
#include "platform/Shell.h"

#include "support/FakeShell.h"
#include "support/ScriptedMessageBox.h"
#include "platform/Application.h"
#include "platform/HelpWindow.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

TEST(HelpFile, AnAbsolutePathIsUsedAsItStandsAndAMissingOneIsNotFound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Hedit.hlp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body>x</body></html>");
    f.close();
    EXPECT_EQ(findHelpFile(path), path);
    EXPECT_TRUE(findHelpFile(dir.filePath(QStringLiteral("none.hlp"))).isEmpty());
    // A relative name, which is not taken as it stands but has to be found; this one is chosen so
    // as not to exist.
    EXPECT_TRUE(findHelpFile(QStringLiteral("surely-not-here-3141.hlp")).isEmpty());
    EXPECT_TRUE(findHelpFile(QString()).isEmpty());
}

TEST(HelpWindow, ShowsTheHtmlFileFromItsTop)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Hedit.hlp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two hundred paragraphs make the page taller than the window, so a scroll position of 0 says
    // something.
    QByteArray html = "<html><head><title>ヘルプ目次</title></head><body><h1>目次</h1>";
    for (int i = 0; i < 200; ++i)
        html += "<p>行 " + QByteArray::number(i) + "</p>";
    f.write(html + "</body></html>");
    f.close();

    HelpWindow window;
    ASSERT_TRUE(window.openFile(path));
    window.show();
    // Lets the window be shown and laid out before the scroll bar is read.
    QApplication::processEvents();
    EXPECT_TRUE(window.browser()->toPlainText().startsWith(QStringLiteral("目次")));
    EXPECT_EQ(window.browser()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ヘルプ目次"));
    EXPECT_FALSE(window.openFile(dir.filePath(QStringLiteral("gone.hlp"))));
}

TEST(HelpWindow, AnOpenHelpWindowDoesNotKeepTheProgramRunning)
{
    Application *app = Application::instance();
    ASSERT_NE(app, nullptr);
    QWidget mainWindow;
    HelpWindow help;
    app->setMainWindow(&mainWindow);
    app->setShowMainWindow(true);
    // Runs once run() has started its event loop, so the main window closes inside the loop while
    // the help window is still open.
    QTimer::singleShot(0, &mainWindow, [&] {
        help.show();
        mainWindow.close(); // the last window the program has ends it
    });
    // If the help window kept the loop alive, this would end it with 99 instead of 0. With
    // mainWindow as its context the timer dies with that window and cannot fire in a later test.
    QTimer::singleShot(5000, &mainWindow, [] { QCoreApplication::exit(99); }); // failure guard
    EXPECT_EQ(app->run(), 0);
    // mainWindow is a local, so the application must let go of its pointer before the test
    // returns.
    app->setMainWindow(nullptr);
    app->setShowMainWindow(false);
}

TEST(QtShell, AMissingHelpFileIsReportedInAMessageBox)
{
    // Has to exist before showHelp, or a real box would open and wait for a user.
    ScriptedMessageBox boxes;
    boxes.expect(QStringLiteral("ヘルプファイル \"surely-not-here-3141.hlp\" が見つかりません。"));
    shell().showHelp(nullptr, QStringLiteral("surely-not-here-3141.hlp"));
    ASSERT_EQ(boxes.asked().size(), 1);
    EXPECT_EQ(boxes.asked()[0].icon, MessageIcon::Warning);
}

TEST(QtShell, AnExistingHelpFileOpensTheHelpWindow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Hedit.hlp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><p>使い方</p></body></html>");
    f.close();
    shell().showHelp(nullptr, path);
    // showHelp hands back no window, so it is looked up among the top-level widgets; hidden help
    // windows are passed over.
    HelpWindow *shown = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (auto *h = qobject_cast<HelpWindow *>(w); h && h->isVisible())
            shown = h;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->fileName(), path);
    EXPECT_TRUE(shown->browser()->toPlainText().contains(QStringLiteral("使い方")));
    shown->close(); // frees it
}

TEST(FakeShell, RecordsWhatWasAskedAndRestoresTheService)
{
    ShellService *before = &shell();
    {
        FakeShell fake;
        EXPECT_TRUE(shell().startNewInstance());
        shell().showHelp(nullptr, QStringLiteral("Hedit.hlp"));
        EXPECT_EQ(fake.newInstances, 1);
        EXPECT_EQ(fake.helpShown, QStringList{QStringLiteral("Hedit.hlp")});
    }
    EXPECT_EQ(&shell(), before);
}
