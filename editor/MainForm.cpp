/*
 * Builds the main editor window and ties its menus, editor, status bar, dialogs and settings file
 * together. The constructor creates the widgets and owned windows, reads the settings, applies
 * fonts and colours, and then opens a document named on the command line. Menu clicks and editor
 * signals end in member functions that share Cfg, LastKey and the caret state. Window events keep
 * ShownFrame current, so the outer frame can still be stored once the window is hidden. A close
 * request goes through FormClose, which can refuse it.
 */
#include "editor/MainForm.h"

#include "compact/CommandForm.h"
#include "dialogs/AboutProc.h"
#include "dialogs/DebugForm.h"
#include "dialogs/DtMMain.h"
#include "dialogs/FileDialog.h"
#include "editor/CaretRules.h"
#include "editor/DocumentRules.h"
#include "navigation/JampForm.h"
#include "navigation/MarkForm.h"
#include "search/ExcForm.h"
#include "search/FindForm.h"
#include "platform/Application.h"
#include "platform/FileSystem.h"
#include "platform/MainMenu.h"
#include "platform/MenuRouter.h"
#include "platform/PopupMenu.h"
#include "platform/ProfileFile.h"
#include "platform/Shell.h"
#include "platform/WindowFrame.h"
#include "platform/WorkArea.h"
#include "platform/richedit/RichEdit.h"
#include "settings/HistoryMenuRules.h"
#include "settings/TextConfig.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

// QPointers turn null when their window is destroyed. FindForm and ExcForm are also null while the
// main window is being built, so the code below tests them before each use.
QPointer<TMainForm> MainForm;
QPointer<TFindForm> FindForm;
QPointer<TExcForm> ExcForm;

MainFormSetup MainFormSetup::fromProcess(int argc, char **argv)
{
    MainFormSetup s;
    const SettingsLocation where = locateSettings(systemSettingsPaths());
    s.settingsPath = where.filePath;
    s.environment.defaultDirectory = where.defaultDirectory;
    // Without a primary screen workArea keeps its default. The screen is asked for here, so the
    // application object must exist before this runs.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        s.environment.workArea = screen->availableGeometry();
    // The parameters' own bytes (Qt has taken out its options): a name
    // that is not UTF-8 must still name its file.
    s.arguments = processArguments(argc, argv);
    s.currentDir = currentDirectory();
    return s;
}

