#pragma once

#include "compact/CompactHost.h"
#include "navigation/NavigationHost.h"
#include "search/SearchHost.h"
#include "platform/DocumentFile.h"
#include "settings/SettingsFile.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QLabel;
class TAboutProc;
class TCommandForm;
class TDebugForm;
class TDtMMain;
class TExcForm;
class TFindForm;
class TJampForm;
class TMarkForm;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class TRichEdit;
class TTextConfig;

// How a main window is set up: the settings file, the command line and the
// directory relative names are resolved against. The program takes them
// from the running process; tests give their own.
struct MainFormSetup
{
    QString settingsPath;
    SettingsEnvironment environment;
    QStringList arguments; // the command line's parameters, without the program
    QString currentDir;    // empty when the system cannot name it

    // argc and argv as the application object left them.
    static MainFormSetup fromProcess(int argc, char **argv);
};

// The main editor window: owns the document and the operations the other
// windows call (titles, open and save, the caret model, display settings).
class TMainForm : public QMainWindow, public CompactHost, public SearchHost, public NavigationHost
{
    Q_OBJECT
public:
    TMainForm(TTextConfig &config, const MainFormSetup &setup, QWidget *parent = nullptr);
    ~TMainForm() override;

    // ---- Document lifecycle ----------------------------------------------
    // True when the file was loaded.
    bool OpenDocument(const QString &path);
    void OpenWithDialog() override;
    // The save commands; each is true when the file was written. 上書き保存
    // first asks when another program changed the file; 名前を付けて保存
    // always asks for a name; the save prompts and the strip's save do
    // neither, asking for a name only for an untitled document.
    bool save();
    bool saveAs();
    bool saveWithoutDiskCheck() override;
    void MMNewClick();
    void MMReloadClick();
    void MExitClick() override;
    void MFileClick();
    void MMIHelpClick();
    void MMAboutClick();
    void CheckExternalChange();
    // Opens the first of dropped files (the whole path) as the shell's drop does.
    void openDroppedFiles(const QStringList &paths);
    void HistoryItemClick(QObject *item) override;
    void BuildHistoryMenu(const QStringList &list);
    void BuildCompactHistoryMenu(const QStringList &list);

    void UpdateTitle();
    void ShowModifiedTitle() override;

    // ---- Path helpers --------------------------------------------------
    void SplitFilePath(const QString &path);
    // Size of the file in bytes; throws PlatformError when it cannot be read.
    qint64 MeasureFileSize(const QString &path) const;
    // The file differs from the one last opened or saved, in its size or its
    // modification time; throws PlatformError when it cannot be read.
    bool changedOnDisk(const QString &path) const;

    // ---- Caret model -----------------------------------------------------
    // Also what the dialogs and the strip ask of the main window.
    void updateCaretStatus(TRichEdit *target) override;
    void moveCaretToLine(qint64 line) override;
    void keepCaretVisible(TRichEdit *target) override;
    void MM_FileTopClick();
    void MM_FileBottomClick();

    // ---- Editing ---------------------------------------------------------
    void MEditClick();
    void PMMainPopup();
    void MMUndoClick();
    void MMCopyClick();
    void MMCutClick();
    void MMPasteClick();
    void MMDeleteClick();
    void MMSelectAllClick();

    // ---- Display settings --------------------------------------------------
    void ApplyTextColors();
    void ApplyBackColors();
    void ApplySystemColors();
    void ApplyImeColors();
    void ApplyFonts();
    void ApplyDefaultAttributes();
    void ApplyCompactRect(int size);
    void ApplyWrapRect();
    void IniProfClick();

    // ---- Settings file ------------------------------------------------------
    void LoadSettings();
    void SaveSettings();

    // ---- Search and navigation ------------------------------------------------
    void MFindClick();
    void MMFindShowClick();
    void MMNextFindClick();
    void MMExchangeClick();
    void MMNextExcClick();
    void MM_LineJampClick();
    void MM_MarkJampClick();
    void MM_MarkClick();
    // SearchHost and NavigationHost: what the dialogs ask of the main window.
    QWidget *mainWindow() override { return this; }
    TRichEdit *mainEditor() override { return RTMain; }
    TRichEdit *compactEditor() override;
    void resetLastKey() override { LastKey = 0; }
    void markModified() override;

    // ---- Compact mode ----------------------------------------------------------
    // The main menu's ひそりモード: LastKey := 0, then EnterCompactMode.
    void MMModeClick();
    // Moves the document into the strip and shows it with its icon.
    void EnterCompactMode();
    // Moves the document back and shows the main window (the strip's ﾓｰﾄﾞ終了).
    void LeaveCompactMode() override;
    // CompactHost: what the strip asks besides the operations above.
    TTextConfig &textConfig() override { return Cfg; }
    IniProcServices settingsDialogServices() override;
    bool findDialogShowing() const override { return findDialogVisible(); }
    void showFindDialog() override;
    void findNextFromStrip() override;
    void quitFromStrip() override;

