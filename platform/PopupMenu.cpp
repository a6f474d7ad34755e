/*
 * Opens a context menu over the controls it is attached to, as long as MenuRouter still names it
 * as the popup of that control.
 */
#include "platform/PopupMenu.h"

#include "platform/MenuRouter.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QWidget>

PopupMenu::PopupMenu(const QString &name, QObject *owner)
    : MenuItem(name, QString(), nullptr)
{
    setParent(owner);
    menu()->setObjectName(name);
}

PopupMenu::~PopupMenu() = default;

void PopupMenu::attachTo(QWidget *control)
{
    MenuRouter::instance().attachPopup(control, this);
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    attachedControls.removeAll(nullptr);
    // A second connection would open the menu twice for one request.
    if (attachedControls.contains(control))
        return;
    attachedControls.append(control);
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint &pos) {
                // The connection stays when another menu takes over the control, so the menu that
                // was replaced must ignore the request.
                if (MenuRouter::instance().popupOf(control) != this)
                    return;
                // A scroll area reports the position in its viewport's coordinates.
                auto *area = qobject_cast<QAbstractScrollArea *>(control);
                popup(area ? area->viewport()->mapToGlobal(pos) : control->mapToGlobal(pos));
            });
}

void PopupMenu::popup(const QPoint &globalPos)
{
    // QMenu::aboutToShow runs the opening handler.
    menu()->popup(globalPos);
}
