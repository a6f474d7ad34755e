#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;

// One item of a main or popup menu: name (objectName), caption with its "&"
// mnemonic, shortcut, enabled state, a click handler, and, when it has items of its own,
// an opening handler that runs before its submenu opens and before a shortcut of one of
// its items is carried out.
//
// The shortcut is only shown here (as the text after a tab in the menu entry); carrying
// it out is MenuRouter's job, so Qt's own shortcut machinery never fires for it.
//
// Items are owned by their parent item; a window owns its MainMenu / PopupMenu roots.
class MenuItem : public QObject
{
    Q_OBJECT
public:
    // The handler's argument is the sender: the item that was chosen (or whose menu opens).
    using Handler = std::function<void(QObject *sender)>;

    // A new item appended to the items of parentItem (nullptr: a free item).
    MenuItem(const QString &name, const QString &caption, MenuItem *parentItem);
    ~MenuItem() override;

    // Appends a new item; returns it (owned by this item).
    MenuItem *add(const QString &name, const QString &caption,
                   const QKeySequence &shortCut = {}, Handler onClick = {});
    // Appends a separator line ("-").
    MenuItem *addSeparator(const QString &name);

    QString caption() const { return captionText; }
    void setCaption(const QString &caption);
    QKeySequence shortCut() const { return shortCutKey; }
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
    bool isSeparator() const { return separator; }

    void setOnClick(Handler handler) { clickHandler = std::move(handler); }
    void setOnOpen(Handler handler) { openHandler = std::move(handler); }
    bool hasOnClick() const { return bool(clickHandler); }
    // Runs the click handler with this item as sender (what choosing the item does).
    void click();
    // Runs the opening handler with this item as sender.
    void runOnOpen();

    MenuItem *parentItem() const { return parentMenuItem; }
    const QList<MenuItem *> &items() const { return childItems; }
    int count() const { return int(childItems.size()); }
    MenuItem *item(int index) const { return childItems.value(index); }
    // The item with that name among all items below this one (depth first).
    MenuItem *find(const QString &name) const;
    // Removes and frees every item below this one (safe from inside one of their handlers).
    void clear();

    // The action that shows this item in its parent's menu.
    QAction *action() const { return shownAction; }
    // The submenu of this item; created on first use.
    QMenu *menu();

protected:
    // Where a new child's action is shown; the main menu's root puts it into its menu bar.
    virtual void showChildAction(QAction *childAction);
    virtual void hideChildAction(QAction *childAction);

private:
    void updateText();
    void detach(MenuItem *child);

    QString captionText;
    QKeySequence shortCutKey;
    bool separator = false;
    Handler clickHandler;
    Handler openHandler;
    MenuItem *parentMenuItem = nullptr;
    QList<MenuItem *> childItems;
    QAction *shownAction = nullptr;
    QMenu *subMenu = nullptr;
    bool destroying = false;
};
