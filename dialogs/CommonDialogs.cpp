#include "dialogs/CommonDialogs.h"

#include "dialogs/FileDialog.h"
#include "dialogs/FontDialog.h"
#include "platform/Fonts.h"

#include <QWidget>

namespace {

FileDialogOptions openDesign()
{
    FileDialogOptions o;
    o.filter = QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|HTML文章(*.html,*.htm)|*.html;*.htm|すべてのﾌｧｲﾙ(*.*)|*.*");
    o.filterIndex = 1;
    o.defaultExt = QStringLiteral("txt");
    o.options = FileDialogOptions::HideReadOnly | FileDialogOptions::EnableSizing;
    return o;
}

// The save dialog also carries FileMustExist; the dialog service never
// applies it to a save, so an untitled document can be given a new name.
// Choosing an existing file replaces it without a further question.
FileDialogOptions saveDesign()
{
    FileDialogOptions o;
    o.filter = QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|すべてのﾌｧｲﾙ(*.*)|*.*");
    o.filterIndex = 1;
    o.defaultExt = QStringLiteral("txt");
    o.options = FileDialogOptions::HideReadOnly | FileDialogOptions::PathMustExist
              | FileDialogOptions::FileMustExist | FileDialogOptions::NoReadOnlyReturn
              | FileDialogOptions::EnableSizing
              // Replacing another file by a slip of the mouse loses it: ask first.
              | FileDialogOptions::OverwritePrompt;
    return o;
}

} // namespace

CommonDialogs::CommonDialogs(QWidget *owner)
    : QObject(owner)
    , theOpenDialog(new FileDialog(FileDialog::Kind::Open, QStringLiteral("OpenDialog"), openDesign(), this))
    , theSaveDialog(new FileDialog(FileDialog::Kind::Save, QStringLiteral("SaveDialog"), saveDesign(), this))
    , theFontDialog(new FontDialog({QStringLiteral("ＭＳ Ｐゴシック"), fontSizeFromHeight(-12)}, this))
{
    setObjectName(QStringLiteral("commonDialogs"));
}
