#pragma once

#include "compact/CompactHost.h"
#include "editor/ActivationRules.h"
#include "navigation/NavigationHost.h"
#include "search/SearchHost.h"
#include "document/Document.h"
#include "document/DocumentFile.h"
#include "document/EncodingNames.h"
#include "document/JournalFormat.h"
#include "editing/CaretRules.h"
#include "editing/EditCommands.h"
#include "settings/SettingsFile.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class QLabel;
class AboutBox;
class CompactStrip;
class DebugWindow;
class CommonDialogs;
class ReplaceDialog;
class FindDialog;
class GoToLineDialog;
class MarksDialog;
class MainMenu;
class MenuItem;
class PopupMenu;
class TextEdit;
class Settings;
class JournalFile;
class RecoveryJournal;

// How a main window is set up: the settings file, the command line and the
// directory relative names are resolved against. The program takes them
// from the running process; tests give their own.
struct MainWindowSetup
{
    QString settingsPath;
    SettingsEnvironment environment;
    QStringList arguments; // the command line's parameters, without the program
    QString currentDir;    // empty when the system cannot name it
    QString journalDirectory; // where the recovery journal goes; empty: none is kept

    // argc and argv as the application object left them.
    static MainWindowSetup fromProcess(int argc, char **argv);
};

// The main window's menus and their items, and the popup's items.
struct MainWindowMenus
{
    MenuItem *fileMenu = nullptr, *newItem = nullptr, *openItem = nullptr, *saveItem = nullptr,
              *saveAsItem = nullptr, *reloadItem = nullptr, *historyMenu = nullptr, *exitItem = nullptr;
    // 文字コード(K) and its two submenus, one item per encoding (in documentEncodings' order).
    MenuItem *encodingMenu = nullptr, *reopenAsMenu = nullptr, *saveEncodingMenu = nullptr;
    MenuItem *editMenu = nullptr, *undoItem = nullptr, *copyItem = nullptr, *cutItem = nullptr,
              *pasteItem = nullptr, *deleteItem = nullptr, *selectAllItem = nullptr;
    MenuItem *searchMenu = nullptr, *findItem = nullptr, *findNextItem = nullptr,
              *replaceItem = nullptr, *replaceNextItem = nullptr, *goToLineItem = nullptr,
              *fileStartItem = nullptr, *fileEndItem = nullptr, *marksItem = nullptr,
              *addMarkItem = nullptr;
    MenuItem *viewMenu = nullptr, *settingsItem = nullptr, *compactModeItem = nullptr;
    MenuItem *helpMenu = nullptr, *helpItem = nullptr, *aboutItem = nullptr;
    MenuItem *popupUndoItem = nullptr, *popupCopyItem = nullptr, *popupCutItem = nullptr, *popupPasteItem = nullptr,
              *popupDeleteItem = nullptr, *popupSelectAllItem = nullptr;
};

// The main editor window: owns the document and the operations the other
// windows call (titles, open and save, the caret model, display settings).
class MainWindow : public QMainWindow, public CompactHost, public SearchHost, public NavigationHost
{
    Q_OBJECT
public:
    MainWindow(Settings &config, const MainWindowSetup &setup, QWidget *parent = nullptr);
    ~MainWindow() override;

    // ---- Document lifecycle ----------------------------------------------
    // True when the file was loaded.
    bool openDocument(const QString &path);
    void openWithDialog() override;
    // The save commands; each is true when the file was written. 上書き保存
    // first asks when another program changed the file; 名前を付けて保存
    // always asks for a name; the save prompts and the strip's save do
    // neither, asking for a name only for an untitled document.
    bool save();
    bool saveAs();
    bool saveWithoutDiskCheck() override;
    void openNewWindow();
    void reload();
    // 指定して開き直す: the file again from disk, read as the encoding given
    // (the save prompt first when the document is modified). True when it
    // was read; a file the encoding would not give back byte for byte is
    // left as it is shown, with a message.
    bool reopenAs(DocumentEncoding encoding) override;
    // 保存する文字コード: the encoding the next save writes; the document
    // counts as modified, since its file is not in it yet.
    void setSaveEncoding(DocumentEncoding encoding);
    void exitProgram() override;
    void updateFileMenu();
    void showHelp();
    void showAbout();
    void checkExternalChange();
    // Opens the first of dropped files (the whole path) as the shell's drop does.
    void openDroppedFiles(const QStringList &paths);
    void openHistoryItem(QObject *item) override;
    void buildHistoryMenu(const QStringList &list) override;
    void buildStripHistoryMenu(const QStringList &list) override;

    void updateTitle();
    void showModifiedTitle() override;

