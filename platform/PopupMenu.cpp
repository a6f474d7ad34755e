#include "platform/PopupMenu.h"

#include "platform/MenuRouter.h"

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
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint &pos) {
                if (TMenuRouter::instance().popupOf(control) == this)
                    popup(control->mapToGlobal(pos));
            });
}

void TPopupMenu::popup(const QPoint &globalPos)
{
    // QMenu::aboutToShow runs the opening handler.
    menu()->popup(globalPos);
}
