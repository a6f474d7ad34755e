#pragma once

#include "platform/Shell.h"

#include <QByteArrayList>
#include <QStringList>

// The shell for tests (installed as shell() while it lives): records new
// instances asked for, help files shown and recent files added; starts,
// shows and writes nothing.
class FakeShell : public ShellService
{
public:
    FakeShell();
    ~FakeShell() override;

    bool startResult = true; // what startNewInstance() answers
    int newInstances = 0;
    QStringList helpShown;   // the helpFile argument of each showHelp()
    QByteArrayList recentFiles; // the path of each addRecentFile()

    bool startNewInstance() override;
    void showHelp(QWidget *owner, const QString &helpFile) override;
    void addRecentFile(const QByteArray &path) override;

private:
    ShellService *previous;
};
