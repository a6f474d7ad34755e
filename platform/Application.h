#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <functional>

// The application object. Its event dispatch is the standard error box: a
// PlatformError or any other std::exception thrown inside an event handler
// ends that handler and is shown in an error box (caption: the title); the
// program goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    // The running Application, or nullptr when the process uses a plain QApplication.
    static Application *instance();

    // The application title. On this desktop the task list shows the main
    // window's caption, so the title is only held here (the error box's caption).
    QString title() const;
    void setTitle(const QString &title);

    // Name of the help file; a bare name is looked up beside the program and
    // in the installed data directory (see Shell::showHelp).
    QString helpFile() const;
    void setHelpFile(const QString &fileName);
    // Shows the help file's contents page.
    void showHelpContents();

    QWidget *mainWindow() const;
    void setMainWindow(QWidget *window);
    // Whether run() shows the main window before entering the loop.
    bool showMainWindow() const;
    void setShowMainWindow(bool show);

    // Shows the main window if asked to, then runs the loop; the exit code.
    int run();
    // True while the program's windows are minimised.
    bool isMinimized() const;
    // Brings minimised windows back and activates the main window.
    void restore();
    // Handles the events that are waiting, then returns.
    static void handlePendingEvents();

    // Runs action under the standard error box: for code started outside an
    // event handler (a lambda from a timer, start-up steps). True when the
    // action ran to its end.
    static bool runGuarded(const std::function<void()> &action);
    // Shows message in the standard error box.
    static void showErrorBox(const QString &message);

    bool notify(QObject *receiver, QEvent *event) override;

signals:
    void titleChanged(const QString &title);

private:
    QString titleText;
    QString helpFileName;
    QPointer<QWidget> mainWindowWidget;
    bool showMain = false;
};