// The order of the steps matters. LoadSettings fills MMHistory and writes to the dialogs of
// DataModule, so menus and owned windows must exist before it; word wrap, fonts and colours come
// from Cfg, so they follow it. config is held by reference and must outlive the window, because
// the destructor still saves from it.
TMainForm::TMainForm(TTextConfig &config, const MainFormSetup &setup, QWidget *parent)
    : QMainWindow(parent)
    , Cfg(config)
    , Setup(setup)
{
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(AppTitle);
    // A close only hides the window; the object lives on until its owner destroys it, and the
    // destructor then writes the settings.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The window: editor above a status bar of three panels, main and popup menus.
    RTMain = new TRichEdit(this);
    RTMain->setObjectName(QStringLiteral("RTMain"));
    RTMain->setFont(QFont(QStringLiteral("ＭＳ 明朝")));
    RTMain->setFontHeight(-12);
    RTMain->setHideSelection(false);
    RTMain->setMaxLength(512000);
    RTMain->setScrollBars(TScrollStyle::Both);
    RTMain->setWordWrap(false);
    setCentralWidget(RTMain);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("SBMain"));
    bar->setSizeGripEnabled(true);
    const int widths[3] = {75, 75, 50};
    for (int i = 0; i < 3; ++i) {
        Panels[i] = new QLabel(bar);
        Panels[i]->setObjectName(QStringLiteral("SBMainPanel%1").arg(i));
        Panels[i]->setFixedWidth(widths[i]);
        Panels[i]->setFrameShape(QFrame::StyledPanel);
        Panels[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(Panels[i]);
    }
    // Only the two caret panels are filtered: their labels may lag behind the caret and are
    // brought up to date in eventFilter. Panel 2 is set directly.
    Panels[0]->installEventFilter(this);
    Panels[1]->installEventFilter(this);
    setStatusBar(bar);
    buildMenus();
    connectEditor();
    // Leaves 434 pixels for the editor by adding the height of both bars: with a menu bar of 22
    // and a status bar of 20 the window becomes 632 x 476. A size in the settings file replaces
    // this one in LoadSettings.
    resize(632, 434 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());

    // Owned windows, in their order of creation.
    DataModule = new TDtMMain(this);
    CompactWindow = new TCommandForm(*this, this);
    CompactWindow->hide();
    JumpDialog = new TJampForm(*this, this);
    MarkDialog = new TMarkForm(*this, Cfg, this);
    CompactWindow->Edt_Comd->setMaxLength(0);

    LoadSettings();
    // DebugLevel has just been read by LoadSettings, so this cannot come earlier. showEvent allows
    // for debugWindow being null.
    debugWindow = TDebugForm::openIfWanted(this, DebugLevel);
    RTMain->setWordWrap(Cfg.WordWrap);
    applyCaretStatus();
    setStatusPanel(2, QStringLiteral("挿入"));
    Cfg.SetModified(false);
    UpdateTitle();

    // Fonts and colours come before the document, and the window's layout
    // gives the editor its size, so that the document is wrapped once, with
    // the font and at the width it is shown with.
    ApplyImeColors();
    ApplyFonts();
    ApplyDefaultAttributes();
    ApplyTextColors();
    ApplyBackColors();
    // With the system colours chosen, the default attributes just set the
    // text to TextColor: the window colours must win from the start too.
    ApplySystemColors();
    if (layout())
        layout()->activate();
    RTMain->layoutAtPresentSize();
    if (!Setup.arguments.isEmpty()) {
        // JumpLine is set before OpenDocument runs. The open is guarded so that a file that cannot
        // be read does not keep the window from coming up.
        const CommandLine cl = parseCommandLine(Setup.arguments, Setup.currentDir);
        JumpLine = cl.jumpLine;
        Application::runGuarded([&] { OpenDocument(cl.path); });
    }
    const bool wasModified = Cfg.Modified;

    // Connected only after the command-line document has been dealt with, so an activation during
    // the start runs no check from here. With this as context object, the connection ends with the
    // window.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            Application::runGuarded([this] { CheckExternalChange(); });
    });
    setAcceptDrops(true);

    if (!wasModified) {
        AppTitleText = AppTitle;
        if (auto *app = Application::instance())
            app->setTitle(AppTitle);
        setWindowTitle(AppTitle);
        Cfg.SetModified(false);
    }
}

// The settings go first, while all windows still exist, and guarded, since an exception must not
// leave a destructor. The owned windows are then deleted by hand, in reverse order of creation:
// three of them hold a reference to this form, and QObject would delete them as children only
// after the form's own members are gone. Each pointer is cleared because code such as
// compactEditor tests it.
TMainForm::~TMainForm()
{
    Application::runGuarded([this] { SaveSettings(); });
    delete debugWindow;
    debugWindow = nullptr;
    delete MarkDialog;
    MarkDialog = nullptr;
    delete JumpDialog;
    JumpDialog = nullptr;
    delete CompactWindow;
    CompactWindow = nullptr;
    // Withdraws only this window's own menu; one that has been registered in its place since then
    // stays.
    if (TMenuRouter::instance().mainMenu() == MainMenu)
        TMenuRouter::instance().setMainMenu(nullptr);
}

