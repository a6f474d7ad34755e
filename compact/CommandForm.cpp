/*
 * Runs the one-line strip window that edits the document during compact mode, with its two menus
 * and its tray icon. Editor signals and menu commands arrive in handlers here, which update the
 * shared settings object Cfg and hand work on files, dialogs and colours to Host. LastKey, Loading
 * and the two indent flags carry state from one handler to the next, and Loading keeps the
 * program's own text changes from marking the document. A size change goes from resizeEvent to the
 * editor, whose viewport then has its formatting rectangle renewed through Host, and to the stored
 * geometry.
 */
#include "compact/CommandForm.h"

#include "compact/CompactHost.h"
#include "compact/CompactRules.h"
#include "compact/TrayIcon.h"
#include "dialogs/AboutProc.h"
#include "editor/AutoIndent.h"
#include "editor/CaretRules.h"
#include "editor/EditCommands.h"
#include "editor/KeyRules.h"
#include "platform/Application.h"
#include "platform/Clipboard.h"
#include "platform/MenuItem.h"
#include "platform/PopupMenu.h"
#include "platform/Shell.h"
#include "platform/TaskList.h"
#include "platform/WorkArea.h"
#include "platform/richedit/RichEdit.h"
#include "settings/HistoryMenuRules.h"
#include "settings/IniProc.h"
#include "settings/IniProcServices.h"
#include "settings/TextConfig.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <qdrawutil.h>

namespace {

// Adapter through which runAutoIndentStep reads and edits the strip's editor. It holds a
// reference, so it must not outlive the editor; Edt_ComdSelectionChange makes one on the stack for
// each step.
class RichEditIndent : public IndentTarget
{
public:
    explicit RichEditIndent(TRichEdit &e) : edit(e) {}
    qint64 selStart() const override { return edit.SelStart(); }
    QString lineText(qint64 line) const override { return edit.Lines().line(line); }
    void setLineText(qint64 line, const QString &text) override { edit.Lines().setLine(line, text); }
    void setSelStart(qint64 position) override { edit.setSelStart(position); }

private:
    TRichEdit &edit;
};

// The caret's column as the user sees it (characters, a surrogate pair
// counting one) on the strip's line that holds it.
qint64 visibleCaretColumn(const TRichEdit &edit, const TTextConfig &config)
{
    return visibleColumn(edit.Lines().lineView(config.CaretLine, 0, config.CaretColumn), config.CaretColumn);
}

// The program's icon for the notification area; a plain mark where the
// program's resources are not linked in.
QIcon programIcon()
{
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/icons/hedit.png"));
    if (icon.isNull()) {
        QPixmap mark(32, 32);
        mark.fill(QColor(0x3c, 0x64, 0xa0));
        icon = QIcon(mark);
    }
    return icon;
}

// Sets a flag for the life of a scope.
struct FlagScope
{
    bool &flag;
    explicit FlagScope(bool &f) : flag(f) { flag = true; }
    // Runs also when the guarded code throws. It writes false instead of the earlier value, so two
    // scopes on one flag must not nest: the end of the inner one would clear the flag for the
    // outer one.
    ~FlagScope() { flag = false; }
};

} // namespace

