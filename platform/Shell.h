#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

// What the program asks of the desktop shell: starting itself again,
// showing the help file and listing the files it opened and saved. The program uses shell(); tests install a fake
// with setShell().
class ShellService
{
public:
    virtual ~ShellService() = default;
    // Starts the program's own executable as a new, detached process without
    // arguments. False when it could not be started.
    virtual bool startNewInstance() = 0;
    // Shows the help file's contents page in the help window; a file that
    // cannot be found is reported in a message box over owner.
    virtual void showHelp(QWidget *owner, const QString &helpFile) = 0;
    // Puts a file the user opened or saved (the bytes of its absolute path)
    // into the desktop's list of recently used files, unless it is one of
    // the system's (see RecentFiles.h). Nothing is said when that fails.
    virtual void addRecentFile(const QByteArray &path) = 0;
};

// The process-wide service. Passing nullptr restores the Qt implementation.
ShellService &shell();
void setShell(ShellService *service);

// Where the help file named helpFile is: an absolute path as it stands, a
// bare name beside the program, then in the installed data directory.
// Empty when there is none.
QString findHelpFile(const QString &helpFile);
