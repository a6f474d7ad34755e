#include "platform/MainMenu.h"

#include "platform/MenuRouter.h"

#include <QAction>
#include <QMenuBar>

TMainMenu::TMainMenu(const QString &name, QWidget *window)
    : TMenuItem(name, QString(), nullptr), Bar(new QMenuBar(window))
{
    Bar->setObjectName(name);
    setParent(window);
    if (window)
        connect(window, &QObject::destroyed, this, [this] { Bar = nullptr; });
}

TMainMenu::~TMainMenu()
{
    if (TMenuRouter::instance().mainMenu() == this)
        TMenuRouter::instance().setMainMenu(nullptr);
}

QMenuBar *TMainMenu::menuBar() const
{
    return Bar;
}

void TMainMenu::showChildAction(QAction *childAction)
{
    if (Bar)
        Bar->addAction(childAction);
}

void TMainMenu::hideChildAction(QAction *childAction)
{
    if (Bar)
        Bar->removeAction(childAction);
}
