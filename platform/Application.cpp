/*
 * Extends QApplication with an error box around event handling and keeps the title, help file and
 * main window for the rest of the program. Each event passes through notify, which runs Qt's
 * dispatch inside guard; runGuarded offers the same protection to other code. Caught exceptions
 * end in showErrorBox. The main window and the wish to show it must be set before run, which reads
 * them once on entering the loop.
 */
#include "platform/Application.h"

#include "platform/MessageBox.h"
#include "platform/PlatformError.h"
#include "platform/Shell.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <exception>

namespace {

// Shows the message of the exception being handled; false when it is not
// one the error box reports (it then goes on up).
template <typename Action>
bool guard(Action &&action)
{
    // Returns true only if action ran to its end, false once an error has been shown. An exception
    // that matches neither handler leaves this function.
    try {
        action();
        return true;
    } catch (const PlatformError &e) {
        Application::showErrorBox(e.message());
    } catch (const std::exception &e) {
        Application::showErrorBox(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Qt's own dialogs (file and font dialogs) speak Japanese like the rest
    // of the program, whatever the desktop's language.
    auto *qtJapanese = new QTranslator(this);
    // A translator that loads stays installed and is owned by the application; otherwise Qt keeps
    // its built-in texts.
    if (qtJapanese->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtJapanese);
    else
        delete qtJapanese;
}

Application *Application::instance()
{
    // The cast gives nullptr when the running object is of another class.
    return qobject_cast<Application *>(QCoreApplication::instance());
}

QString Application::title() const
{
    return titleText;
}

void Application::setTitle(const QString &title)
{
    // An unchanged title emits no signal.
    if (title == titleText)
        return;
    titleText = title;
    emit titleChanged(titleText);
}

QString Application::helpFile() const
{
    return helpFileName;
}

void Application::setHelpFile(const QString &fileName)
{
    helpFileName = fileName;
}

void Application::showHelpContents()
{
    shell().showHelp(mainWindowWidget, helpFileName);
}

QWidget *Application::mainWindow() const
{
    return mainWindowWidget;
}

void Application::setMainWindow(QWidget *window)
{
    // Held in a QPointer, so it turns null by itself if the window is destroyed.
    mainWindowWidget = window;
}

bool Application::showMainWindow() const
{
    return showMain;
}

void Application::setShowMainWindow(bool show)
{
    showMain = show;
}

int Application::run()
{
    if (showMain && mainWindowWidget)
        mainWindowWidget->show();
    return exec();
}

bool Application::isMinimized() const
{
    // A visible main window decides alone. Otherwise one visible window that is not minimised
    // means false, and with none of those a single minimised window means true.
    if (mainWindowWidget && mainWindowWidget->isVisible())
        return mainWindowWidget->isMinimized();
    const QWidgetList windows = topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->isVisible() && !w->isMinimized())
            return false;
    }
    for (QWidget *w : windows) {
        if (w->isMinimized())
            return true;
    }
    return false;
}

void Application::restore()
{
    const QWidgetList windows = topLevelWidgets();
    for (QWidget *w : windows) {
        // Clears just the minimised bit, so a maximised window comes back maximised.
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }
    if (mainWindowWidget && mainWindowWidget->isVisible()) {
        mainWindowWidget->raise();
        mainWindowWidget->activateWindow();
    }
}

void Application::handlePendingEvents()
{
    // Other handlers can run in here, so callers must expect their state to have changed on
    // return.
    QCoreApplication::processEvents();
}

bool Application::runGuarded(const std::function<void()> &action)
{
    return guard(action);
}

void Application::showErrorBox(const QString &message)
{
    QString caption;
    if (Application *app = instance())
        caption = app->title();
    if (caption.isEmpty())
        caption = QCoreApplication::applicationName();
    // A modal dialog is preferred as owner, since it blocks the windows beneath it.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    messageBoxes().show(owner, message, caption, MessageIcon::Error, MessageButtons::Ok);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // Stays false when the handler throws, so the event counts as not handled.
    bool result = false;
    guard([&] { result = QApplication::notify(receiver, event); });
    return result;
}
