#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What the program asks of the desktop shell: starting itself again and
// showing the help file. The program uses shell(); tests install a fake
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
};

// The process-wide service. Passing nullptr restores the Qt implementation.
ShellService &shell();
void setShell(ShellService *service);

// Where the help file named helpFile is: an absolute path as it stands, a
// bare name beside the program, then in the installed data directory.
// Empty when there is none.
QString findHelpFile(const QString &helpFile);