    // Status bar panel text (0 line, 1 column, 2 insert/overwrite).
    QString statusPanel(int index) const;
    // The application title (the task list's text on other desktops).
    QString applicationTitle() const { return AppTitleText; }
    DocumentEncoding documentEncoding() const { return Encoding; }

    // ---- Widgets --------------------------------------------------------------
    TRichEdit *RTMain = nullptr;
    TMainMenu *MainMenu = nullptr;
    TPopupMenu *PMMain = nullptr;
    TDtMMain *DataModule = nullptr;
    TCommandForm *CompactWindow = nullptr;
    TDebugForm *debugWindow = nullptr;
    TJampForm *JumpDialog = nullptr;
    TMarkForm *MarkDialog = nullptr;

    TMenuItem *MFile = nullptr, *MMNew = nullptr, *MOpen = nullptr, *MSave = nullptr,
              *MSaveAs = nullptr, *MMReload = nullptr, *MMHistory = nullptr, *MExit = nullptr;
    TMenuItem *MEdit = nullptr, *MMUndo = nullptr, *MMCopy = nullptr, *MMCut = nullptr,
              *MMPaste = nullptr, *MMDelete = nullptr, *MMSelectAll = nullptr;
    TMenuItem *MFind = nullptr, *MMFindShow = nullptr, *MMNextFind = nullptr,
              *MMExchange = nullptr, *MMNextExc = nullptr, *MM_LineJamp = nullptr,
              *MM_FileTop = nullptr, *MM_FileBottom = nullptr, *MM_MarkJamp = nullptr,
              *MM_Mark = nullptr;
    TMenuItem *MShow = nullptr, *IniProf = nullptr, *MMMode = nullptr;
    TMenuItem *MMHelp = nullptr, *MMIHelp = nullptr, *MMAbout = nullptr;
    TMenuItem *PM_Undo = nullptr, *PM_Copy = nullptr, *PM_Cut = nullptr, *PM_Paste = nullptr,
              *PM_Delete = nullptr, *PM_SelectAll = nullptr;

    // ---- State ---------------------------------------------------------------
    bool Closing = false;
    bool IndentInProgress = false;
    bool IndentArmed = true;
    bool InsertMode = true;
    bool OpeningDropped = false;
    bool TitleLocked = false;
    bool FirstActivation = true;
    bool Loading = false;
    quint16 LastKey = 0;
    quint32 SelectionDirection = 0;
    qint64 JumpLine = 0;
    int DebugLevel = 0;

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
    void setTitles(const QString &caption);
    // True when the close may go on.
    bool FormClose();
    void FormShow();
    void FormResize();
    void FormActivate();
    // Sizes and places the window by the settings file, for a window frame of `frame`.
    void applyPlacement(const QMargins &frame);
    // The window's outer frame on the screen.
    QRect outerFrame() const;
    // Keeps the outer frame of the shown window for the settings file.
    void rememberFrame();

    void RTMainChange();
    void RTMainSelectionChange();
    void RTMainKeyDown(quint16 &key, unsigned shift);
    void RTMainKeyUp(quint16 &key, unsigned shift);
    void RTMainMouseUp();
    void setStatusPanel(int index, const QString &text);
    // The caret's line and column (zero-based) in panels 0 and 1. They
    // change at every caret move; the labels take them once per turn of the
    // event loop (and before they paint): setting the two labels costs more
    // than the search step itself, and a run of steps or replacements inside
    // one turn would set them at every one of them.
    void showCaretStatus(qint64 line, qint64 column);
    void applyCaretStatus();
    bool findDialogVisible() const;

    TTextConfig &Cfg;
    MainFormSetup Setup;
    QLabel *Panels[3] = {nullptr, nullptr, nullptr};
    qint64 StatusLine = 0, StatusColumn = 0;
    bool StatusPending = false;
    QString AppTitleText;
    DocumentEncoding Encoding = DocumentEncoding::Cp932;
    MainWindowPlacement Placement;
    bool PlacementPending = false;
    QRect ShownFrame;
    qint64 FileModifiedNs = 0; // modification time of the file last opened or saved
    bool CheckingExternalChange = false;
};

// The program's main window while it exists (what the other windows reach),
// and the find and replace dialogs the start-up creates after it.
extern QPointer<TMainForm> MainForm;
extern QPointer<TFindForm> FindForm;
extern QPointer<TExcForm> ExcForm;
