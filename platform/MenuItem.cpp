#include "platform/MenuItem.h"

#include <QAction>
#include <QMenu>

TMenuItem::TMenuItem(const QString &name, const QString &caption, TMenuItem *parentItem)
    : QObject(parentItem), Caption(caption), ParentItem(parentItem)
{
    setObjectName(name);
    Action = new QAction(this);
    Action->setObjectName(name);
    // The shortcut is carried out by the router; the action never gets a QKeySequence.
    Action->setShortcutContext(Qt::WidgetShortcut);
    updateText();
    connect(Action, &QAction::triggered, this, [this] { click(); });
    if (ParentItem) {
        ParentItem->Items.append(this);
        ParentItem->showChildAction(Action);
    }
}

TMenuItem::~TMenuItem()
{
    Destroying = true;
    const QList<TMenuItem *> children = Items;
    Items.clear();
    qDeleteAll(children);
    if (ParentItem && !ParentItem->Destroying)
        ParentItem->detach(this);
    delete SubMenu;
}

TMenuItem *TMenuItem::add(const QString &name, const QString &caption,
                          const QKeySequence &shortCut, Handler onClick)
{
    auto *child = new TMenuItem(name, caption, this);
    child->setShortCut(shortCut);
    child->setOnClick(std::move(onClick));
    return child;
}

TMenuItem *TMenuItem::addSeparator(const QString &name)
{
    auto *child = new TMenuItem(name, QStringLiteral("-"), this);
    child->Separator = true;
    child->Action->setSeparator(true);
    child->updateText();
    return child;
}

void TMenuItem::setCaption(const QString &caption)
{
    Caption = caption;
    updateText();
}

void TMenuItem::setShortCut(const QKeySequence &shortCut)
{
    ShortCut = shortCut;
    updateText();
}

bool TMenuItem::isEnabled() const { return Action->isEnabled(); }
void TMenuItem::setEnabled(bool enabled) { Action->setEnabled(enabled); }
bool TMenuItem::isVisible() const { return Action->isVisible(); }
void TMenuItem::setVisible(bool visible) { Action->setVisible(visible); }
bool TMenuItem::isChecked() const { return Action->isChecked(); }

void TMenuItem::setChecked(bool checked)
{
    Action->setCheckable(true);
    Action->setChecked(checked);
}

QString TMenuItem::hint() const { return Action->statusTip(); }

void TMenuItem::setHint(const QString &hint)
{
    Action->setStatusTip(hint);
    Action->setToolTip(hint);
}

void TMenuItem::click()
{
    if (!OnClick)
        return;
    // The handler may free this item (a rebuilt submenu): run a copy.
    const Handler handler = OnClick;
    handler(this);
}

void TMenuItem::runOnOpen()
{
    if (!OnOpen)
        return;
    const Handler handler = OnOpen;
    handler(this);
}

TMenuItem *TMenuItem::find(const QString &name) const
{
    for (TMenuItem *child : Items) {
        if (child->objectName() == name)
            return child;
        if (TMenuItem *found = child->find(name))
            return found;
    }
    return nullptr;
}

void TMenuItem::clear()
{
    const QList<TMenuItem *> children = Items;
    Items.clear();
    for (TMenuItem *child : children) {
        hideChildAction(child->Action);
        child->ParentItem = nullptr;
        child->deleteLater();
    }
}

QMenu *TMenuItem::menu()
{
    if (!SubMenu) {
        SubMenu = new QMenu;
        SubMenu->setObjectName(objectName() + QStringLiteral("Menu"));
        // Opening the submenu runs the opening handler, as a shortcut of one of its items does.
        connect(SubMenu, &QMenu::aboutToShow, this, [this] { runOnOpen(); });
        Action->setMenu(SubMenu);
    }
    return SubMenu;
}

void TMenuItem::showChildAction(QAction *childAction)
{
    menu()->addAction(childAction);
}

void TMenuItem::hideChildAction(QAction *childAction)
{
    if (SubMenu)
        SubMenu->removeAction(childAction);
}

void TMenuItem::updateText()
{
    if (Separator) {
        Action->setText(QString()); // a separator with a text is drawn as a titled section
        return;
    }
    QString text = Caption;
    if (!ShortCut.isEmpty())
        text += QLatin1Char('\t') + ShortCut.toString(QKeySequence::NativeText);
    Action->setText(text);
}

void TMenuItem::detach(TMenuItem *child)
{
    Items.removeOne(child);
    hideChildAction(child->Action);
}
