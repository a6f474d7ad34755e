#pragma once

#include "platform/FileDialogOptions.h"
#include "platform/FontChoice.h"

#include <QStringList>

class QWidget;

// The open, save and font dialogs. The program uses fileDialogs(); tests
// install a fake with setFileDialogs().
class FileDialogService
{
public:
    virtual ~FileDialogService() = default;
    // Run modally over owner. True when the user confirmed: options.fileName
    // is then the chosen full path and options.filterIndex the filter entry
    // in use. False on cancel, options unchanged.
    virtual bool openFile(QWidget *owner, FileDialogOptions &options) = 0;
    // A save dialog always lets the user name a file that does not exist yet
    // (FileMustExist does not apply to it).
    virtual bool saveFile(QWidget *owner, FileDialogOptions &options) = 0;
    // True when the user confirmed: font is then the chosen name and size.
    virtual bool chooseFont(QWidget *owner, FontChoice &font) = 0;
};

// The process-wide service. Passing nullptr restores the Qt implementation.
FileDialogService &fileDialogs();
void setFileDialogs(FileDialogService *service);

// A filter "description|pattern|..." as Qt name filters
// ("description (mask mask)"), one per entry, in order.
QStringList qtNameFilters(const QString &filter);
// The chosen name with the default extension added when it has no suffix.
QString withDefaultExtension(const QString &fileName, const QString &defaultExt);
