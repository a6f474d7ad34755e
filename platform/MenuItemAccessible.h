#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

class MenuItem;
class QAction;
class QWidget;

// What a screen reader sees of one menu item: its caption as the name
// (without the "&" and without the shortcut the menu shows after it) and
// the shortcut as the item's own shortcut, as Qt gives them for an action
// that carries its shortcut itself. Our actions never do (MenuRouter carries
// the shortcuts out), so Qt's own view of them would read the shortcut text
// as part of the name and offer only the mnemonic. Otherwise it answers as
// Qt's menu items do: role, states, place, the submenu as its child, and
// the press and show-menu actions.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit MenuItemAccessible(QAction *action);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    MenuItem *item() const;
    // The menu or the menu bar that shows the item.
    QWidget *owner() const;

    QPointer<QAction> shown;
};

// Registers MenuItemAccessible for the actions of every MenuItem (once;
// later calls do nothing). The program does it at start-up.
void installMenuAccessibility();
