/*
 * Keeps a tree of menu items, each with one QAction that stands for it in its parent's menu. The
 * constructor enters an item in its parent's list and has the parent show the action, which by
 * default creates the parent's submenu. Choosing the action leads to click(), and opening the
 * submenu leads to runOnOpen(). The list of children and the actions on display must change
 * together, which is what the constructor, clear() and detach() see to.
 */
#include "platform/MenuItem.h"

#include <QAction>
#include <QMenu>

MenuItem::MenuItem(const QString &name, const QString &caption, MenuItem *parentItem)
    : QObject(parentItem), captionText(caption), parentMenuItem(parentItem)
{
    setObjectName(name);
    shownAction = new QAction(this);
    shownAction->setObjectName(name);
    // The shortcut is carried out by the router; the action never gets a QKeySequence.
    shownAction->setShortcutContext(Qt::WidgetShortcut);
    updateText();
    connect(shownAction, &QAction::triggered, this, [this] { click(); });
    if (parentMenuItem) {
        parentMenuItem->childItems.append(this);
        parentMenuItem->showChildAction(shownAction);
    }
}

MenuItem::~MenuItem()
{
    // Set before the children are deleted: their destructors read it and skip detach(), which
    // would otherwise work on an item that is half destroyed.
    destroying = true;
    const QList<MenuItem *> children = childItems;
    childItems.clear();
    qDeleteAll(children);
    if (parentMenuItem && !parentMenuItem->destroying)
        parentMenuItem->detach(this);
    // The submenu was created without a parent, so it has to be freed here.
    delete subMenu;
}

MenuItem *MenuItem::add(const QString &name, const QString &caption,
                          const QKeySequence &shortCut, Handler onClick)
{
    auto *child = new MenuItem(name, caption, this);
    child->setShortCut(shortCut);
    child->setOnClick(std::move(onClick));
    return child;
}

MenuItem *MenuItem::addSeparator(const QString &name)
{
    auto *child = new MenuItem(name, QStringLiteral("-"), this);
    child->separator = true;
    child->shownAction->setSeparator(true);
    // The constructor ran before the flag was set and gave the action the text "-"; this second
    // call empties it.
    child->updateText();
    return child;
}

void MenuItem::setCaption(const QString &caption)
{
    captionText = caption;
    updateText();
}

void MenuItem::setShortCut(const QKeySequence &shortCut)
{
    shortCutKey = shortCut;
    updateText();
}

bool MenuItem::isEnabled() const { return shownAction->isEnabled(); }
void MenuItem::setEnabled(bool enabled) { shownAction->setEnabled(enabled); }
bool MenuItem::isVisible() const { return shownAction->isVisible(); }
void MenuItem::setVisible(bool visible) { shownAction->setVisible(visible); }
bool MenuItem::isChecked() const { return shownAction->isChecked(); }

void MenuItem::setChecked(bool checked)
{
    // Any call, even with false, makes the action checkable for good. From then on Qt flips the
    // check mark at each click before the click handler runs.
    shownAction->setCheckable(true);
    shownAction->setChecked(checked);
}

QString MenuItem::hint() const { return shownAction->statusTip(); }

void MenuItem::setHint(const QString &hint)
{
    shownAction->setStatusTip(hint);
    shownAction->setToolTip(hint);
}

void MenuItem::click()
{
    if (!clickHandler)
        return;
    // The handler may free this item (a rebuilt submenu): run a copy.
    const Handler handler = clickHandler;
    handler(this);
}

void MenuItem::runOnOpen()
{
    if (!openHandler)
        return;
    const Handler handler = openHandler;
    handler(this);
}

MenuItem *MenuItem::find(const QString &name) const
{
    for (MenuItem *child : childItems) {
        if (child->objectName() == name)
            return child;
        // A child's whole subtree is searched before its next sibling, so with duplicate names the
        // first in menu order is returned.
        if (MenuItem *found = child->find(name))
            return found;
    }
    return nullptr;
}

void MenuItem::clear()
{
    const QList<MenuItem *> children = childItems;
    childItems.clear();
    for (MenuItem *child : children) {
        hideChildAction(child->shownAction);
        // Without its parent link the child does not call detach() when it is deleted later, by
        // which time this item may have a new list.
        child->parentMenuItem = nullptr;
        child->deleteLater();
    }
}

QMenu *MenuItem::menu()
{
    if (!subMenu) {
        subMenu = new QMenu;
        subMenu->setObjectName(objectName() + QStringLiteral("Menu"));
        // Opening the submenu runs the opening handler, as a shortcut of one of its items does.
        connect(subMenu, &QMenu::aboutToShow, this, [this] { runOnOpen(); });
        shownAction->setMenu(subMenu);
    }
    return subMenu;
}

void MenuItem::showChildAction(QAction *childAction)
{
    menu()->addAction(childAction);
}

void MenuItem::hideChildAction(QAction *childAction)
{
    // Tests subMenu instead of calling menu(), which would create a submenu just to remove
    // something from it.
    if (subMenu)
        subMenu->removeAction(childAction);
}

void MenuItem::updateText()
{
    if (separator) {
        shownAction->setText(QString()); // a separator with a text is drawn as a titled section
        return;
    }
    QString text = captionText;
    if (!shortCutKey.isEmpty())
        text += QLatin1Char('\t') + shortCutKey.toString(QKeySequence::NativeText);
    shownAction->setText(text);
}

// Called from the child's destructor, while its action still exists: the action is freed later,
// with the child's QObject part.
void MenuItem::detach(MenuItem *child)
{
    childItems.removeOne(child);
    hideChildAction(child->shownAction);
}
