/*
 * Checks the application object: its title, help file and main window, and how an exception
 * escaping from an event handler ends up in an error box. The tests share one application
 * instance, so those that change its title, help file or main window reset it afterwards. Failures
 * are raised inside posted events, zero timers or guarded calls, and the resulting boxes are
 * compared with texts queued beforehand.
 */
#include "platform/Application.h"

#include "support/FakeShell.h"
#include "support/ScriptedMessageBox.h"
#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// An object whose event handler fails the way a window's handler may.
class Thrower : public QObject
{
public:
    // Raised before each throw, so it counts failing deliveries even though the handler never
    // returns normally.
    int handled = 0;
    // Two event types fail, one with the program's own exception and one with a standard one, so
    // both kinds of handling are exercised. Other events take the normal route.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            ++handled;
            throw PlatformError(QStringLiteral("C:\\x.ini に書き込めません"));
        }
        if (e->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            throw std::runtime_error("変換できません");
        }
        return QObject::event(e);
    }
};

// Sets a title for one test and restores the previous one on leaving the scope, also when a failed
// ASSERT returns early.
class TitleScope
{
public:
    // The old title is read in the initializer list, before the body overwrites it.
    explicit TitleScope(const QString &title) : saved(Application::instance()->title())
    {
        Application::instance()->setTitle(title);
    }
    ~TitleScope() { Application::instance()->setTitle(saved); }

private:
    QString saved;
};

} // namespace

TEST(Application, IsTheTestsApplicationObject)
{
    // The other tests use this pointer without checking it.
    ASSERT_NE(Application::instance(), nullptr);
}

TEST(StandardErrorBox, AnExceptionInAnEventHandlerIsShownAndTheProgramGoesOn)
{
    TitleScope title(QStringLiteral("ひそりエディタ"));
    ScriptedMessageBox boxes;
    // Queued in the order in which the events are posted below, since Qt delivers posted events of
    // equal priority in that order.
    boxes.expect(QStringLiteral("C:\\x.ini に書き込めません"))
        .expect(QStringLiteral("変換できません"));
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 1)));
    bool later = false;
    // Shows that the loop still serves new work after two failures.
    QTimer::singleShot(0, &thrower, [&] { later = true; });
    QCoreApplication::processEvents();
    // A second round gives the timer its turn if the first one only delivered the posted events.
    QCoreApplication::processEvents();

    EXPECT_EQ(thrower.handled, 2);
    EXPECT_TRUE(later);
    ASSERT_EQ(boxes.asked().size(), 2);
    for (const ScriptedMessageBox::Box &box : boxes.asked()) {
        EXPECT_EQ(box.caption, QStringLiteral("ひそりエディタ"));
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
    }
}

TEST(StandardErrorBox, CoversATimerLambda)
{
    TitleScope title(QStringLiteral("ひそりエディタ"));
    ScriptedMessageBox boxes;
    boxes.expect(QStringLiteral("途中で失敗"));
    int steps = 0;
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        ++steps;
        throw PlatformError(QStringLiteral("途中で失敗"));
        ++steps; // never reached: the operation ends at the failure
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(steps, 1);
}

TEST(StandardErrorBox, RunGuardedReportsAndSaysWhetherTheActionFinished)
{
    TitleScope title(QStringLiteral("ひそりエディタ"));
    ScriptedMessageBox boxes;
    boxes.expect(QStringLiteral("壊れた数値"));
    EXPECT_TRUE(Application::runGuarded([] {}));
    EXPECT_FALSE(Application::runGuarded([] { throw PlatformError(QStringLiteral("壊れた数値")); }));
    // One box for two calls: the action that finished shows nothing.
    ASSERT_EQ(boxes.asked().size(), 1);
    EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("ひそりエディタ"));
}

TEST(StandardErrorBox, AnEmptyTitleFallsBackToTheApplicationName)
{
    TitleScope title{QString()};
    ScriptedMessageBox boxes;
    boxes.expect(QStringLiteral("x"));
    Application::showErrorBox(QStringLiteral("x"));
    ASSERT_EQ(boxes.asked().size(), 1);
    // Only requires some caption, without fixing which name the application has.
    EXPECT_FALSE(boxes.asked()[0].caption.isEmpty());
}

TEST(Application, HoldsTitleAndHelpFileAndShowsHelpThroughTheShell)
{
    Application *app = Application::instance();
    TitleScope title(QStringLiteral("a.txt - ひそりエディタ"));
    EXPECT_EQ(app->title(), QStringLiteral("a.txt - ひそりエディタ"));
    FakeShell fakeShell;
    const QString savedHelp = app->helpFile();
    app->setHelpFile(QStringLiteral("Hedit.hlp"));
    app->showHelpContents();
    // Put back before the check, so the shared instance is restored whatever the result.
    app->setHelpFile(savedHelp);
    EXPECT_EQ(fakeShell.helpShown, QStringList{QStringLiteral("Hedit.hlp")});
}

TEST(Application, RunShowsTheMainWindowOnlyWhenAsked)
{
    Application *app = Application::instance();
    for (bool show : {false, true}) {
        QWidget window;
        app->setMainWindow(&window);
        app->setShowMainWindow(show);
        // Starts as the opposite of what is expected, so the check fails if the timer never ran.
        bool visibleInLoop = !show;
        // Has to be queued before run(), which blocks until the loop exits; the exit code 7 then
        // comes back as its result.
        QTimer::singleShot(0, &window, [&] {
            visibleInLoop = window.isVisible();
            QCoreApplication::exit(7);
        });
        EXPECT_EQ(app->run(), 7);
        EXPECT_EQ(visibleInLoop, show);
        // The window dies at the end of this pass, so the application must not keep pointing to
        // it.
        app->setMainWindow(nullptr);
        app->setShowMainWindow(false);
    }
}

TEST(Application, RestoreBringsBackAMinimisedMainWindow)
{
    Application *app = Application::instance();
    QWidget window;
    app->setMainWindow(&window);
    window.showMinimized();
    // Lets the window state change take effect before it is queried; the same holds after
    // restore().
    QCoreApplication::processEvents();
    EXPECT_TRUE(app->isMinimized());
    app->restore();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(app->isMinimized());
    app->setMainWindow(nullptr);
}
