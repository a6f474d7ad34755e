/*
 * Resolves a dialog's parent window through ordered fallbacks; the last climbs the QObject
 * parents, since the dialog object itself need not be a widget.
 */
#include "dialogs/DialogOwner.h"

#include <QApplication>
#include <QWidget>

QWidget *dialogOwner(QWidget *requested, const QObject *dialog)
{
    if (requested)
        return requested;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QObject *o = dialog ? dialog->parent() : nullptr; o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<QWidget *>(o)->window();
    }
    return nullptr;
}
