#pragma once

#include "platform/MenuItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QPoint;

// A popup (context) menu: opens on the right button or the menu key over the controls it is
// attached to; its opening handler (setOnOpen) runs first. Its shortcuts act while one of
// those controls (or a child of one) has the keyboard focus: MenuRouter gives them
// precedence over the main menu.
class PopupMenu : public MenuItem
{
    Q_OBJECT
public:
    PopupMenu(const QString &name, QObject *owner);
    ~PopupMenu() override;

    // Makes this the popup menu of control (its context menu, and the claimer of its keys).
    void attachTo(QWidget *control);
    // Opens the menu at a global screen position (the opening handler runs first).
    void popup(const QPoint &globalPos);

private:
    QList<QPointer<QWidget>> attachedControls; // those whose context-menu request is connected
};
