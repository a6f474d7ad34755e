#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;

// One item of a main or popup menu: component name (objectName), caption with its "&"
// mnemonic, shortcut, enabled state, a click handler, and, when it has items of its own,
// an opening handler that runs before its submenu opens and before a shortcut of one of
// its items is carried out.
//
// The shortcut is only shown here (as the text after a tab in the menu entry); carrying
// it out is TMenuRouter's job, so Qt's own shortcut machinery never fires for it.
//
// Items are owned by their parent item; a window owns its TMainMenu / TPopupMenu roots.
class TMenuItem : public QObject
{
    Q_OBJECT
public:
    // The handler's argument is the sender: the item that was chosen (or whose menu opens).
    using Handler = std::function<void(QObject *sender)>;

    // A new item appended to the items of parentItem (nullptr: a free item).
    TMenuItem(const QString &name, const QString &caption, TMenuItem *parentItem);
    ~TMenuItem() override;

    // Appends a new item; returns it (owned by this item).
    TMenuItem *add(const QString &name, const QString &caption,
                   const QKeySequence &shortCut = {}, Handler onClick = {});
    // Appends a separator line ("-").
    TMenuItem *addSeparator(const QString &name);

    QString caption() const { return Caption; }
    void setCaption(const QString &caption);
    QKeySequence shortCut() const { return ShortCut; }
    void setShortCut(const QKeySequence &shortCut);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    bool isVisible() const;
    void setVisible(bool visible);
    bool isChecked() const;
    void setChecked(bool checked);
    // The hint shown in the status tip and tool tip.
    QString hint() const;
    void setHint(const QString &hint);
    bool isSeparator() const { return Separator; }

    void setOnClick(Handler handler) { OnClick = std::move(handler); }
    void setOnOpen(Handler handler) { OnOpen = std::move(handler); }
    bool hasOnClick() const { return bool(OnClick); }
    // Runs the click handler with this item as sender (what choosing the item does).
    void click();
    // Runs the opening handler with this item as sender.
    void runOnOpen();

    TMenuItem *parentItem() const { return ParentItem; }
    const QList<TMenuItem *> &items() const { return Items; }
    int count() const { return int(Items.size()); }
    TMenuItem *item(int index) const { return Items.value(index); }
    // The item with that component name among all items below this one (depth first).
    TMenuItem *find(const QString &name) const;
    // Removes and frees every item below this one (safe from inside one of their handlers).
    void clear();

    // The action that shows this item in its parent's menu.
    QAction *action() const { return Action; }
    // The submenu of this item; created on first use.
    QMenu *menu();

protected:
    // Where a new child's action is shown; the main menu's root puts it into its menu bar.
    virtual void showChildAction(QAction *childAction);
    virtual void hideChildAction(QAction *childAction);

private:
    void updateText();
    void detach(TMenuItem *child);

    QString Caption;
    QKeySequence ShortCut;
    bool Separator = false;
    Handler OnClick;
    Handler OnOpen;
    TMenuItem *ParentItem = nullptr;
    QList<TMenuItem *> Items;
    QAction *Action = nullptr;
    QMenu *SubMenu = nullptr;
    bool Destroying = false;
};
