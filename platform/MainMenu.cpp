/*
 * Shows the root's child items in a menu bar instead of a submenu, by overriding the two hooks
 * through which MenuItem shows and hides them.
 */
#include "platform/MainMenu.h"

#include "platform/MenuRouter.h"

#include <QAction>
#include <QMenuBar>

MainMenu::MainMenu(const QString &name, QWidget *window)
    : MenuItem(name, QString(), nullptr), menuBarWidget(new QMenuBar(window))
{
    menuBarWidget->setObjectName(name);
    // The base constructor accepts only an item as parent, so the window becomes the owner here.
    setParent(window);
    if (window)
        connect(window, &QObject::destroyed, this, [this] { menuBarWidget = nullptr; });
}

MainMenu::~MainMenu()
{
    if (MenuRouter::instance().mainMenu() == this)
        MenuRouter::instance().setMainMenu(nullptr);
}

QMenuBar *MainMenu::menuBar() const
{
    return menuBarWidget;
}

void MainMenu::showChildAction(QAction *childAction)
{
    if (menuBarWidget)
        menuBarWidget->addAction(childAction);
}

void MainMenu::hideChildAction(QAction *childAction)
{
    if (menuBarWidget)
        menuBarWidget->removeAction(childAction);
}
