#pragma once

#include "platform/FileDialogOptions.h"

#include <QObject>
#include <QString>

class QWidget;

// One open or save dialog of the common dialogs: its configuration (filter,
// default extension, options) and the state it keeps between uses (initial
// directory, last file name, filter entry). execute() runs it through the
// dialog service.
class FileDialog : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Open, Save };

    FileDialog(Kind kind, const QString &name, const FileDialogOptions &design, QObject *parent);

    Kind kind() const { return dialogKind; }
    const FileDialogOptions &options() const { return config; }

    QString initialDir() const { return config.initialDir; }
    void setInitialDir(const QString &dir) { config.initialDir = dir; }
    // The full path chosen at the last confirmed run, or the name proposed next.
    QString fileName() const { return config.fileName; }
    void setFileName(const QString &name) { config.fileName = name; }
    int filterIndex() const { return config.filterIndex; }

    // Runs the dialog modally over owner (by default the active window, else
    // the window that owns the common dialogs). True when the user confirmed;
    // fileName() is then the chosen full path. On cancel nothing changes.
    bool execute(QWidget *owner = nullptr);

private:
    Kind dialogKind;
    FileDialogOptions config;
};
