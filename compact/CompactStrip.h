#pragma once

#include "compact/CompactRules.h"
#include "editing/EditCommands.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class CompactHost;
class Document;
class MenuItem;
class PopupMenu;
class TextEdit;
class Settings;
class TrayIcon;

// The strip's popup menu and its items, and the tray icon menu's items.
struct CompactStripMenus
{
    MenuItem *caretLineItem = nullptr, *stripOpenItem = nullptr, *stripSaveItem = nullptr, *stripHistoryMenu = nullptr,
              *stripReopenAsMenu = nullptr,
              *stripUndoItem = nullptr, *stripCopyItem = nullptr, *stripCutItem = nullptr, *stripPasteItem = nullptr,
              *stripDeleteItem = nullptr, *stripSelectAllItem = nullptr, *stripFileStartItem = nullptr,
              *stripFileEndItem = nullptr, *stripFindItem = nullptr, *stripFindNextItem = nullptr,
              *stripHelpItem = nullptr, *stripSettingsItem = nullptr, *placeMenu = nullptr, *placeTopItem = nullptr,
              *placeBottomItem = nullptr, *placeTopLeftItem = nullptr, *placeBottomLeftItem = nullptr,
              *placeTopRightItem = nullptr, *placeBottomRightItem = nullptr, *minimizeItem = nullptr,
              *leaveModeItem = nullptr, *stripExitItem = nullptr;
    MenuItem *trayHelpItem = nullptr, *trayAboutItem = nullptr, *traySettingsItem = nullptr,
              *trayRestoreItem = nullptr, *trayLeaveModeItem = nullptr, *trayExitItem = nullptr;
};

// The compact strip: a borderless, one-line window with a thin sizing frame
// that holds the document while the compact mode shows. Everything is
// reached through its popup menu and the notification-area icon's menu.
class CompactStrip : public QWidget
{
    Q_OBJECT
public:
    explicit CompactStrip(CompactHost &host, QWidget *owner = nullptr);
    ~CompactStrip() override;

    // Thickness of the sizing frame around the editor, in pixels.
    static constexpr int frameWidth = 3;
    // The outer width before any placement: a client 237 wide.
    static constexpr int designWidth = 237 + 2 * frameWidth;

    // The height of the client area (inside the frame), the editor filling it.
    void setClientHeight(int height);
    int clientHeight() const;

    // Places and sizes the strip by a placement code; the height stays.
    void moveToPlacement(quint32 code);
    // compactTop, compactLeft, compactWidth := the strip's outer geometry.
    void storeGeometry();
    // The work area or the screen changed: the strip goes to its placement
    // in the new work area (the free placement only stays inside the screen).
    void followWorkArea();

    // The strip's history submenu "開き直す(&R)".
    void buildStripHistoryMenu(const QStringList &list, int maxHistory);

    // ---- Event handlers and commands ---------------------------------------
    void stripEditorChanged();
    void stripEditorKeyDown(quint16 &key, Qt::KeyboardModifiers shift);
    void stripEditorKeyUp(quint16 &key, Qt::KeyboardModifiers shift);
    void stripEditorSelectionChanged();
    void updateStripMenu();
    void updateTrayMenu();
    // The compact popup's open command, and a history item's.
    void openFile();
    void openHistoryItem(QObject *item);
    void save();
    // Undo, copy, cut, paste, delete, select all and the jumps to the text's
    // ends, as the strip's popup carries them out.
    EditCommands &editCommands() { return *commands; }
    void openFindDialog();
    void findNext();
    void showHelp();
    void showSettingsDialog();
    void showAbout();
    // What the six items of 再配置 do, each with its placement code.
    void placeStripAt(quint32 code);
    void hideToTray();
    void showStrip();
    void leaveMode();
    void quitProgram();
    void showFromTray();

    // The caret hint shown as the strip's tool tip, "12行目:5文字目".
    QString caretHint() const { return toolTip(); }

    // ---- What the main window does to the strip ----------------------------
    // The strip's editor, whose font, colours, length limit and wrapping the
    // main window sets.
    TextEdit *editor() const { return stripEditor; }
    // The strip's editor shows the document (the compact mode begins); its
    // changes meanwhile are the program's, not the user's edits.
    void showDocument(std::shared_ptr<Document> document);
    // The strip lets the document go, keeping an empty one of its own.
    void releaseDocument();
    // lastKey := 0: the next selection counts as no keyboard selection.
    void resetLastKey() { lastKey = 0; }
    // Shows or removes the notification-area icon; throws PlatformError when
    // the desktop has no tray to take it.
    void setTrayIconVisible(bool visible);

    // ---- For tests --------------------------------------------------------------
    const CompactStripMenus &menuItems() const { return menus; }
    const TrayIcon *trayIcon() const { return tray; }
    // The key the strip's editor last reported as pressed.
    quint16 lastKeyCode() const { return lastKey; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void buildMenus();
    // Runs an open that loads into the strip's editor, then shows its start.
    void openInStrip(const std::function<void()> &open);
    void onShown();
    void onResized();
    void markModified();
    FrameHit frameHit(QPoint pos) const;

    TextEdit *stripEditor = nullptr;
    PopupMenu *stripMenu = nullptr;
    TrayIcon *tray = nullptr;
    PopupMenu *trayMenu = nullptr;
    CompactStripMenus menus;

    quint16 lastKey = 0;
    bool indentArmed = true;
    bool indentInProgress = false;
    // The program, not the user, changes the text (an open, the switch of
    // documents): the change marks nothing.
    bool loading = false;

    CompactHost &host;
    Settings &settings;
    std::unique_ptr<EditCommands> commands;
};
