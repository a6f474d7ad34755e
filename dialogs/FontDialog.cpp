/*
 * Runs the font choice on a copy of the kept font, so a cancelled run leaves what font() returns
 * untouched.
 */
#include "dialogs/FontDialog.h"

#include "dialogs/DialogOwner.h"
#include "platform/FileDialogs.h"

FontDialog::FontDialog(const FontChoice &initial, QObject *parent)
    : QObject(parent)
    , current(initial)
{
    setObjectName(QStringLiteral("FontDialog"));
}

bool FontDialog::execute(QWidget *owner)
{
    FontChoice chosen = current;
    if (!fileDialogs().chooseFont(dialogOwner(owner, this), chosen))
        return false;
    current = chosen;
    return true;
}