TCommandForm::TCommandForm(CompactHost &host, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
    , Host(host)
    , Cfg(host.textConfig())
{
    setObjectName(QStringLiteral("CommandForm"));
    setWindowTitle(QStringLiteral("ひそりエディタ"));
    setWindowIcon(programIcon());
    setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック")));
    setMouseTracking(true);
    // Gives 4 * 3 + 16 = 28 pixels. PlaceWindow treats a narrower width as one that was never
    // stored.
    setMinimumWidth(4 * FrameWidth + 16);
    move(200, 106);
    resize(DesignWidth, 30 + 2 * FrameWidth);

    Edt_Comd = new TRichEdit(this);
    Edt_Comd->setObjectName(QStringLiteral("Edt_Comd"));
    Edt_Comd->viewport()->installEventFilter(this);
    Edt_Comd->setFont(QFont(QStringLiteral("ＭＳ 明朝")));
    Edt_Comd->setFontHeight(-12);
    Edt_Comd->setScrollBars(TScrollStyle::None);
    Edt_Comd->setHideSelection(false);
    Edt_Comd->setWordWrap(false);
    Edt_Comd->setFrameShape(QFrame::NoFrame);

    // Must come before the tray icon, which is given TaskMenu below.
    buildMenus();

    trayIcon = new TTrayIcon(this);
    trayIcon->setIcon(windowIcon());
    trayIcon->setTipHelp(QStringLiteral("ひそりエディタ"));
    trayIcon->setRBPopupMenu(TaskMenu);
    trayIcon->OnMouseDown = [this](TTrayIcon *, TTrayIcon::Button, unsigned, int, int) {
        Application::runGuarded([this] { TrayIconMouseDown(); });
    };

    connect(Edt_Comd, &TRichEdit::changed, this, [this] { Edt_ComdChange(); });
    connect(Edt_Comd, &TRichEdit::selectionChanged, this, [this] { Edt_ComdSelectionChange(); });
    connect(Edt_Comd, &TRichEdit::keyDown, this, [this](quint16 &key, TShiftState shift) { Edt_ComdKeyDown(key, shift); });
    connect(Edt_Comd, &TRichEdit::keyUp, this, [this](quint16 &key, TShiftState shift) { Edt_ComdKeyUp(key, shift); });

    // Creation: a client 20 high, the editor filling it, one blank of text.
    setClientHeight(20);
    // The signals are connected by now, so the setText below can already run the change handlers;
    // the state they read is set first.
    IndentInProgress = false;
    IndentArmed = true;
    Loading = false;
    LastKey = 0;
    Edt_Comd->setText(QStringLiteral(" "));
    setToolTip(caretHintText(Cfg.CaretLine, visibleCaretColumn(*Edt_Comd, Cfg)));

    // The strip follows its placement when a panel moves or the screen
    // changes; and while it stands for the program, the program's other
    // windows stay off the task list as it does.
    onWorkAreaChanged(this, [this] { followWorkArea(); });
    // The parent, the mode and the main window's visibility are read at each call, so the answer
    // follows them. Without an owner mainWindow is null and counts as not visible.
    setTaskListRule(this, [this](const QWidget *window) {
        const QWidget *mainWindow = parentWidget();
        const ProgramWindow which = window == this ? ProgramWindow::Strip
            : window == mainWindow                 ? ProgramWindow::MainWindow
                                                   : ProgramWindow::Other;
        return listedOnTaskList(which, Cfg.CompactActive, mainWindow && mainWindow->isVisible());
    });
}

TCommandForm::~TCommandForm() = default;

// Builds the editor's popup and the tray icon's menu. Captions and handlers are fixed here, while
// what depends on the current state (the caret line's text, the history submenu, several enabled
// marks) is filled in by PMMemoPopup and TaskMenuPopup when a menu opens.
void TCommandForm::buildMenus()
{
    auto h = [this](void (TCommandForm::*f)()) {
        return [this, f](QObject *) { (this->*f)(); };
    };
    auto key = [](QKeyCombination k) { return QKeySequence(k); };

    PMMemo = new TPopupMenu(QStringLiteral("PMMemo"), this);
    PMMemo->setOnOpen(h(&TCommandForm::PMMemoPopup));
    // Has no handler: it shows the caret's line and column, written at each opening by
    // PMMemoPopup.
    PMLineView = PMMemo->add(QStringLiteral("PMLineView"), QString());
    PMMemo->addSeparator(QStringLiteral("N1"));
    PMOpen = PMMemo->add(QStringLiteral("PMOpen"), QStringLiteral("開く(&O)..."), key(Qt::CTRL | Qt::Key_O),
                         h(&TCommandForm::openFile));
    PMSave = PMMemo->add(QStringLiteral("PMSave"), QStringLiteral("上書き保存(&S)"), key(Qt::CTRL | Qt::Key_S), h(&TCommandForm::PMSaveClick));
    PMMemo->addSeparator(QStringLiteral("PNLine1"));
    PMHistory = PMMemo->add(QStringLiteral("PMHistory"), QStringLiteral("開き直す(&R)"));
    PMMemo->addSeparator(QStringLiteral("PNLine2"));
    PMUndo = PMMemo->add(QStringLiteral("PMUndo"), QStringLiteral("元に戻す(&Z)"), key(Qt::CTRL | Qt::Key_Z), h(&TCommandForm::PMUndoClick));
    PMMemo->addSeparator(QStringLiteral("N2"));
    PMCopy = PMMemo->add(QStringLiteral("PMCopy"), QStringLiteral("コピー(&C)"), key(Qt::CTRL | Qt::Key_C), h(&TCommandForm::PMCopyClick));
    PMCut = PMMemo->add(QStringLiteral("PMCut"), QStringLiteral("切り取り(&T)"), key(Qt::CTRL | Qt::Key_X), h(&TCommandForm::PMCutClick));
    PMPaste = PMMemo->add(QStringLiteral("PMPaste"), QStringLiteral("貼り付け(&P)"), key(Qt::CTRL | Qt::Key_V), h(&TCommandForm::PMPasteClick));
    PMDelete = PMMemo->add(QStringLiteral("PMDelete"), QStringLiteral("削除(&D)"), key(Qt::CTRL | Qt::Key_Delete), h(&TCommandForm::PMDeleteClick));
    PMSelectAll = PMMemo->add(QStringLiteral("PMSelectAll"), QStringLiteral("全て選択(&A)"), key(Qt::CTRL | Qt::Key_A), h(&TCommandForm::PMSelectAllClick));
    PMMemo->addSeparator(QStringLiteral("N5"));
    PMM_FileTop = PMMemo->add(QStringLiteral("PMM_FileTop"), QStringLiteral("ファイルの先頭(&T)"), key(Qt::CTRL | Qt::Key_T), h(&TCommandForm::PMM_FileTopClick));
    PMM_FileButtom = PMMemo->add(QStringLiteral("PMM_FileButtom"), QStringLiteral("ファイルの最後（&B）"), key(Qt::CTRL | Qt::Key_B), h(&TCommandForm::PMM_FileButtomClick));
    PMFind = PMMemo->add(QStringLiteral("PMFind"), QStringLiteral("検索(&K)..."), key(Qt::CTRL | Qt::Key_K), h(&TCommandForm::PMFindClick));
    PMNextFind = PMMemo->add(QStringLiteral("PMNextFind"), QStringLiteral("次を検索"), QKeySequence(Qt::Key_F3), h(&TCommandForm::PMNextFindClick));
    PMMemo->addSeparator(QStringLiteral("N4"));
    Help1 = PMMemo->add(QStringLiteral("Help1"), QStringLiteral("ヘルプ(&H)"), {}, h(&TCommandForm::Help1Click));
    PMIni = PMMemo->add(QStringLiteral("PMIni"), QStringLiteral("環境設定(&O)..."), {}, h(&TCommandForm::PMIniClick));
    PMMemo->addSeparator(QStringLiteral("N3"));
    PMRePaint = PMMemo->add(QStringLiteral("PMRePaint"), QStringLiteral("再配置（&R）"));
    // The code is captured by value, as the returned handler runs long after buildMenus has
    // returned.
    auto place = [this](quint32 code) {
        return [this, code](QObject *) { placeStripAt(code); };
    };
    PMTop = PMRePaint->add(QStringLiteral("PMTop"), QStringLiteral("上"), key(Qt::SHIFT | Qt::Key_F1), place(placement::Top));
    PMBottom = PMRePaint->add(QStringLiteral("PMBottom"), QStringLiteral("下"), key(Qt::SHIFT | Qt::Key_F2), place(placement::Bottom));
    PMLeftTop = PMRePaint->add(QStringLiteral("PMLeftTop"), QStringLiteral("左上"), key(Qt::SHIFT | Qt::Key_F3), place(placement::LeftTop));
    PMLeftBottom = PMRePaint->add(QStringLiteral("PMLeftBottom"), QStringLiteral("左下"), key(Qt::SHIFT | Qt::Key_F4), place(placement::LeftBottom));
    PMRightTop = PMRePaint->add(QStringLiteral("PMRightTop"), QStringLiteral("右上"), key(Qt::SHIFT | Qt::Key_F5), place(placement::RightTop));
    PMRightBottom = PMRePaint->add(QStringLiteral("PMRightBottom"), QStringLiteral("右下"), key(Qt::SHIFT | Qt::Key_F6), place(placement::RightBottom));
    PMMini = PMMemo->add(QStringLiteral("PMMini"), QStringLiteral("最小化(&N)"), key(Qt::CTRL | Qt::Key_W), h(&TCommandForm::PMMiniClick));
    PMMemo->addSeparator(QStringLiteral("N6"));
    PMM_ModeExit = PMMemo->add(QStringLiteral("PMM_ModeExit"), QStringLiteral("ﾓｰﾄﾞ終了(&X)"), key(Qt::CTRL | Qt::Key_M), h(&TCommandForm::PMM_ModeExitClick));
    PMM_AppExit = PMMemo->add(QStringLiteral("PMM_AppExit"), QStringLiteral("終了(&Q)"), key(Qt::CTRL | Qt::Key_Q), h(&TCommandForm::PMM_AppExitClick));
    PMMemo->attachTo(Edt_Comd);

    // Help, settings, leaving the mode and quitting share their handlers with the editor's popup.
    // PMRest exists only here, because the popup of a hidden strip cannot be reached.
    TaskMenu = new TPopupMenu(QStringLiteral("TaskMenu"), this);
    TaskMenu->setOnOpen(h(&TCommandForm::TaskMenuPopup));
    MenuItem19 = TaskMenu->add(QStringLiteral("MenuItem19"), QStringLiteral("ヘルプ(&H)"), {}, h(&TCommandForm::Help1Click));
    PMAbout = TaskMenu->add(QStringLiteral("PMAbout"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."), {}, h(&TCommandForm::PMAboutClick));
    MenuItem20 = TaskMenu->add(QStringLiteral("MenuItem20"), QStringLiteral("環境設定(&O)..."), {}, h(&TCommandForm::PMIniClick));
    TaskMenu->addSeparator(QStringLiteral("MenuItem23"));
    PMRest = TaskMenu->add(QStringLiteral("PMRest"), QStringLiteral("元のｻｲｽﾞに戻す(&R)"), {}, h(&TCommandForm::PMRestClick));
    MenuItem24 = TaskMenu->add(QStringLiteral("MenuItem24"), QStringLiteral("ﾓｰﾄﾞ終了(&X)"), {}, h(&TCommandForm::PMM_ModeExitClick));
    MenuItem25 = TaskMenu->add(QStringLiteral("MenuItem25"), QStringLiteral("終了(&Q)"), {}, h(&TCommandForm::PMM_AppExitClick));
}

// ---- Geometry ------------------------------------------------------------------

void TCommandForm::setClientHeight(int height)
{
    // The frame is part of the widget, so a height of 20 gives a window 20 + 2 * 3 = 26 high.
    // Fixing the height leaves only the width free for dragging and placing. The editor is laid
    // out here as well, because a hidden window gets its resize event only when it is shown.
    setFixedHeight(height + 2 * FrameWidth);
    Edt_Comd->setGeometry(FrameWidth, FrameWidth, width() - 2 * FrameWidth, height);
}

int TCommandForm::clientHeight() const
{
    return height() - 2 * FrameWidth;
}

void TCommandForm::PlaceWindow(quint32 code)
{
    const WorkAreaService &area = workArea();
    const WorkAreaEdges edges{area.left(), area.top(), area.right(), area.bottom()};
    const StripPlace p = stripPlacement(code, edges, height(),
                                        StoredStrip{Cfg.CompactTop, Cfg.CompactLeft, Cfg.CompactWidth});
    const QSize before = size();
    // A width never stored (0 in a new settings file) gives the design width.
    const int w = p.width >= minimumWidth() ? p.width : DesignWidth;
    setGeometry(p.left, p.top, w, height());
    // A hidden window hears of its size only when shown; the size change
    // stores the geometry as it does for a shown one.
    if (!isVisible() && size() != before)
        StoreGeometry();
}

void TCommandForm::followWorkArea()
{
    // Placed again only while the strip is in use (shown or hidden by
    // 最小化); entering places it anew.
    if (!Cfg.CompactActive)
        return;
    const quint32 code = quint32(Cfg.CompactPosition);
    const QRect before = frameGeometry();
    // The free placement starts from where the window is now, not from the stored values, and
    // shifts it only as far as needed. The other codes are worked out again from the new edges.
    if (code == placement::Free) {
        const WorkAreaService &area = workArea();
        const WorkAreaEdges edges{area.left(), area.top(), area.right(), area.bottom()};
        const StripPlace p = stripPlacementAfterChange(
            code, edges, area.screenSize(), height(),
            StoredStrip{Cfg.CompactTop, Cfg.CompactLeft, Cfg.CompactWidth},
            StripPlace{before.x(), before.y(), before.width()});
        setGeometry(p.left, p.top, qMax(p.width, minimumWidth()), height());
    } else {
        PlaceWindow(code);
    }
    // Covers moves that leave the size alone, which raise no resize event.
    if (frameGeometry() != before)
        StoreGeometry();
}

void TCommandForm::StoreGeometry()
{
    // The window has no system frame, so this rectangle equals the one given to setGeometry, and
    // the stored values can be used for placing again without correction.
    const QRect outer = frameGeometry();
    Cfg.SetCompactTop(outer.y());
    Cfg.SetCompactLeft(outer.x());
    Cfg.SetCompactWidth(outer.width());
}

void TCommandForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Edt_Comd->setGeometry(FrameWidth, FrameWidth, width() - 2 * FrameWidth, height() - 2 * FrameWidth);
    FormResize();
}

bool TCommandForm::eventFilter(QObject *watched, QEvent *event)
{
    // The rectangle is set in pixels: when the strip's width changes (placing,
    // dragging a side frame) its right edge must follow, or the line would be
    // cut off or wrapped in a narrow band.
    if (watched == Edt_Comd->viewport() && event->type() == QEvent::Resize)
        Host.ApplyCompactRect(0);
    // The event is only observed: the base class returns false, so the viewport still handles it.
    return QWidget::eventFilter(watched, event);
}

void TCommandForm::FormResize()
{
    // The font's height change while the strip is hidden (at start-up and by
    // the main window's settings) keeps the geometry read from the settings.
    if (isVisible())
        StoreGeometry();
}

// ---- The frame -----------------------------------------------------------------

int TCommandForm::frameHit(QPoint pos) const
{
    // Two steps: the usual frame answer with a 3-pixel border and 16-pixel corners, then the
    // strip's reading of it. On a strip 243 by 26, a press at (100, 1) is Top and becomes Caption,
    // which moves the window; one at (10, 1) is TopLeft and becomes Left, which drags the left
    // side.
    return stripHitTest(usualHitTest(pos, size(), FrameWidth, 16));
}

void TCommandForm::mousePressEvent(QMouseEvent *event)
{
    // The move or resize is started on the native window, and windowHandle() is null until that
    // has been created.
    if (event->button() != Qt::LeftButton || !windowHandle()) {
        QWidget::mousePressEvent(event);
        return;
    }
    switch (frameHit(event->position().toPoint())) {
    case hit::Caption: windowHandle()->startSystemMove(); break;
    case hit::Left: windowHandle()->startSystemResize(Qt::LeftEdge); break;
    case hit::Right: windowHandle()->startSystemResize(Qt::RightEdge); break;
    default: QWidget::mousePressEvent(event); return;
    }
    event->accept();
}

void TCommandForm::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking, switched on in the constructor, brings moves here with no button held, so
    // the cursor changes on mere hovering.
    const int h = frameHit(event->position().toPoint());
    if (h == hit::Left || h == hit::Right)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void TCommandForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    qDrawWinPanel(&p, rect(), palette(), false, &palette().brush(QPalette::Button));
}

// ---- Showing -------------------------------------------------------------------

void TCommandForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TCommandForm::FormShow()
{
    if (!Cfg.CompactUseSystemColor)
        Host.ApplyTextColors();
}

// ---- The editor's events -------------------------------------------------------

void TCommandForm::markModified()
{
    Cfg.SetModified(true);
    Host.ShowModifiedTitle();
}

void TCommandForm::Edt_ComdKeyDown(quint16 &key, unsigned)
{
    // Kept for later handlers: the indent step and the key release both take it as input.
    LastKey = key;
    if (keyDownMeasuresIndent(key)) {
        // The indent is measured on the line that Cfg.CaretLine names, as the last selection
        // change left it. A line starting with four blanks stores 4, which Edt_ComdSelectionChange
        // passes to the indent step.
        Cfg.SetIndentWidth(leadingBlankCount(Edt_Comd->Lines().line(Cfg.CaretLine)));
        IndentArmed = true;
    }
}

void TCommandForm::Edt_ComdKeyUp(quint16 &key, unsigned shift)
{
    KeyUpInput in;
    in.key = key;
    in.shift = shift;
    in.lastKey = LastKey;
    in.controlModified = Edt_Comd->Modified();
    in.findDialogVisible = Host.findDialogShowing();
    const KeyUpDecision d = compactKeyUpDecision(in);
    if (d.refreshLineCount)
        Cfg.SetLineCount(Edt_Comd->Lines().Count());
    if (d.markModified)
        markModified();
    if (d.clearLastKey)
        LastKey = 0;
}

void TCommandForm::Edt_ComdSelectionChange()
{
    // Only while the strip holds the document is its caret the document's:
    // emptying it after leaving must not move the main window's caret model.
    if (!Cfg.CompactActive)
        return;
    // Must come first: it brings the caret's line and column in Cfg up to date, which the indent
    // step and the tool tip below read.
    Host.updateCaretStatus(Edt_Comd);
    RichEditIndent target(*Edt_Comd);
    runAutoIndentStep(target, IndentArmed, IndentInProgress, LastKey, Cfg.AutoIndent,
                      Cfg.IndentWidth, Cfg.CaretLine);
    setToolTip(caretHintText(Cfg.CaretLine, visibleCaretColumn(*Edt_Comd, Cfg)));
}

void TCommandForm::Edt_ComdChange()
{
    // Comes before the Loading check, so that a loaded text is counted too, although it must not
    // mark the document.
    Cfg.SetLineCount(Edt_Comd->Lines().Count());
    if (Loading)
        return;
    // While the strip holds the document every change of its text that the
    // program did not make itself (those run under Loading) marks it: key
    // releases alone miss input-method text, Tab, Ctrl+Backspace, Ctrl+Enter
    // and a paste whose Shift was let go first, which would be lost at exit.
    if (Cfg.CompactActive && !Cfg.Modified) {
        markModified();
        return;
    }
    // Reached only when the mode is off or the document is already marked, as the case above
    // returns.
    if (changeMarksModified(Loading, Cfg.Modified, Cfg.CompactActive))
        markModified();
}

// ---- Menus ---------------------------------------------------------------------

void TCommandForm::PMMemoPopup()
{
    PMLineView->setCaption(caretLineViewText(Cfg.CaretLine, visibleCaretColumn(*Edt_Comd, Cfg)));
    Host.BuildCompactHistoryMenu(Cfg.History);
    // Undo, selection, text and clipboard change between openings, so these states are read afresh
    // each time. They are no guard for the handlers, which are public and can run without the
    // popup.
    const EditMenuState s = editMenuState(Edt_Comd->CanUndo(), Edt_Comd->SelLength(),
                                          Edt_Comd->TextLength(), clipboardHasText());
    PMUndo->setEnabled(s.undo);
    PMCopy->setEnabled(s.copy);
    PMCut->setEnabled(s.cut);
    PMDelete->setEnabled(s.deleteSelection);
    PMSelectAll->setEnabled(s.selectAll);
    PMPaste->setEnabled(s.paste);
    // Without an icon nothing could bring a hidden strip back.
    PMMini->setEnabled(trayIcon->isRegistered());
}

void TCommandForm::TaskMenuPopup()
{
    PMRest->setEnabled(!isVisible());
}

void TCommandForm::BuildCompactHistoryMenu(const QStringList &list, int maxHistory)
{
    // The old items go first, so a rebuild does not add to them, and the names start again at
    // PMHistory0.
    PMHistory->clear();
    int i = 0;
    for (const HistoryMenuItem &h : historyMenuItems(list, maxHistory)) {
        TMenuItem *item = PMHistory->add(QStringLiteral("PMHistory%1").arg(i++), h.caption);
        item->setEnabled(h.enabled);
        // A placeholder gets neither a path nor a handler, so choosing it opens nothing. A real
        // item carries its path as a property, and the chosen object is handed on to Host.
        if (!h.placeholder) {
            item->setProperty("path", h.path);
            item->setOnClick([this](QObject *chosen) { openHistoryItem(chosen); });
        }
    }
}

// ---- File commands ---------------------------------------------------------------

void TCommandForm::openFile()
{
    openInStrip([this] { Host.OpenWithDialog(); });
}

void TCommandForm::openHistoryItem(QObject *item)
{
    openInStrip([this, item] { Host.HistoryItemClick(item); });
}

// Shared path of the dialog and the history submenu. Clearing LastKey keeps the indent step from
// linking the loaded text's caret moves with a key typed earlier.
void TCommandForm::openInStrip(const std::function<void()> &open)
{
    LastKey = 0;
    {
        // Held just for the load: changed signals then update the line count without marking the
        // document. The inner block ends the flag before the caret is moved, and also when open()
        // throws.
        FlagScope loadingScope(Loading);
        open();
    }
    Edt_Comd->setSelStart(0);
    Edt_Comd->ScrollCaret();
}

void TCommandForm::PMSaveClick()
{
    LastKey = 0;
    // Unlike the main menu's 上書き保存, no check for changes by other programs.
    Host.saveWithoutDiskCheck();
    Host.BuildCompactHistoryMenu(Cfg.History);
}

// ---- Edit commands ---------------------------------------------------------------

void TCommandForm::PMUndoClick()
{
    // As in the other commands, an earlier key must not be taken for the cause of the text and
    // caret changes that follow.
    LastKey = 0;
    if (undoOnce(*Edt_Comd))
        Cfg.SetModified(true);
}

void TCommandForm::PMCopyClick()
{
    // Copy, cut and paste act only while the editor has the focus; without it they leave LastKey
    // alone too.
    if (!Edt_Comd->hasFocus())
        return;
    LastKey = 0;
    copySelection(*Edt_Comd);
}

void TCommandForm::PMCutClick()
{
    if (!Edt_Comd->hasFocus())
        return;
    LastKey = 0;
    if (cutSelection(*Edt_Comd))
        Cfg.SetModified(true);
}

void TCommandForm::PMPasteClick()
{
    if (!Edt_Comd->hasFocus())
        return;
    LastKey = 0;
    if (pastePlainText(*Edt_Comd))
        Cfg.SetModified(true);
}

void TCommandForm::PMDeleteClick()
{
    LastKey = 0;
    deleteByKey(*Edt_Comd);
    Cfg.SetModified(true);
}

void TCommandForm::PMSelectAllClick()
{
    LastKey = 0;
    Edt_Comd->SelectAll();
}

void TCommandForm::PMM_FileTopClick()
{
    Edt_Comd->setSelStart(0);
    Edt_Comd->ScrollCaret();
}

void TCommandForm::PMM_FileButtomClick()
{
    // Used as a position, the text length is the place after the last character.
    Edt_Comd->setSelStart(Edt_Comd->TextLength());
    Edt_Comd->ScrollCaret();
}

// ---- Search, help, settings ------------------------------------------------------

void TCommandForm::PMFindClick()
{
    Host.showFindDialog();
}

void TCommandForm::PMNextFindClick()
{
    Host.findNextFromStrip();
}

void TCommandForm::Help1Click()
{
    const Application *app = Application::instance();
    shell().showHelp(this, app ? app->helpFile() : QStringLiteral("Hedit.hlp"));
}

void TCommandForm::PMAboutClick()
{
    TAboutProc::showModal(this);
}

void TCommandForm::PMIniClick()
{
    const bool wasModified = Cfg.Modified;
    // The document's state is the same afterwards, also when a step fails.
    struct Restore
    {
        TTextConfig &cfg;
        bool modified;
        // The object is declared before the dialog and the display steps, so this runs after them
        // on every way out. Setting fonts or colours can make the editor report changes, which
        // Edt_ComdChange would take for the user's; the mark read before the dialog is therefore
        // put back at the end.
        ~Restore() { cfg.SetModified(modified); }
    } restore{Cfg, wasModified};
    {
        // The dialog's result is not asked for: the steps below also run after a cancel, working
        // from Cfg as the dialog left it. The block destroys the dialog before they start.
        TIniProc dialog(Cfg, Host.settingsDialogServices(), this);
        dialog.exec();
    }
    Host.BuildCompactHistoryMenu(Cfg.History);
    Host.BuildHistoryMenu(Cfg.History);
    Host.SaveSettings();
    Host.ApplyFonts();
    Host.ApplyDefaultAttributes();
    Host.ApplyTextColors();
    Host.ApplyBackColors();
    // So that switching the system colours on here takes effect at once.
    Host.ApplySystemColors();
    Host.ApplyImeColors();
    Edt_Comd->setWordWrap(Cfg.CompactWordWrap);
    // A new font can change the strip's height, and a strip at the bottom edge must then move to
    // stay on it: 26 high it starts at bottom - 26, 30 high at bottom - 30.
    if (isVisible())
        PlaceWindow(quint32(Cfg.CompactPosition));
}

// ---- Placement, hiding, the mode ---------------------------------------------------

void TCommandForm::placeStripAt(quint32 code)
{
    PlaceWindow(code);
    Cfg.SetCompactPosition(qint32(code));
    // Needed although a resize stores the geometry too: going from 左上 to 左下 at the same width
    // changes only the position, and no resize event follows.
    StoreGeometry();
}

void TCommandForm::PMMiniClick()
{
    // Checked again, as the item's enabled state dates from the last opening of the popup and this
    // command also has a shortcut.
    if (!trayIcon->isRegistered())
        return;
    hide();
}

void TCommandForm::PMRestClick()
{
    show();
}

void TCommandForm::TrayIconMouseDown()
{
    // Also serves a strip that is visible but behind other windows, so it is raised and activated
    // besides being shown. The focus comes last, so that typing goes straight into the editor.
    show();
    Edt_Comd->show();
    raise();
    activateWindow();
    Edt_Comd->setFocus();
}

void TCommandForm::PMM_ModeExitClick()
{
    Host.LeaveCompactMode();
}

void TCommandForm::PMM_AppExitClick()
{
    // Moving the strip by its frame stores nothing by itself, as the form handles no move event,
    // so the last position is taken here. It must come before quitFromStrip, after which the
    // program may end.
    StoreGeometry();
    Host.quitFromStrip();
}
