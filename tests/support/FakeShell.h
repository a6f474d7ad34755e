#pragma once

#include "platform/Shell.h"

#include <QStringList>

// The shell for tests (installed as shell() while it lives): records new
// instances asked for and help files shown; starts and shows nothing.
class FakeShell : public ShellService
{
public:
    FakeShell();
    ~FakeShell() override;

    bool startResult = true; // what startNewInstance() answers
    int newInstances = 0;
    QStringList helpShown;   // the helpFile argument of each showHelp()

    bool startNewInstance() override;
    void showHelp(QWidget *owner, const QString &helpFile) override;

private:
    ShellService *previous;
};
