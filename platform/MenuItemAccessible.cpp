/*
 * Gives assistive tools their view of the QActions that belong to a MenuItem. Once the factory is
 * installed, Qt calls it when it needs an interface for an object, and it answers only for an
 * action whose parent is a MenuItem. Names, shortcuts and hints are then read from that MenuItem,
 * while state, place and submenu come from the action and from the menu or menu bar showing it.
 * Nothing is cached, so each query reflects the present state. The action is held by a QPointer
 * and may vanish before the interface does, which is why the methods test it first.
 */
#include "platform/MenuItemAccessible.h"

#include "platform/MenuItem.h"

#include <QAccessible>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace {

// The caption as read aloud: "&&" is an ampersand, a single "&" marks the
// mnemonic and is not read.
QString withoutMnemonicMark(const QString &caption)
{
    // "ファイル(&F)" becomes "ファイル(F)" and "A && B" becomes "A & B". A lone "&" at the very end is
    // dropped.
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                out += u'&';
            // Steps onto the character after the mark, which is dealt with here; the loop's own
            // increment then passes it, so the second "&" of a pair is not taken for a new mark.
            ++i;
            if (i < caption.size() && caption[i] != u'&')
                out += caption[i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

QAccessibleInterface *menuItemFactory(const QString &className, QObject *object)
{
    // Qt asks with the class name of the object and then of its base classes in turn, so a
    // subclass of QAction is caught when the walk reaches QAction. A null result leaves the object
    // to Qt's own handling.
    if (className != QLatin1String("QAction"))
        return nullptr;
    auto *action = qobject_cast<QAction *>(object);
    if (action && qobject_cast<MenuItem *>(action->parent()))
        return new MenuItemAccessible(action);
    return nullptr;
}

} // namespace

MenuItemAccessible::MenuItemAccessible(QAction *action) : shown(action) {}

MenuItem *MenuItemAccessible::item() const { return shown ? qobject_cast<MenuItem *>(shown->parent()) : nullptr; }

QWidget *MenuItemAccessible::owner() const
{
    if (!shown)
        return nullptr;
    // The associated objects are those the action was added to, and they need not be menus. The
    // first menu or menu bar wins; an action not yet shown in one has no owner, and so no parent,
    // window or place.
    for (QObject *o : shown->associatedObjects())
        if (qobject_cast<QMenu *>(o) || qobject_cast<QMenuBar *>(o))
            return static_cast<QWidget *>(o);
    return nullptr;
}

bool MenuItemAccessible::isValid() const { return shown && item(); }
QObject *MenuItemAccessible::object() const { return shown; }

QWindow *MenuItemAccessible::window() const
{
    QWidget *w = owner();
    return w ? w->window()->windowHandle() : nullptr;
}

QAccessibleInterface *MenuItemAccessible::parent() const
{
    QWidget *w = owner();
    return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

QAccessibleInterface *MenuItemAccessible::child(int index) const
{
    if (index == 0 && shown && shown->menu())
        return QAccessible::queryAccessibleInterface(shown->menu());
    return nullptr;
}

int MenuItemAccessible::childCount() const { return shown && shown->menu() ? 1 : 0; }

int MenuItemAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Compares the objects behind the interfaces, so the answer fits child(), whose only index is
    // 0.
    return child && shown && shown->menu() && child->object() == shown->menu() ? 0 : -1;
}

QAccessibleInterface *MenuItemAccessible::childAt(int, int) const { return nullptr; }

QString MenuItemAccessible::text(QAccessible::Text type) const
{
    const MenuItem *i = item();
    if (!i || i->isSeparator())
        return QString();
    switch (type) {
    case QAccessible::Name:
        return withoutMnemonicMark(i->caption());
    case QAccessible::Accelerator:
        // The shortcut where there is one, else the mnemonic (Alt and the
        // marked letter), as Qt gives them.
        if (!i->shortCut().isEmpty())
            return i->shortCut().toString(QKeySequence::NativeText);
        // A caption without a mnemonic gives an empty sequence here, and so an empty text.
        return QKeySequence::mnemonic(i->caption()).toString(QKeySequence::NativeText);
    case QAccessible::Help:
    case QAccessible::Description:
        return i->hint();
    default:
        return QString();
    }
}

QRect MenuItemAccessible::rect() const
{
    QWidget *w = owner();
    QRect r;
    if (auto *menu = qobject_cast<QMenu *>(w))
        r = menu->actionGeometry(shown);
    else if (auto *bar = qobject_cast<QMenuBar *>(w))
        r = bar->actionGeometry(shown);
    // actionGeometry is relative to the menu or bar, while accessibility works in screen
    // coordinates. A null rectangle, from an action with no place, is left as it is.
    if (w && !r.isNull())
        r.moveTopLeft(w->mapToGlobal(r.topLeft()));
    return r;
}

QAccessible::Role MenuItemAccessible::role() const
{
    return shown && shown->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State MenuItemAccessible::state() const
{
    QAccessible::State s;
    QWidget *w = owner();
    if (!shown || !w || w->isHidden() || !shown->isVisible())
        s.invisible = true;
    if (shown) {
        // With no owner both casts give null, so the item is simply not focused.
        if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->activeAction() == shown)
            s.focused = true;
        else if (auto *bar = qobject_cast<QMenuBar *>(w); bar && bar->activeAction() == shown)
            s.focused = true;
        if (shown->isSeparator() || !shown->isEnabled())
            s.disabled = true;
        s.checkable = shown->isCheckable();
        s.checked = shown->isChecked();
        s.hasPopup = shown->menu() != nullptr;
        // Reads the disabled flag, so it has to come after the test that sets it.
        s.focusable = !s.disabled;
    }
    if (w && w->style()->styleHint(QStyle::SH_Menu_MouseTracking))
        s.hotTracked = true;
    return s;
}

void *MenuItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast to the action interface must happen before the pointer becomes void*: it is the
    // second base class, whose address within the object differs from that of the first.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}

QStringList MenuItemAccessible::actionNames() const
{
    if (!shown || !shown->isEnabled() || shown->isSeparator())
        return {};
    // An item offers one action at a time: one with a submenu can be opened, any other pressed.
    return {shown->menu() ? showMenuAction() : pressAction()};
}

void MenuItemAccessible::doAction(const QString &actionName)
{
    if (!shown || !shown->isEnabled())
        return;
    if (actionName == pressAction()) {
        shown->trigger();
        return;
    }
    if (actionName != showMenuAction() || !shown->menu())
        return;
    // Asking for the menu again while it is open closes it. Otherwise the submenu is not popped up
    // directly: its action is made the active one of the bar or menu that shows it.
    if (shown->menu()->isVisible()) {
        shown->menu()->hide();
    } else if (auto *bar = qobject_cast<QMenuBar *>(owner())) {
        bar->setActiveAction(shown);
    } else if (auto *menu = qobject_cast<QMenu *>(owner())) {
        menu->setActiveAction(shown);
    }
}

QStringList MenuItemAccessible::keyBindingsForAction(const QString &) const
{
    // The action name is ignored, as an item has one key text for whichever action it offers.
    // Separators have no text and so give an empty list.
    const QString keys = text(QAccessible::Accelerator);
    return keys.isEmpty() ? QStringList() : QStringList{keys};
}

void installMenuAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    QAccessible::installFactory(menuItemFactory);
    installed = true;
}
