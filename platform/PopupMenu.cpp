#include "platform/PopupMenu.h"

#include "platform/MenuRouter.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QWidget>

TPopupMenu::TPopupMenu(const QString &name, QObject *owner)
    : TMenuItem(name, QString(), nullptr)
{
    setParent(owner);
    menu()->setObjectName(name);
}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::attachTo(QWidget *control)
{
    TMenuRouter::instance().attachPopup(control, this);
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    Controls.removeAll(nullptr);
    if (Controls.contains(control))
        return;
    Controls.append(control);
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint &pos) {
                if (TMenuRouter::instance().popupOf(control) != this)
                    return;
                // A scroll area reports the position in its viewport's coordinates.
                auto *area = qobject_cast<QAbstractScrollArea *>(control);
                popup(area ? area->viewport()->mapToGlobal(pos) : control->mapToGlobal(pos));
            });
}

void TPopupMenu::popup(const QPoint &globalPos)
{
    // QMenu::aboutToShow runs the opening handler.
    menu()->popup(globalPos);
}
