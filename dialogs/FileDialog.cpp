#include "dialogs/FileDialog.h"

#include "dialogs/DialogOwner.h"
#include "platform/FileDialogs.h"

#include <QFileInfo>

FileDialog::FileDialog(Kind kind, const QString &name, const FileDialogOptions &design, QObject *parent)
    : QObject(parent)
    , dialogKind(kind)
    , config(design)
{
    setObjectName(name);
}

bool FileDialog::execute(QWidget *owner)
{
    FileDialogOptions request = config;
    // The initial directory decides where the dialog opens; the last file
    // name is offered by name only, so that a path kept from an earlier use
    // does not lead the dialog elsewhere.
    if (!request.initialDir.isEmpty() && !request.fileName.isEmpty())
        request.fileName = QFileInfo(request.fileName).fileName();

    FileDialogService &service = fileDialogs();
    QWidget *over = dialogOwner(owner, this);
    const bool confirmed = dialogKind == Kind::Open ? service.openFile(over, request)
                                                    : service.saveFile(over, request);
    if (!confirmed)
        return false;
    config.fileName = request.fileName;
    config.filterIndex = request.filterIndex;
    return true;
}