    // ---- Recovery journal ------------------------------------------------
    // The journal of the open document (it keeps nothing when the setup
    // names no folder for it).
    RecoveryJournal *recoveryJournal() const { return journal; }
    // Shows the document a journal of an instance that died gives back: its
    // text, file name, encoding and selection, marked modified; nothing is
    // written to the file. The journal goes on as this instance's own. The
    // caller shows the strip when the journal says it was shown.
    void restoreDocument(JournalFile file, const journal::Contents &contents);

    // ---- Path helpers --------------------------------------------------
    void setDocumentPath(const QString &path);
    // Size of the file in bytes; throws PlatformError when it cannot be read.
    qint64 measureFileSize(const QString &path) const;
    // The file differs from the one last opened or saved, in its size or its
    // modification time; throws PlatformError when it cannot be read.
    bool changedOnDisk(const QString &path) const;

    // ---- The open document ---------------------------------------------------
    // The document both editors show: its text, path and modified marks.
    Document &document() override;
    const Document &document() const;

    // ---- Caret model -----------------------------------------------------
    // Also what the dialogs and the strip ask of the main window. The model
    // keeps the caret's line and column in the control's lines of the editor
    // that holds the document, and that document's number of lines.
    qint64 caretLine() const override { return caretModelLine; }
    qint64 caretColumn() const override { return caretModelColumn; }
    void setCaretModel(qint64 line, qint64 column) override;
    qint64 lineCount() const { return documentLineCount; }
    void setLineCount(qint64 count) override { documentLineCount = count; }
    void updateCaretStatus(TextEdit *target) override;
    void moveCaretToLine(qint64 line) override;
    void keepCaretVisible(TextEdit *target) override;

    // ---- Editing ---------------------------------------------------------
    void updateEditMenu();
    void updatePopupMenu();
    // Undo, copy, cut, paste, delete, select all and the jumps to the text's
    // ends, as the Edit and Search menus and the popup carry them out.
    EditCommands &editCommands() { return *commands; }

    // ---- Display settings --------------------------------------------------
    void applyTextColors() override;
    void applyBackColors() override;
    void applySystemColors() override;
    void applyImeColors() override;
    void applyFonts() override;
    void applyDefaultAttributes() override;
    void applyStripRect(int size) override;
    void applyWrapRect();
    void showSettingsDialog();

    // ---- Settings file ------------------------------------------------------
    void readSettingsFile();
    void writeSettingsFile() override;

    // ---- Search and navigation ------------------------------------------------
    // The find and replace dialogs, made after the window (they ask it for
    // the editor); the window's commands and the strip's reach them here.
    void setSearchDialogs(FindDialog *find, ReplaceDialog *replace);
    void updateSearchMenu();
    void openFindDialog();
    void findNext();
    void openReplaceDialog();
    void replaceNext();
    void openGoToLineDialog();
    void openMarksDialog();
    void markCaretLine();
    // SearchHost and NavigationHost: what the dialogs ask of the main window.
    QWidget *mainWindow() override { return this; }
    TextEdit *mainEditor() override { return editor; }
    TextEdit *compactEditor() override;
    void resetLastKey() override { lastKey = 0; }
    void markModified() override;

    // ---- Compact mode ----------------------------------------------------------
    // ひそりモード in the View menu can be chosen (a second instance leaves
    // the mode to the first).
    void setCompactModeOffered(bool offered);
    // The main menu's ひそりモード: lastKey := 0, then enterCompactMode.
    void startCompactMode();
    // Moves the document into the strip and shows it with its icon.
    void enterCompactMode();
    // Moves the document back and shows the main window (the strip's ﾓｰﾄﾞ終了).
    void leaveCompactMode() override;
    // The strip holds the document (between enterCompactMode and leaveCompactMode).
    bool compactActive() const override { return compactModeOn; }
    // CompactHost: what the strip asks besides the operations above.
    Settings &sharedSettings() override { return settings; }
    SettingsDialogServices settingsDialogServices() override;
    bool findDialogShowing() const override { return findDialogVisible(); }
    void showFindDialog() override;
    void findNextFromStrip() override;
    void quitFromStrip() override;

    // Status bar panel text (0 line, 1 column, 2 insert/overwrite, 3 encoding
    // and line-break kind).
    QString statusPanel(int index) const;
    // The application title (the task list's text on other desktops).
    QString applicationTitle() const { return appTitleText; }
    DocumentEncoding documentEncoding() const;

