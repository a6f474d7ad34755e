#include "dialogs/FontDialog.h"

#include "dialogs/DialogOwner.h"
#include "platform/FileDialogs.h"

TFontDialog::TFontDialog(const FontChoice &initial, QObject *parent)
    : QObject(parent)
    , current(initial)
{
    setObjectName(QStringLiteral("FontDialog"));
}

bool TFontDialog::execute(QWidget *owner)
{
    FontChoice chosen = current;
    if (!fileDialogs().chooseFont(dialogOwner(owner, this), chosen))
        return false;
    current = chosen;
    return true;
}
