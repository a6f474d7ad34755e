/*
 * Replaces the shell service while it lives and records calls for tests to inspect; the destructor
 * restores the service found before.
 */
#include "FakeShell.h"

FakeShell::FakeShell()
    : previous(&shell())
{
    setShell(this);
}

FakeShell::~FakeShell()
{
    setShell(previous == this ? nullptr : previous);
}

bool FakeShell::startNewInstance()
{
    ++newInstances;
    return startResult;
}

void FakeShell::showHelp(QWidget *, const QString &helpFile)
{
    helpShown.append(helpFile);
}

void FakeShell::addRecentFile(const QByteArray &path)
{
    recentFiles.append(path);
}
