#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QObject>
#include <QPointer>

class QWidget;
class MainMenu;
class MenuItem;
class PopupMenu;

// The one shortcut router of the program (an event filter on the application).
// For a key pressed in any window of the program:
//  1. the popup menus attached to the focused control and to its parents, nearest first,
//     then the main menu, are asked in turn; the first that has an item with that shortcut
//     claims the key (Qt's standard text fields claim their own editing keys: undo, redo,
//     cut, copy, paste, select all);
//  2. within the claiming menu the first item in menu order with that shortcut receives it;
//  3. the opening handlers of the menus that lead to that item run first, outermost first;
//  4. then the item runs its click handler if it and the menus above it are enabled and
//     visible; otherwise the key does nothing. Either way the key is used up.
// The main menu works also while its window is hidden; while a modal dialog is open only
// popup menus of controls inside it act.
class MenuRouter : public QObject
{
    Q_OBJECT
public:
    static MenuRouter &instance();

    // The main menu whose shortcuts act in every window (nullptr: none).
    void setMainMenu(MainMenu *menu);
    MainMenu *mainMenu() const;
    // Done by PopupMenu::attachTo; nullptr removes the control's popup menu.
    void attachPopup(QWidget *control, PopupMenu *menu);
    PopupMenu *popupOf(const QWidget *control) const;

    // The item that would receive key when pressed in focus (before any opening handler runs).
    MenuItem *itemFor(QWidget *focus, QKeyCombination key) const;
    // Carries out key as if pressed in focus; true when a menu claimed it.
    bool dispatch(QWidget *focus, QKeyCombination key);

    // The first item below root, in menu order, with that shortcut; visible items only.
    static MenuItem *findShortCut(const MenuItem *root, QKeyCombination key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit MenuRouter(QObject *parent);
    MenuItem *claimingRoot(QWidget *focus, QKeyCombination key, MenuItem **item) const;

    QPointer<MainMenu> routedMainMenu;
    QHash<const QWidget *, QPointer<PopupMenu>> popups;
};