// Must run before LoadSettings, which fills the history submenu, and after RTMain exists, because
// the popup is attached to it at the end.
void TMainForm::buildMenus()
{
    MainMenu = new TMainMenu(QStringLiteral("MainMenu"), this);
    setMenuBar(MainMenu->menuBar());
    // Turns a member function without parameters into a menu handler and drops the item the
    // handler is given.
    auto h = [this](void (TMainForm::*f)()) {
        return [this, f](QObject *) { (this->*f)(); };
    };

    MFile = MainMenu->add(QStringLiteral("MFile"), QStringLiteral("ファイル(&F)"));
    MFile->setOnOpen(h(&TMainForm::MFileClick));
    MMNew = MFile->add(QStringLiteral("MMNew"), QStringLiteral("新規作成(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N), h(&TMainForm::MMNewClick));
    MFile->addSeparator(QStringLiteral("N8"));
    MOpen = MFile->add(QStringLiteral("MOpen"), QStringLiteral("開く(&O)..."), {}, [this](QObject *) {
        // With LastKey at 0 a key release that reaches the editor after the dialog counts for
        // nothing. Otherwise, if Enter was the last key typed and Enter also confirms the dialog,
        // its release could match LastKey and mark the document modified.
        LastKey = 0;
        OpenWithDialog();
    });
    // save and saveAs return bool and so do not fit h; the lambdas here and in the next item drop
    // the result.
    MSave = MFile->add(QStringLiteral("MSave"), QStringLiteral("上書き保存(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S), [this](QObject *) { save(); });
    MSaveAs = MFile->add(QStringLiteral("MSaveAs"), QStringLiteral("名前を付けて保存(&A)..."), {}, [this](QObject *) { saveAs(); });
    MFile->addSeparator(QStringLiteral("NLine1"));
    MMReload = MFile->add(QStringLiteral("MMReload"), QStringLiteral("復帰(&U)"), QKeySequence(Qt::CTRL | Qt::Key_R), h(&TMainForm::MMReloadClick));
    // Stays empty here; BuildHistoryMenu adds the entries and their click handlers.
    MMHistory = MFile->add(QStringLiteral("MMHistory"), HistoryMenuCaption);
    MFile->addSeparator(QStringLiteral("NLine2"));
    MExit = MFile->add(QStringLiteral("MExit"), QStringLiteral("終了(&X)"), QKeySequence(Qt::CTRL | Qt::Key_Q), h(&TMainForm::MExitClick));

    MEdit = MainMenu->add(QStringLiteral("MEdit"), QStringLiteral("編集(&E)"));
    MEdit->setOnOpen(h(&TMainForm::MEditClick));
    MMUndo = MEdit->add(QStringLiteral("MMUndo"), QStringLiteral("元に戻す(&Z)"), QKeySequence(Qt::CTRL | Qt::Key_Z), h(&TMainForm::MMUndoClick));
    MMUndo->setEnabled(false);
    MEdit->addSeparator(QStringLiteral("N4"));
    MMCopy = MEdit->add(QStringLiteral("MMCopy"), QStringLiteral("コピー(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C), h(&TMainForm::MMCopyClick));
    MMCut = MEdit->add(QStringLiteral("MMCut"), QStringLiteral("切り取り(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X), h(&TMainForm::MMCutClick));
    MMPaste = MEdit->add(QStringLiteral("MMPaste"), QStringLiteral("貼り付け(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V), h(&TMainForm::MMPasteClick));
    MMDelete = MEdit->add(QStringLiteral("MMDelete"), QStringLiteral("削除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_Delete), h(&TMainForm::MMDeleteClick));
    MEdit->addSeparator(QStringLiteral("N2"));
    MMSelectAll = MEdit->add(QStringLiteral("MMSelectAll"), QStringLiteral("全てを選択(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A), h(&TMainForm::MMSelectAllClick));

    MFind = MainMenu->add(QStringLiteral("MFind"), QStringLiteral("検索(&S)"));
    MFind->setOnOpen(h(&TMainForm::MFindClick));
    MMFindShow = MFind->add(QStringLiteral("MMFindShow"), QStringLiteral("検索(&F)..."), QKeySequence(Qt::CTRL | Qt::Key_F), h(&TMainForm::MMFindShowClick));
    MMNextFind = MFind->add(QStringLiteral("MMNextFind"), QStringLiteral("次を検索"), QKeySequence(Qt::Key_F3), h(&TMainForm::MMNextFindClick));
    MFind->addSeparator(QStringLiteral("N7"));
    MMExchange = MFind->add(QStringLiteral("MMExchange"), QStringLiteral("置換(&R)"), QKeySequence(Qt::CTRL | Qt::Key_R), h(&TMainForm::MMExchangeClick));
    MMNextExc = MFind->add(QStringLiteral("MMNextExc"), QStringLiteral("次を置換"), QKeySequence(Qt::SHIFT | Qt::Key_F3), h(&TMainForm::MMNextExcClick));
    MFind->addSeparator(QStringLiteral("N9"));
    MM_LineJamp = MFind->add(QStringLiteral("MM_LineJamp"), QStringLiteral("指定行(&J)..."), QKeySequence(Qt::CTRL | Qt::Key_J), h(&TMainForm::MM_LineJampClick));
    MM_FileTop = MFind->add(QStringLiteral("MM_FileTop"), QStringLiteral("ファイルの先頭(&T)"), QKeySequence(Qt::CTRL | Qt::Key_T), h(&TMainForm::MM_FileTopClick));
    MM_FileBottom = MFind->add(QStringLiteral("MM_FileBottom"), QStringLiteral("ファイルの最後（&B）"), QKeySequence(Qt::CTRL | Qt::Key_B), h(&TMainForm::MM_FileBottomClick));
    MM_MarkJamp = MFind->add(QStringLiteral("MM_MarkJamp"), QStringLiteral("ﾏｰｸｼﾞｬﾝﾌﾟ(&M)"), {}, h(&TMainForm::MM_MarkJampClick));
    MM_Mark = MFind->add(QStringLiteral("MM_Mark"), QStringLiteral("ﾏｰｸ"), QKeySequence(Qt::Key_F12), h(&TMainForm::MM_MarkClick));

    MShow = MainMenu->add(QStringLiteral("MShow"), QStringLiteral("表示(&V)"));
    IniProf = MShow->add(QStringLiteral("IniProf"), QStringLiteral("環境設定(&O)..."), {}, h(&TMainForm::IniProfClick));
    MShow->addSeparator(QStringLiteral("N3"));
    MMMode = MShow->add(QStringLiteral("MMMode"), QStringLiteral("ひそりモード(&M)"), QKeySequence(Qt::CTRL | Qt::Key_M), h(&TMainForm::MMModeClick));

    MMHelp = MainMenu->add(QStringLiteral("MMHelp"), QStringLiteral("ヘルプ(&H)"));
    MMIHelp = MMHelp->add(QStringLiteral("MMIHelp"), QStringLiteral("ヘルプ(&H)"), {}, h(&TMainForm::MMIHelpClick));
    MMHelp->addSeparator(QStringLiteral("N6"));
    MMAbout = MMHelp->add(QStringLiteral("MMAbout"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."), {}, h(&TMainForm::MMAboutClick));

    // The popup shares its click handlers with the Edit menu, but its items are separate objects:
    // enabling MMUndo, for example, does nothing for PM_Undo, so a change of state has to be made
    // in both.
    PMMain = new TPopupMenu(QStringLiteral("PMMain"), this);
    PMMain->setOnOpen(h(&TMainForm::PMMainPopup));
    PM_Undo = PMMain->add(QStringLiteral("PM_Undo"), QStringLiteral("元に戻す(&Z)"), QKeySequence(Qt::CTRL | Qt::Key_Z), h(&TMainForm::MMUndoClick));
    PM_Undo->setEnabled(false);
    PMMain->addSeparator(QStringLiteral("N1"));
    PM_Copy = PMMain->add(QStringLiteral("PM_Copy"), QStringLiteral("コピー(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C), h(&TMainForm::MMCopyClick));
    PM_Copy->setHint(QStringLiteral("コピー"));
    PM_Cut = PMMain->add(QStringLiteral("PM_Cut"), QStringLiteral("切り取り(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X), h(&TMainForm::MMCutClick));
    PM_Cut->setHint(QStringLiteral("切り取り"));
    PM_Paste = PMMain->add(QStringLiteral("PM_Paste"), QStringLiteral("貼り付け(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V), h(&TMainForm::MMPasteClick));
    PM_Paste->setHint(QStringLiteral("貼り付け"));
    PM_Delete = PMMain->add(QStringLiteral("PM_Delete"), QStringLiteral("削除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_Delete), h(&TMainForm::MMDeleteClick));
    PMMain->addSeparator(QStringLiteral("N5"));
    PM_SelectAll = PMMain->add(QStringLiteral("PM_SelectAll"), QStringLiteral("全て選択(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A), h(&TMainForm::MMSelectAllClick));
    PMMain->attachTo(RTMain);

    TMenuRouter::instance().setMainMenu(MainMenu);
}

void TMainForm::connectEditor()
{
    connect(RTMain, &TRichEdit::changed, this, [this] { RTMainChange(); });
    connect(RTMain, &TRichEdit::selectionChanged, this, [this] { RTMainSelectionChange(); });
    // The key is passed by reference, so a change made by the handler reaches the editor. This
    // needs a direct connection; a queued one could not hand the value back.
    connect(RTMain, &TRichEdit::keyDown, this, [this](quint16 &key, TShiftState shift) { RTMainKeyDown(key, shift); });
    connect(RTMain, &TRichEdit::keyUp, this, [this](quint16 &key, TShiftState shift) { RTMainKeyUp(key, shift); });
    connect(RTMain, &TRichEdit::mouseUp, this, [this] { RTMainMouseUp(); });
    // One signal scrolls one line; the bool argument is left as it came.
    connect(RTMain, &TRichEdit::mouseWheelDown, this, [this](bool &) { RTMain->scrollLineDown(); });
    connect(RTMain, &TRichEdit::mouseWheelUp, this, [this](bool &) { RTMain->scrollLineUp(); });
}

// Panels 0 and 1 are worked out from StatusLine and StatusColumn, not read from the labels, which
// may still show an older caret place. Panel 2 is read from its label, and an index outside 0 to 2
// gives an empty string.
QString TMainForm::statusPanel(int index) const
{
    if (index == 0)
        return lineStatusText(StatusLine);
    if (index == 1)
        return columnStatusText(StatusColumn);
    return index == 2 ? Panels[index]->text() : QString();
}

// index must be 0 to 2. The comparison spares the label an update when the text has not changed.
void TMainForm::setStatusPanel(int index, const QString &text)
{
    if (Panels[index]->text() != text)
        Panels[index]->setText(text);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // A caret panel about to paint shows the caret's place of this moment.
    if (event->type() == QEvent::Paint && StatusPending && (watched == Panels[0] || watched == Panels[1]))
        applyCaretStatus();
    // The paint event is not consumed, so the label goes on to paint, now with the new text.
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::findDialogVisible() const
{
    // A dialog that has not been created counts as not visible.
    return FindForm && FindForm->isVisible();
}

// ---- Search and navigation ---------------------------------------------------

TRichEdit *TMainForm::compactEditor()
{
    // Null before the constructor has created the strip and after the destructor has deleted it,
    // so callers have to test the result.
    return CompactWindow ? CompactWindow->Edt_Comd : nullptr;
}

void TMainForm::markModified()
{
    // The flag has to be set first: ShowModifiedTitle does nothing while Cfg.Modified is false.
    Cfg.SetModified(true);
    ShowModifiedTitle();
}

// Runs each time the search menu opens. A dialog that does not exist counts as having no search to
// continue, so its item is disabled.
void TMainForm::MFindClick()
{
    MMNextFind->setEnabled(FindForm && FindForm->NextEnabled);
    MMNextExc->setEnabled(ExcForm && ExcForm->NextEnabled);
}

void TMainForm::MMFindShowClick()
{
    if (FindForm)
        FindForm->showFromMainMenu();
}

void TMainForm::MMNextFindClick()
{
    // Goes through the dialog's own button handler, so menu and button run the same search.
    if (FindForm)
        FindForm->Btn_NextFindClick();
}

void TMainForm::MMExchangeClick()
{
    if (ExcForm)
        ExcForm->showFromMainMenu();
}

void TMainForm::MMNextExcClick()
{
    if (ExcForm)
        ExcForm->Btn_NextFindClick();
}

void TMainForm::MM_LineJampClick()
{
    JumpDialog->showBeside(pos());
}

void TMainForm::MM_MarkJampClick()
{
    // The width of the jump dialog is read even while that dialog is hidden, so JumpDialog must
    // exist here.
    MarkDialog->showBeside(pos(), JumpDialog->frameGeometry().width());
}

void TMainForm::MM_MarkClick()
{
    MarkDialog->Btn_AddClick();
}

// ---- Titles ------------------------------------------------------------

namespace {

TitleOptions titleOptions(const TTextConfig &c)
{
    // The values are matched by position: the order must be that of TitleOptions' members, and two
    // of the same type swapped would still compile.
    return TitleOptions{c.ShowFullPath, c.HideAppTitle, c.HideFileTitle, c.Directory, c.FileName};
}

} // namespace

// Keeps the stored title, the application's title and the window's title the same. Without an
// Application object the other two are still set.
void TMainForm::setTitles(const QString &caption)
{
    AppTitleText = caption;
    if (auto *app = Application::instance())
        app->setTitle(caption);
    setWindowTitle(caption);
}

void TMainForm::UpdateTitle()
{
    setTitles(updateTitleText(titleOptions(Cfg)));
}

// Changes the window's title only. AppTitleText and the application's title keep the caption last
// given to setTitles, so applicationTitle() does not show the modified form.
void TMainForm::ShowModifiedTitle()
{
    if (!Cfg.Modified || TitleLocked)
        return;
    setWindowTitle(modifiedTitleText(titleOptions(Cfg)));
}

// ---- Settings file ---------------------------------------------------------

void TMainForm::LoadSettings()
{
    const ProfileFile file(Setup.settingsPath);
    // Takes Cfg along and returns what does not belong in it: debug level, placement and whether a
    // directory was found. The history menus are built afterwards because their list and length
    // come from Cfg.
    const LoadedSettings loaded = loadSettings(file, Cfg, Setup.environment);
    DebugLevel = loaded.debugLevel;
    // Without a stored directory both file dialogs keep the starting directory they have.
    if (loaded.directoryFound) {
        DataModule->openDialog()->setInitialDir(Cfg.Directory);
        DataModule->saveDialog()->setInitialDir(Cfg.Directory);
    }
    BuildHistoryMenu(Cfg.History);
    BuildCompactHistoryMenu(Cfg.History);
    Placement = loaded.placement;
    if (Placement.sizeRestored)
        resize(Placement.size);
    // Not yet created: the position is the frame's (a window first shown
    // later, in the compact mode, keeps the stored place meanwhile).
    if (Placement.position == MainWindowPlacement::Position::Restored)
        move(Placement.topLeft);
    // The stored size is that of the outer frame, whose margins are not known before the window is
    // shown; the flag leaves the exact placing to the first showEvent.
    PlacementPending = true;
}

QRect TMainForm::outerFrame() const
{
    // The window system's own answer while the window is shown (the widget's
    // frame strut may still be the one from before it was framed); once it
    // is hidden, what it was when last shown.
    if (const QWindow *handle = windowHandle(); handle && handle->isVisible())
        return handle->frameGeometry();
    // ShownFrame stays invalid until rememberFrame has run once with the window visible; until
    // then the widget's own answer has to do.
    return ShownFrame.isValid() ? ShownFrame : frameGeometry();
}

// Does nothing while the window is hidden, so a resize or move in that state cannot overwrite the
// frame it last had on the screen.
void TMainForm::rememberFrame()
{
    if (const QWindow *handle = windowHandle(); handle && handle->isVisible())
        ShownFrame = handle->frameGeometry();
}

void TMainForm::SaveSettings()
{
    ProfileFile file(Setup.settingsPath);
    // Stores the outer frame and not the client area, because applyPlacement reads the stored size
    // as an outer one.
    saveSettings(file, Cfg, outerFrame());
}

// Works in outer sizes. A stored 640 x 480 is used as it is; without one, a client area of 632 x
// 480 with margins of 4 left, 4 right, 30 top and 4 bottom gives 640 x 514. showEvent calls this
// twice, so the result must depend on the stored placement and the margins passed in.
void TMainForm::applyPlacement(const QMargins &frame)
{
    // The stored size and place are the window's outer frame: they are
    // applied once more when the window system has framed the window, so
    // that what is stored at the end is exactly what was read.
    const QSize outerSize = Placement.sizeRestored ? Placement.size : size().grownBy(frame);
    QPoint topLeft;
    switch (Placement.position) {
    case MainWindowPlacement::Position::Restored:
        topLeft = Placement.topLeft;
        break;
    // Centres the outer frame, title bar included, on the whole screen. Without a screen topLeft
    // stays at 0, 0.
    case MainWindowPlacement::Position::Centred:
        if (QScreen *screen = QGuiApplication::primaryScreen())
            topLeft = centredIn(screen->geometry(), outerSize);
        break;
    // Only the size is set here and the place is left to the window system, hence the return
    // before setOuterGeometry. resize takes the client size: 640 x 480 less the margins 4, 4, 30
    // and 4 gives 632 x 446.
    case MainWindowPlacement::Position::SystemDefault:
        if (Placement.sizeRestored)
            resize(Placement.size.shrunkBy(frame));
        return;
    }
    setOuterGeometry(this, QRect(topLeft, outerSize), frame);
}

// ---- History menus ---------------------------------------------------------

void TMainForm::BuildHistoryMenu(const QStringList &list)
{
    // The list is rebuilt from nothing each time, and the object names count from MMHistory0 by
    // position, so a name does not stay with one file.
    MMHistory->clear();
    int i = 0;
    for (const HistoryMenuItem &h : historyMenuItems(list, Cfg.MaxHistory)) {
        TMenuItem *item = MMHistory->add(QStringLiteral("MMHistory%1").arg(i++), h.caption);
        item->setEnabled(h.enabled);
        // A placeholder gets neither a path nor a click handler, so choosing it can open nothing.
        // For the others the path is kept as a property, apart from the caption shown.
        if (!h.placeholder) {
            item->setProperty("path", h.path);
            item->setOnClick([this](QObject *s) { HistoryItemClick(s); });
        }
    }
}

void TMainForm::BuildCompactHistoryMenu(const QStringList &list)
{
    if (CompactWindow)
        CompactWindow->BuildCompactHistoryMenu(list, Cfg.MaxHistory);
}

void TMainForm::HistoryItemClick(QObject *item)
{
    if (!item)
        return;
    // An item without a path property is opened by its caption. The cast is unchecked, so whoever
    // calls this must pass a TMenuItem.
    const QString path = item->property("path").toString();
    OpenDocument(path.isEmpty() ? static_cast<TMenuItem *>(item)->caption() : path);
}

// ---- Help and about ----------------------------------------------------------

void TMainForm::MMIHelpClick()
{
    const Application *app = Application::instance();
    shell().showHelp(this, app ? app->helpFile() : QStringLiteral("Hedit.hlp"));
}

void TMainForm::MMAboutClick()
{
    TAboutProc::showModal(this);
}

// ---- Window events -----------------------------------------------------------

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show places the window; later ones, such as the return from compact mode,
    // leave it where it is. The flag is cleared before the placing starts.
    if (PlacementPending) {
        PlacementPending = false;
        applyPlacement(windowFrameMargins(this));
        // The call above uses the margins known at this moment. This one repeats it with the real
        // frame, and only then is the frame recorded and the debug window lined up.
        whenFramed(this, [this](const QMargins &frame) {
            applyPlacement(frame);
            rememberFrame();
            // The debug window lines up with the main window's place, known only now.
            if (debugWindow)
                debugWindow->placeAt(TDebugForm::placeFor(Placement.position == MainWindowPlacement::Position::SystemDefault
                                                              ? frameGeometry().x()
                                                              : outerFrame().x()));
        });
    }
    FormShow();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Recorded after the base class has handled the event and before FormResize runs.
    rememberFrame();
    FormResize();
}

void TMainForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    rememberFrame();
}

void TMainForm::hideEvent(QHideEvent *event)
{
    // Recorded before the base class handles the hide; if the window system already reports the
    // window as hidden, the earlier value stays.
    rememberFrame();
    QMainWindow::hideEvent(event);
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Qt sends this event when the window gains activation and when it loses it; the test lets
    // only the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    // A failed save must not let the window close: the text would be lost.
    if (!Application::runGuarded([&] { mayClose = FormClose(); }))
        mayClose = false;
    // Reached with false both when FormClose refuses and when it fails. Ignoring the event keeps
    // the window open.
    if (!mayClose) {
        event->ignore();
        return;
    }
    // Accepting hides the window without deleting it. Only the application's main form goes on to
    // end the program; another TMainForm just closes.
    event->accept();
    // Closing the main window ends the program, also while it is hidden
    // behind the strip (Qt would wait for a visible window to close).
    if (auto *app = Application::instance(); app && app->mainForm() == this)
        QCoreApplication::quit();
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag without files is not accepted, and Qt then sends no drop for it.
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedFiles(event);
    // The list is tested again at the drop. All names are passed on, though openDroppedFiles opens
    // only the first.
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    openDroppedFiles(files);
}