    // ---- For tests and the program's start ---------------------------------
    const MainWindowMenus &menuItems() const { return menus; }
    CompactStrip *compactStrip() const { return strip; }
    // The debug window the settings file's DEBUG level asks for; none at 0.
    DebugWindow *shownDebugWindow() const { return debugWindow; }
    // The -J: line of the command line, shown at the first activation.
    qint64 commandLineJumpLine() const { return jumpLine; }
    // The key the editor that holds the document last reported as pressed
    // (0 after a command that ends a run of keys).
    quint16 lastKeyCode() const { return lastKey; }
    // A file is being put into the editor: its changes are no edits.
    bool isLoading() const { return loading; }
    bool isClosing() const { return closing; }
    bool isOpeningDropped() const { return openingDropped; }
    // The title is not updated while the settings are applied again.
    bool isTitleLocked() const { return titleLocked; }
    bool awaitsFirstActivation() const { return firstActivation; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void connectEditor();
    // The save prompt; true when the caller may go on (No, or Yes and saved).
    bool promptSave();
    // The editor that holds the document has text (a save has something to write).
    bool hasTextToSave() const;
    // What the save commands share; they differ in what they ask first.
    enum class SaveAsk { NameIfUntitled, DiskChangeAndNameIfUntitled, Name };
    bool saveDocument(SaveAsk ask);
    // Asks when the text cannot be held by the encoding; false: do not save.
    bool chooseSaveEncoding(const QString &text, DocumentEncoding &encoding);
    // Reads the file at path for openDocument, as the encoding given or
    // detected; nullopt (after the message) when the encoding cannot keep it.
    std::optional<DecodedDocument> readForOpen(const QString &path, std::optional<DocumentEncoding> encoding);
    bool loadDocument(const QString &path, std::optional<DocumentEncoding> encoding);
    // Panel 3 from the document's encoding and line-break kind.
    void showEncodingStatus();
    void setTitles(const QString &caption);
    // True when the close may go on.
    bool confirmClose();
    void onShown();
    void onResized();
    void onActivated();
    // Sizes and places the window by the settings file, for a window frame of `frame`.
    void applyPlacement(const QMargins &frame);
    // The window's outer frame on the screen.
    QRect outerFrame() const;
    // Keeps the outer frame of the shown window for the settings file.
    void rememberFrame();

    void editorChanged();
    void editorSelectionChanged();
    void editorKeyDown(quint16 &key, Qt::KeyboardModifiers shift);
    void editorKeyUp(quint16 &key, Qt::KeyboardModifiers shift);
    void editorMouseUp();
    void setStatusPanel(int index, const QString &text);
    // The caret's line and column (zero-based) in panels 0 and 1. They
    // change at every caret move; the labels take them once per turn of the
    // event loop (and before they paint): setting the two labels costs more
    // than the search step itself, and a run of steps or replacements inside
    // one turn would set them at every one of them.
    void showCaretStatus(qint64 line, qint64 column);
    void applyCaretStatus();
    bool findDialogVisible() const;

    // The journal follows the editor that holds the document.
    void followInJournal(TextEdit *target);
    // The text now equals the file named by the window (or, untitled, is new).
    void resetJournal();

    // ---- Widgets --------------------------------------------------------------
    TextEdit *editor = nullptr;
    MainMenu *mainMenu = nullptr;
    PopupMenu *popupMenu = nullptr;
    CommonDialogs *commonDialogs = nullptr;
    CompactStrip *strip = nullptr;
    DebugWindow *debugWindow = nullptr;
    GoToLineDialog *goToLineDialog = nullptr;
    MarksDialog *marksDialog = nullptr;

    MainWindowMenus menus;

    // ---- State ---------------------------------------------------------------
    bool closing = false;
    bool indentInProgress = false;
    bool indentArmed = true;
    bool insertMode = true;
    bool openingDropped = false;
    bool titleLocked = false;
    bool firstActivation = true;
    bool loading = false;
    quint16 lastKey = 0;
    SelectionDirection selectionDirection = SelectionDirection::None;
    qint64 jumpLine = 0;
    int debugLevel = 0;

    Settings &settings;
    MainWindowSetup setup;
    bool compactModeOn = false;
    qint64 caretModelLine = 0, caretModelColumn = 0;
    qint64 documentLineCount = 0;
    RecoveryJournal *journal = nullptr;
    QList<QMetaObject::Connection> journalLinks;
    QLabel *statusPanels[4] = {nullptr, nullptr, nullptr, nullptr};
    qint64 statusLine = 0, statusColumn = 0;
    bool statusPending = false;
    QString appTitleText;
    MainWindowPlacement windowPlacement;
    bool placementPending = false;
    QRect shownFrame;
    bool checkingExternalChange = false;
    std::unique_ptr<EditCommands> commands;
    QPointer<FindDialog> findDialog;
    QPointer<ReplaceDialog> replaceDialog;
    ReturnFromOutside returnFromOutside;
    QPointer<QWidget> lastFocusedWindow; // the top-level window that last had the focus
    QList<QPointer<QWidget>> dialogsHiddenWithMainWindow; // while the compact mode shows
    // A desktop without a tray refuses the icon at every entry into the
    // compact mode; the user is told once per run.
    bool trayRefusalReported = false;
};
