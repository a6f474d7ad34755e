#include "platform/MenuRouter.h"

#include "platform/MainMenu.h"
#include "platform/PopupMenu.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

QKeyCombination combinationOf(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = event.modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return QKeyCombination(mods, Qt::Key(event.key()));
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
    case Qt::Key_AltGr: case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock:
    case Qt::Key_unknown: case 0:
        return true;
    default:
        return false;
    }
}

// Qt's own text fields come with a context menu of their own (undo, redo, cut, copy,
// paste, select all): those keys edit the field rather than the document. An
// editable combo box keeps the focus itself and hands the keys to its field.
bool standardFieldClaims(const QWidget *focus, QKeyCombination key)
{
    const auto *combo = qobject_cast<const QComboBox *>(focus);
    const bool field = (combo && combo->isEditable()) || qobject_cast<const QLineEdit *>(focus)
        || qobject_cast<const QAbstractSpinBox *>(focus)
        || qobject_cast<const QTextEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus);
    if (!field)
        return false;
    QKeyEvent probe(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    for (QKeySequence::StandardKey standard :
         {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy,
          QKeySequence::Paste, QKeySequence::SelectAll}) {
        if (probe.matches(standard))
            return true;
    }
    return false;
}

bool insideWidget(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

} // namespace

MenuRouter::MenuRouter(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("MenuRouter"));
    qApp->installEventFilter(this);
}

MenuRouter &MenuRouter::instance()
{
    static QPointer<MenuRouter> router;
    if (!router)
        router = new MenuRouter(qApp);
    return *router;
}

void MenuRouter::setMainMenu(MainMenu *menu)
{
    routedMainMenu = menu;
}

MainMenu *MenuRouter::mainMenu() const
{
    return routedMainMenu;
}

void MenuRouter::attachPopup(QWidget *control, PopupMenu *menu)
{
    if (!control)
        return;
    if (!menu) {
        popups.remove(control);
        return;
    }
    if (!popups.contains(control))
        connect(control, &QObject::destroyed, this,
                [this, control] { popups.remove(control); });
    popups.insert(control, menu);
}

PopupMenu *MenuRouter::popupOf(const QWidget *control) const
{
    return popups.value(control);
}

MenuItem *MenuRouter::findShortCut(const MenuItem *root, QKeyCombination key)
{
    if (!root)
        return nullptr;
    for (MenuItem *item : root->items()) {
        if (item->isSeparator() || !item->isVisible())
            continue;
        const QKeySequence seq = item->shortCut();
        if (seq.count() == 1 && seq[0] == key)
            return item;
        if (MenuItem *found = findShortCut(item, key))
            return found;
    }
    return nullptr;
}

MenuItem *MenuRouter::claimingRoot(QWidget *focus, QKeyCombination key, MenuItem **item) const
{
    *item = nullptr;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && focus && !insideWidget(focus, modal))
        return nullptr;
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (PopupMenu *popup = popups.value(w)) {
            if ((*item = findShortCut(popup, key)))
                return popup;
        }
        if (w == modal)
            return nullptr; // no main menu inside a modal dialog
    }
    if (modal || standardFieldClaims(focus, key))
        return nullptr;
    if ((*item = findShortCut(routedMainMenu, key)))
        return routedMainMenu;
    return nullptr;
}

MenuItem *MenuRouter::itemFor(QWidget *focus, QKeyCombination key) const
{
    MenuItem *item = nullptr;
    claimingRoot(focus, key, &item);
    return item;
}

bool MenuRouter::dispatch(QWidget *focus, QKeyCombination key)
{
    MenuItem *found = nullptr;
    if (!claimingRoot(focus, key, &found))
        return false;

    // The menus leading to the item, outermost first; each opening handler may change the
    // enabled state of what follows, or rebuild items, so everything is re-checked after.
    QList<QPointer<MenuItem>> chain;
    for (MenuItem *m = found->parentItem(); m; m = m->parentItem())
        chain.prepend(m);
    QPointer<MenuItem> item = found;
    for (const QPointer<MenuItem> &menu : chain) {
        if (!menu || !item)
            return true;
        menu->runOnOpen();
    }
    if (!item)
        return true;
    for (const MenuItem *m = item; m; m = m->parentItem()) {
        if (m->parentItem() && (!m->isEnabled() || !m->isVisible()))
            return true; // a disabled item's shortcut does nothing
    }
    item->click();
    return true;
}

bool MenuRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Key events reach the window first and then its focus widget; open menus keep theirs.
    if (!widget || qobject_cast<QMenu *>(widget) || qobject_cast<QMenuBar *>(widget))
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    if (isModifierKey(keyEvent->key()))
        return false;
    const QKeyCombination key = combinationOf(*keyEvent);
    if (type == QEvent::ShortcutOverride) {
        // Accepting the override turns the key into a key press for us below, and keeps
        // Qt's own shortcuts (menu-bar mnemonics aside) from acting on it.
        if (!itemFor(widget, key))
            return false;
        event->accept();
        return true;
    }
    return dispatch(widget, key);
}
