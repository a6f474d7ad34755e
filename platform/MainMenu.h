#pragma once

#include "platform/MenuItem.h"

class QMenuBar;
class QWidget;

// A window's main menu: its items are the menus of the menu bar ("ファイル(&F)", ...),
// each with an opening handler and items. Register it with MenuRouter so that its
// shortcuts work in every window of the program.
class MainMenu : public MenuItem
{
    Q_OBJECT
public:
    // Owned by window; the menu bar is created as a child of window (a QMainWindow takes it
    // with setMenuBar).
    MainMenu(const QString &name, QWidget *window);
    ~MainMenu() override;

    QMenuBar *menuBar() const;

protected:
    void showChildAction(QAction *childAction) override;
    void hideChildAction(QAction *childAction) override;

private:
    QPointer<QMenuBar> menuBarWidget;
};
