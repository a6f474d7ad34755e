/*
 * Runs the one-line editor window that stands in for the main window in compact mode. The
 * constructor builds the editor, the edit commands and the two menus, then wires the editor's
 * signals to handlers that report line count, caret and changes to the host, which owns the
 * document state and the mode. Menu commands go either to EditCommands or to the strip's own
 * methods, several of which pass on to the host. Placement takes a code and the current work area
 * through the pure rules of CompactRules, applies the result, and writes the outer geometry back
 * to the settings. The loading flag separates text changes made by the program from the user's,
 * and lastKey carries the last pressed key from key-down to the selection and key-up handlers.
 */
#include "compact/CompactStrip.h"

#include "compact/CompactHost.h"
#include "compact/CompactRules.h"
#include "compact/TrayIcon.h"
#include "dialogs/AboutBox.h"
#include "editing/AutoIndent.h"
#include "editing/CaretRules.h"
#include "editing/EditCommands.h"
#include "editing/KeyRules.h"
#include "platform/Application.h"
#include "platform/Clipboard.h"
#include "platform/MenuItem.h"
#include "platform/PopupMenu.h"
#include "document/Document.h"
#include "document/EncodingNames.h"
#include "platform/Shell.h"
#include "platform/TaskList.h"
#include "platform/WorkArea.h"
#include "textview/TextEdit.h"
#include "settings/HistoryMenuRules.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsDialogServices.h"
#include "settings/Settings.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <qdrawutil.h>

namespace {

// Lets runAutoIndentStep work on the strip's editor through the IndentTarget interface. It holds
// no state of its own, so a fresh one on the stack for each selection change is enough.
class TextEditIndent : public IndentTarget
{
public:
    explicit TextEditIndent(TextEdit &e) : edit(e) {}
    qint64 selStart() const override { return edit.selStart(); }
    QString lineText(qint64 line) const override { return edit.lines().line(line); }
    void setLineText(qint64 line, const QString &text) override { edit.lines().setLine(line, text); }
    void setSelStart(qint64 position) override { edit.setSelStart(position); }

private:
    // A reference, not owned: the editor must outlive the adapter.
    TextEdit &edit;
};

// The caret's column as the user sees it (characters, a surrogate pair
// counting one) on the strip's line that holds it.
qint64 visibleCaretColumn(const TextEdit &edit, const CompactHost &host)
{
    // Just the part of the line before the caret is fetched, since characters after it cannot
    // affect the column. With "a", a surrogate pair and "b" before the caret, the host's column is
    // 4 units and the pair's two units count as one character.
    return visibleColumn(edit.lines().lineView(host.caretLine(), 0, host.caretColumn()), host.caretColumn());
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
    // Refers to the caller's variable, which must outlive the scope.
    bool &flag;
    explicit FlagScope(bool &f) : flag(f) { flag = true; }
    // Runs on an exception too, so a failed load cannot leave the flag set. It sets false whatever
    // the flag was before the scope.
    ~FlagScope() { flag = false; }
};

} // namespace

// The window has no system frame or title bar, so moving and sizing by mouse come from frameHit
// and mousePressEvent. The parameter host hides the member of the same name in this body, which is
// why the lambdas below write this->host.
CompactStrip::CompactStrip(CompactHost &host, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
    , host(host)
    , settings(host.sharedSettings())
{
    setObjectName(QStringLiteral("compactStrip"));
    setWindowTitle(QStringLiteral("ひそりエディタ"));
    setWindowIcon(programIcon());
    setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック")));
    // Without tracking, move events come only while a button is held, and mouseMoveEvent could not
    // change the cursor as the mouse passes over a side frame.
    setMouseTracking(true);
    // 4 * 3 + 16 = 28 pixels. setGeometry calls elsewhere clamp to this, and moveToPlacement takes
    // a stored width below it as no width.
    setMinimumWidth(4 * frameWidth + 16);
    move(200, 106);
    // 243 by 36 outside, until setClientHeight(20) below brings the height to 26. stripEditor is
    // still null here; resizeEvent, which uses it, reaches a hidden widget only when it is shown.
    resize(designWidth, 30 + 2 * frameWidth);

    stripEditor = new TextEdit(this);
    stripEditor->setObjectName(QStringLiteral("stripEditor"));
    stripEditor->viewport()->installEventFilter(this);
    stripEditor->setFont(QFont(QStringLiteral("ＭＳ 明朝")));
    stripEditor->setFontHeight(-12);
    stripEditor->setScrollBars(ScrollBars::None);
    stripEditor->setHideSelection(false);
    stripEditor->setWordWrap(false);
    stripEditor->setFrameShape(QFrame::NoFrame);
    // The callback sets the document's mark alone; markModified also has the host show it in the
    // title.
    commands = std::make_unique<EditCommands>(*stripEditor, lastKey, EditCommands::LastKeyRule::ClearedByEveryCommand,
                                              [this](bool) { this->host.document().setMarkedModified(true); });

    // Needs stripEditor, to which the popup is attached, and must come before the tray set-up
    // below, which uses trayMenu.
    buildMenus();

    tray = new TrayIcon(this);
    tray->setIcon(windowIcon());
    tray->setTipHelp(QStringLiteral("ひそりエディタ"));
    tray->setRightButtonMenu(trayMenu);
    tray->setOnMouseDown([this](TrayIcon *, Qt::MouseButton, QPoint) {
        Application::runGuarded([this] { showFromTray(); });
    });

    // Both key handlers get the key by reference, but neither changes it.
    connect(stripEditor, &TextEdit::changed, this, [this] { stripEditorChanged(); });
    connect(stripEditor, &TextEdit::selectionChanged, this, [this] { stripEditorSelectionChanged(); });
    connect(stripEditor, &TextEdit::keyDown, this, [this](quint16 &key, Qt::KeyboardModifiers shift) { stripEditorKeyDown(key, shift); });
    connect(stripEditor, &TextEdit::keyUp, this, [this](quint16 &key, Qt::KeyboardModifiers shift) { stripEditorKeyUp(key, shift); });

    // Creation: a client 20 high, the editor filling it, one blank of text.
    setClientHeight(20);
    indentInProgress = false;
    indentArmed = true;
    loading = false;
    lastKey = 0;
    stripEditor->setText(QStringLiteral(" "));
    // caretHint() reads this text back, so the tool tip is also the stored form of the caret hint.
    setToolTip(caretHintText(host.caretLine(), visibleCaretColumn(*stripEditor, host)));

    // The strip follows its placement when a panel moves or the screen
    // changes; and while it stands for the program, the program's other
    // windows stay off the task list as it does.
    onWorkAreaChanged(this, [this] { followWorkArea(); });
    setTaskListRule(this, [this](const QWidget *window) {
        // Looked up at every call, so a change of parent is followed. Without an owner it is null:
        // another window then counts as Other, and the main window as not visible.
        const QWidget *mainWindow = parentWidget();
        const ProgramWindow which = window == this ? ProgramWindow::Strip
            : window == mainWindow                 ? ProgramWindow::MainWindow
                                                   : ProgramWindow::Other;
        return listedOnTaskList(which, this->host.compactActive(), mainWindow && mainWindow->isVisible());
    });
}

// The commands member goes before the QWidget base deletes its children, so EditCommands, which
// refers to stripEditor, never outlives the editor.
CompactStrip::~CompactStrip() = default;

// Called once, from the constructor. Items are kept in menus so that the two update methods can
// set their captions and enabled states when a menu opens.
void CompactStrip::buildMenus()
{
    // Turns a method of the strip into a click or open handler; the object passed to the handler
    // is ignored.
    auto h = [this](void (CompactStrip::*f)()) {
        return [this, f](QObject *) { (this->*f)(); };
    };
    // The same for a method of EditCommands. The commands pointer is read when the item is
    // clicked, not when the menu is built.
    auto c = [this](void (EditCommands::*f)()) {
        return [this, f](QObject *) { (commands.get()->*f)(); };
    };
    auto key = [](QKeyCombination k) { return QKeySequence(k); };

    stripMenu = new PopupMenu(QStringLiteral("stripMenu"), this);
    // Captions and enabled states are worked out on opening, so they need no upkeep while the user
    // types.
    stripMenu->setOnOpen(h(&CompactStrip::updateStripMenu));
    // The caption stays empty until updateStripMenu fills in the caret's line and column.
    menus.caretLineItem = stripMenu->add(QStringLiteral("caretLineItem"), QString());
    stripMenu->addSeparator(QStringLiteral("stripSeparator1"));
    menus.stripOpenItem = stripMenu->add(QStringLiteral("stripOpenItem"), QStringLiteral("開く(&O)..."), key(Qt::CTRL | Qt::Key_O),
                         h(&CompactStrip::openFile));
    menus.stripSaveItem = stripMenu->add(QStringLiteral("stripSaveItem"), QStringLiteral("上書き保存(&S)"), key(Qt::CTRL | Qt::Key_S), h(&CompactStrip::save));
    stripMenu->addSeparator(QStringLiteral("stripSeparator2"));
    // Left empty here; buildStripHistoryMenu fills it and replaces its items later.
    menus.stripHistoryMenu = stripMenu->add(QStringLiteral("stripHistoryMenu"), QStringLiteral("開き直す(&R)"));
    menus.stripReopenAsMenu = stripMenu->add(QStringLiteral("stripReopenAsMenu"), QStringLiteral("指定して開き直す"));
    for (const DocumentEncoding e : documentEncodings) {
        // The name ends in the enum's number, so the encoding with value 2 gets
        // stripReopenAsEncoding2. The encoding is captured by value because the loop variable is
        // gone by the time of the click.
        menus.stripReopenAsMenu->add(QStringLiteral("stripReopenAsEncoding%1").arg(int(e)), encodingName(e), {}, [this, e](QObject *) {
            openInStrip([this, e] { host.reopenAs(e); });
        });
    }
    stripMenu->addSeparator(QStringLiteral("stripSeparator3"));
    menus.stripUndoItem = stripMenu->add(QStringLiteral("stripUndoItem"), QStringLiteral("元に戻す(&Z)"), key(Qt::CTRL | Qt::Key_Z), c(&EditCommands::undo));
    stripMenu->addSeparator(QStringLiteral("stripSeparator4"));
    menus.stripCopyItem = stripMenu->add(QStringLiteral("stripCopyItem"), QStringLiteral("コピー(&C)"), key(Qt::CTRL | Qt::Key_C), c(&EditCommands::copy));
    menus.stripCutItem = stripMenu->add(QStringLiteral("stripCutItem"), QStringLiteral("切り取り(&T)"), key(Qt::CTRL | Qt::Key_X), c(&EditCommands::cut));
    menus.stripPasteItem = stripMenu->add(QStringLiteral("stripPasteItem"), QStringLiteral("貼り付け(&P)"), key(Qt::CTRL | Qt::Key_V), c(&EditCommands::paste));
    menus.stripDeleteItem = stripMenu->add(QStringLiteral("stripDeleteItem"), QStringLiteral("削除(&D)"), key(Qt::CTRL | Qt::Key_Delete), c(&EditCommands::deleteSelection));
    menus.stripSelectAllItem = stripMenu->add(QStringLiteral("stripSelectAllItem"), QStringLiteral("全て選択(&A)"), key(Qt::CTRL | Qt::Key_A), c(&EditCommands::selectAll));
    stripMenu->addSeparator(QStringLiteral("stripSeparator5"));
    menus.stripFileStartItem = stripMenu->add(QStringLiteral("stripFileStartItem"), QStringLiteral("ファイルの先頭(&T)"), key(Qt::CTRL | Qt::Key_T), c(&EditCommands::goToStart));
    menus.stripFileEndItem = stripMenu->add(QStringLiteral("stripFileEndItem"), QStringLiteral("ファイルの最後（&B）"), key(Qt::CTRL | Qt::Key_B), c(&EditCommands::goToEnd));
    menus.stripFindItem = stripMenu->add(QStringLiteral("stripFindItem"), QStringLiteral("検索(&K)..."), key(Qt::CTRL | Qt::Key_K), h(&CompactStrip::openFindDialog));
    menus.stripFindNextItem = stripMenu->add(QStringLiteral("stripFindNextItem"), QStringLiteral("次を検索"), QKeySequence(Qt::Key_F3), h(&CompactStrip::findNext));
    stripMenu->addSeparator(QStringLiteral("stripSeparator6"));
    menus.stripHelpItem = stripMenu->add(QStringLiteral("stripHelpItem"), QStringLiteral("ヘルプ(&H)"), {}, h(&CompactStrip::showHelp));
    menus.stripSettingsItem = stripMenu->add(QStringLiteral("stripSettingsItem"), QStringLiteral("環境設定(&O)..."), {}, h(&CompactStrip::showSettingsDialog));
    stripMenu->addSeparator(QStringLiteral("stripSeparator7"));
    menus.placeMenu = stripMenu->add(QStringLiteral("placeMenu"), QStringLiteral("再配置（&R）"));
    // Uses placeStripAt rather than moveToPlacement, so a choice from the menu is also stored as
    // the placement for later.
    auto place = [this](quint32 code) {
        return [this, code](QObject *) { placeStripAt(code); };
    };
    // The keys Shift+F1 to Shift+F6 follow the order of the menu, not the codes: they give codes
    // 1, 0, 3, 2, 5 and 4. The free placement, code 6, has no item.
    menus.placeTopItem = menus.placeMenu->add(QStringLiteral("placeTopItem"), QStringLiteral("上"), key(Qt::SHIFT | Qt::Key_F1), place(placement::Top));
    menus.placeBottomItem = menus.placeMenu->add(QStringLiteral("placeBottomItem"), QStringLiteral("下"), key(Qt::SHIFT | Qt::Key_F2), place(placement::Bottom));
    menus.placeTopLeftItem = menus.placeMenu->add(QStringLiteral("placeTopLeftItem"), QStringLiteral("左上"), key(Qt::SHIFT | Qt::Key_F3), place(placement::LeftTop));
    menus.placeBottomLeftItem = menus.placeMenu->add(QStringLiteral("placeBottomLeftItem"), QStringLiteral("左下"), key(Qt::SHIFT | Qt::Key_F4), place(placement::LeftBottom));
    menus.placeTopRightItem = menus.placeMenu->add(QStringLiteral("placeTopRightItem"), QStringLiteral("右上"), key(Qt::SHIFT | Qt::Key_F5), place(placement::RightTop));
    menus.placeBottomRightItem = menus.placeMenu->add(QStringLiteral("placeBottomRightItem"), QStringLiteral("右下"), key(Qt::SHIFT | Qt::Key_F6), place(placement::RightBottom));
    menus.minimizeItem = stripMenu->add(QStringLiteral("minimizeItem"), QStringLiteral("最小化(&N)"), key(Qt::CTRL | Qt::Key_W), h(&CompactStrip::hideToTray));
    stripMenu->addSeparator(QStringLiteral("stripSeparator8"));
    menus.leaveModeItem = stripMenu->add(QStringLiteral("leaveModeItem"), QStringLiteral("ﾓｰﾄﾞ終了(&X)"), key(Qt::CTRL | Qt::Key_M), h(&CompactStrip::leaveMode));
    menus.stripExitItem = stripMenu->add(QStringLiteral("stripExitItem"), QStringLiteral("終了(&Q)"), key(Qt::CTRL | Qt::Key_Q), h(&CompactStrip::quitProgram));
    stripMenu->attachTo(stripEditor);

    trayMenu = new PopupMenu(QStringLiteral("trayMenu"), this);
    trayMenu->setOnOpen(h(&CompactStrip::updateTrayMenu));
    menus.trayHelpItem = trayMenu->add(QStringLiteral("trayHelpItem"), QStringLiteral("ヘルプ(&H)"), {}, h(&CompactStrip::showHelp));
    menus.trayAboutItem = trayMenu->add(QStringLiteral("trayAboutItem"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."), {}, h(&CompactStrip::showAbout));
    menus.traySettingsItem = trayMenu->add(QStringLiteral("traySettingsItem"), QStringLiteral("環境設定(&O)..."), {}, h(&CompactStrip::showSettingsDialog));
    trayMenu->addSeparator(QStringLiteral("traySeparator"));
    menus.trayRestoreItem = trayMenu->add(QStringLiteral("trayRestoreItem"), QStringLiteral("元のｻｲｽﾞに戻す(&R)"), {}, h(&CompactStrip::showStrip));
    menus.trayLeaveModeItem = trayMenu->add(QStringLiteral("trayLeaveModeItem"), QStringLiteral("ﾓｰﾄﾞ終了(&X)"), {}, h(&CompactStrip::leaveMode));
    menus.trayExitItem = trayMenu->add(QStringLiteral("trayExitItem"), QStringLiteral("終了(&Q)"), {}, h(&CompactStrip::quitProgram));
}

// ---- Geometry ------------------------------------------------------------------

void CompactStrip::setClientHeight(int height)
{
    // A client height of 20 gives 20 + 2 * 3 = 26 outside. Fixing the height sets both its minimum
    // and maximum, so dragging a side frame can change the width alone.
    setFixedHeight(height + 2 * frameWidth);
    // Done here as well as in resizeEvent, because a hidden strip gets that event only when it is
    // shown. At 243 wide the editor gets x 3, y 3, 237 by 20.
    stripEditor->setGeometry(frameWidth, frameWidth, width() - 2 * frameWidth, height);
}

int CompactStrip::clientHeight() const
{
    // The inverse of setClientHeight: 26 outside gives 20.
    return height() - 2 * frameWidth;
}

// Applies a placement without storing the code. A move that leaves the size alone is not stored
// here either, so callers that need the new place in the settings call storeGeometry themselves,
// as placeStripAt and followWorkArea do.
void CompactStrip::moveToPlacement(quint32 code)
{
    const WorkAreaService &area = workArea();
    const WorkAreaEdges edges{area.left(), area.top(), area.right(), area.bottom()};
    // A width never stored (0 in a new settings file) gives the design width.
    const int storedWidth = settings.compactWidth >= minimumWidth() ? settings.compactWidth : designWidth;
    const StripPlace p = stripPlacement(code, edges, height(),
                                        StoredStrip{settings.compactTop, settings.compactLeft, storedWidth});
    const QSize before = size();
    // The placement may narrow the strip to the work area; the minimum width wins over that.
    setGeometry(p.left, p.top, qMax(p.width, minimumWidth()), height());
    // A hidden window hears of its size only when shown; the size change
    // stores the geometry as it does for a shown one.
    if (!isVisible() && size() != before)
        storeGeometry();
}

void CompactStrip::followWorkArea()
{
    // Placed again only while the strip is in use (shown or hidden by
    // 最小化); entering places it anew.
    if (!host.compactActive())
        return;
    // The signed setting is read as unsigned, so a stored -1 becomes 4294967295, which is above 6
    // and counts as Bottom.
    const quint32 code = quint32(settings.compactPosition);
    // Taken before anything moves: it is both the current place handed to the free placement and
    // the value compared at the end.
    const QRect before = frameGeometry();
    if (code == placement::Free) {
        const WorkAreaService &area = workArea();
        const WorkAreaEdges edges{area.left(), area.top(), area.right(), area.bottom()};
        // Not done through moveToPlacement, which would go by the stored place and the work area
        // instead of the present place and the whole screen. The stored width is passed unadjusted
        // because this placement goes by the current geometry.
        const StripPlace p = stripPlacementAfterChange(
            code, edges, area.screenSize(), height(),
            StoredStrip{settings.compactTop, settings.compactLeft, settings.compactWidth},
            StripPlace{before.x(), before.y(), before.width()});
        setGeometry(p.left, p.top, qMax(p.width, minimumWidth()), height());
    } else {
        moveToPlacement(code);
    }
    // Catches a change of position alone, which raises no resize event and so would not reach
    // onResized.
    if (frameGeometry() != before)
        storeGeometry();
}

void CompactStrip::storeGeometry()
{
    // The window has no system frame, so the outer rectangle is the same one setGeometry takes,
    // and a stored place can be applied again without drifting.
    const QRect outer = frameGeometry();
    settings.setCompactTop(outer.y());
    settings.setCompactLeft(outer.x());
    settings.setCompactWidth(outer.width());
}

void CompactStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps a margin of frameWidth free on all four sides, where the strip itself gets the mouse:
    // a strip 300 wide has an editor 294 wide.
    stripEditor->setGeometry(frameWidth, frameWidth, width() - 2 * frameWidth, height() - 2 * frameWidth);
    onResized();
}

bool CompactStrip::eventFilter(QObject *watched, QEvent *event)
{
    // The rectangle is set in pixels: when the strip's width changes (placing,
    // dragging a side frame) its right edge must follow, or the line would be
    // cut off or wrapped in a narrow band.
    if (watched == stripEditor->viewport() && event->type() == QEvent::Resize)
        host.applyStripRect(0);
    // The resize is not swallowed; the viewport still handles it after the filter.
    return QWidget::eventFilter(watched, event);
}

void CompactStrip::onResized()
{
    // The font's height change while the strip is hidden (at start-up and by
    // the main window's settings) keeps the geometry read from the settings.
    if (isVisible())
        storeGeometry();
}

// ---- The frame -----------------------------------------------------------------

FrameHit CompactStrip::frameHit(QPoint pos) const
{
    // On a strip 243 by 26, (100, 1) is the top edge and gives Caption, (5, 1) is the top left
    // corner and gives Left, and (100, 10) is Client. At (1, 13) the point is within 16 pixels of
    // both left corners, but edge and corner alike end as Left.
    return stripHitTest(usualHitTest(pos, size(), frameWidth, 16));
}

void CompactStrip::mousePressEvent(QMouseEvent *event)
{
    // windowHandle() is null until the native window exists, and the system move and resize are
    // started on it.
    if (event->button() != Qt::LeftButton || !windowHandle()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window system carries out the drag, so no button state is kept here. A resize comes back
    // through resizeEvent and is stored; a move of the window stores nothing at this point.
    switch (frameHit(event->position().toPoint())) {
    case FrameHit::Caption: windowHandle()->startSystemMove(); break;
    case FrameHit::Left: windowHandle()->startSystemResize(Qt::LeftEdge); break;
    case FrameHit::Right: windowHandle()->startSystemResize(Qt::RightEdge); break;
    default: QWidget::mousePressEvent(event); return;
    }
    event->accept();
}

void CompactStrip::mouseMoveEvent(QMouseEvent *event)
{
    const FrameHit h = frameHit(event->position().toPoint());
    // The caption parts, top and bottom, keep the ordinary cursor although they move the window.
    if (h == FrameHit::Left || h == FrameHit::Right)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void CompactStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Draws a raised panel and fills the whole rectangle; the editor, being a child widget, paints
    // over the middle, so just the frame stays visible.
    qDrawWinPanel(&p, rect(), palette(), false, &palette().brush(QPalette::Button));
}

// ---- Showing -------------------------------------------------------------------

void CompactStrip::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    onShown();
}

void CompactStrip::onShown()
{
    // Applied at every showing. With the system colours chosen, showing leaves the colours as they
    // are.
    if (!settings.compactUseSystemColor)
        host.applyTextColors();
}

// ---- The editor's events -------------------------------------------------------

void CompactStrip::markModified()
{
    host.document().setMarkedModified(true);
    host.showModifiedTitle();
}

void CompactStrip::stripEditorKeyDown(quint16 &key, Qt::KeyboardModifiers)
{
    // Recorded first, so the selection change this key leads to can hand it to runAutoIndentStep,
    // and the key release can compare with it.
    lastKey = key;
    if (keyDownMeasuresIndent(key)) {
        // Measured on the caret's line before the key takes effect: pressed on a line that starts
        // with 4 blanks, such a key sets indentWidth to 4. Arming then tells the step in
        // stripEditorSelectionChanged that there is a measured width to use.
        settings.setIndentWidth(leadingBlankCount(stripEditor->lines().line(host.caretLine())));
        indentArmed = true;
    }
}

void CompactStrip::stripEditorKeyUp(quint16 &key, Qt::KeyboardModifiers shift)
{
    // The handler only gathers the state; compactKeyUpDecision makes the choice, and its three
    // answers are carried out independently.
    KeyUpInput in;
    in.key = key;
    in.shift = shift;
    in.lastKey = lastKey;
    // The editor's own modified flag, which is separate from the document's mark set by
    // markModified.
    in.controlModified = stripEditor->modified();
    in.findDialogVisible = host.findDialogShowing();
    const KeyUpDecision d = compactKeyUpDecision(in);
    if (d.refreshLineCount)
        host.setLineCount(stripEditor->lines().count());
    if (d.markModified)
        markModified();
    // Last, because the decision above has already used the key; clearing it keeps a later
    // selection change from being taken for one made by this key.
    if (d.clearLastKey)
        lastKey = 0;
}

void CompactStrip::stripEditorSelectionChanged()
{
    // Only while the strip holds the document is its caret the document's:
    // emptying it after leaving must not move the main window's caret model.
    if (!host.compactActive())
        return;
    // Must come first: caretLine() and caretColumn(), used below, are read from the host, not from
    // the editor.
    host.updateCaretStatus(stripEditor);
    TextEditIndent target(*stripEditor);
    // The step can set the caret itself and so bring on this handler again. The two flags are
    // members, not locals, so that nested and later calls share them.
    runAutoIndentStep(target, indentArmed, indentInProgress, lastKey, settings.autoIndent,
                      settings.indentWidth, host.caretLine());
    // After the indent step, which may have changed the line's text and the caret's place.
    setToolTip(caretHintText(host.caretLine(), visibleCaretColumn(*stripEditor, host)));
}

void CompactStrip::stripEditorChanged()
{
    // Done before the loading check, since a loaded document changes the line count too.
    host.setLineCount(stripEditor->lines().count());
    if (loading)
        return;
    // While the strip holds the document every change of its text that the
    // program did not make itself (those run under Loading) marks it: key
    // releases alone miss input-method text, Tab, Ctrl+Backspace, Ctrl+Enter
    // and a paste whose Shift was let go first, which would be lost at exit.
    if (host.compactActive() && !host.document().markedModified()) {
        markModified();
        return;
    }
    // Reached only when the document is already marked or the compact mode is not active; loading
    // is false by now.
    if (changeMarksModified(loading, host.document().markedModified(), host.compactActive()))
        markModified();
}

// ---- Menus ---------------------------------------------------------------------

void CompactStrip::updateStripMenu()
{
    menus.caretLineItem->setCaption(caretLineViewText(host.caretLine(), visibleCaretColumn(*stripEditor, host)));
    host.buildStripHistoryMenu(settings.history);
    // A document without a file name has no file to read again in another encoding.
    menus.stripReopenAsMenu->setEnabled(!host.document().fileName().isEmpty());
    // Paste depends on the clipboard, which other programs can change at any time, so the states
    // are worked out at each opening.
    const EditMenuState s = editMenuState(stripEditor->canUndo(), stripEditor->selLength(),
                                          stripEditor->textLength(), clipboardHasText());
    menus.stripUndoItem->setEnabled(s.undo);
    menus.stripCopyItem->setEnabled(s.copy);
    menus.stripCutItem->setEnabled(s.cut);
    menus.stripDeleteItem->setEnabled(s.deleteSelection);
    menus.stripSelectAllItem->setEnabled(s.selectAll);
    menus.stripPasteItem->setEnabled(s.paste);
    // Without an icon nothing could bring a hidden strip back.
    menus.minimizeItem->setEnabled(tray->isRegistered());
}

void CompactStrip::updateTrayMenu()
{
    menus.trayRestoreItem->setEnabled(!isVisible());
}

void CompactStrip::buildStripHistoryMenu(const QStringList &list, int maxHistory)
{
    // The menu is built anew rather than updated, so pointers to its former items must not be
    // kept.
    menus.stripHistoryMenu->clear();
    int i = 0;
    for (const HistoryMenuItem &h : historyMenuItems(list, maxHistory)) {
        // Numbered from 0 in list order, placeholders included: the first is stripHistoryItem0.
        MenuItem *item = menus.stripHistoryMenu->add(QStringLiteral("stripHistoryItem%1").arg(i++), h.caption);
        item->setEnabled(h.enabled);
        // A placeholder gets no path and no click handler, so choosing it opens nothing.
        if (!h.placeholder) {
            // The path travels on the item: a click hands the item to openHistoryItem, which
            // passes it on to the host.
            item->setProperty("path", h.path);
            item->setOnClick([this](QObject *chosen) { openHistoryItem(chosen); });
        }
    }
}

// ---- File commands ---------------------------------------------------------------

void CompactStrip::openFile()
{
    openInStrip([this] { host.openWithDialog(); });
}

void CompactStrip::openHistoryItem(QObject *item)
{
    openInStrip([this, item] { host.openHistoryItem(item); });
}

void CompactStrip::openInStrip(const std::function<void()> &open)
{
    // Selection changes during the load must not count as made by the key that started the
    // command.
    lastKey = 0;
    {
        // While set, stripEditorChanged still passes on the line count but marks nothing. If open
        // throws, the flag is cleared and the caret calls below are skipped.
        FlagScope loadingScope(loading);
        open();
    }
    stripEditor->setSelStart(0);
    stripEditor->scrollCaret();
}

void CompactStrip::save()
{
    lastKey = 0;
    // Unlike the main menu's 上書き保存, no check for changes by other programs.
    host.saveWithoutDiskCheck();
    host.buildStripHistoryMenu(settings.history);
}

// ---- Edit commands ---------------------------------------------------------------

// ---- Search, help, settings ------------------------------------------------------

void CompactStrip::openFindDialog()
{
    host.showFindDialog();
}

void CompactStrip::findNext()
{
    host.findNextFromStrip();
}

void CompactStrip::showHelp()
{
    const Application *app = Application::instance();
    // The fixed file name serves where no Application object exists.
    shell().showHelp(this, app ? app->helpFile() : QStringLiteral("Hedit.hlp"));
}

void CompactStrip::showAbout()
{
    AboutBox::showModal(this);
}

void CompactStrip::showSettingsDialog()
{
    // Read before the dialog opens, because the steps below work on the editor and may set the
    // mark through its change signal.
    const bool wasModified = host.document().markedModified();
    // The document's state is the same afterwards, also when a step fails.
    struct Restore
    {
        Document &doc;
        bool modified;
        // Runs when the function is left, after the last step below, so marks set by any of them
        // are undone.
        ~Restore() { doc.setMarkedModified(modified); }
    } restore{host.document(), wasModified};
    {
        SettingsDialog dialog(settings, host.settingsDialogServices(), this);
        // The result is not looked at: the steps below run however the dialog was closed. The
        // block ends the dialog's life before they start.
        dialog.exec();
    }
    host.buildStripHistoryMenu(settings.history);
    host.buildHistoryMenu(settings.history);
    // Written before the settings are applied, so they are on disk even if one of the next steps
    // throws.
    host.writeSettingsFile();
    host.applyFonts();
    host.applyDefaultAttributes();
    host.applyTextColors();
    host.applyBackColors();
    // So that switching the system colours on here takes effect at once.
    host.applySystemColors();
    host.applyImeColors();
    stripEditor->setWordWrap(settings.compactWordWrap);
    // A hidden strip is not moved here.
    if (isVisible())
        moveToPlacement(quint32(settings.compactPosition));
}

// ---- Placement, hiding, the mode ---------------------------------------------------

void CompactStrip::showDocument(std::shared_ptr<Document> document)
{
    // stripEditorChanged would otherwise take the exchange of the whole text for an edit and mark
    // the document.
    FlagScope loadingScope(loading);
    stripEditor->setDocument(std::move(document));
}

void CompactStrip::releaseDocument()
{
    // Goes through showDocument so that the change to the empty text also runs with loading set.
    // The editor's share in the former document ends here.
    showDocument(std::make_shared<Document>());
}

void CompactStrip::setTrayIconVisible(bool visible)
{
    tray->setVisible(visible);
}

void CompactStrip::placeStripAt(quint32 code)
{
    // Moves first, because the placement reads the stored width and place that storeGeometry then
    // overwrites. That last call is needed as the new place may differ in position alone.
    moveToPlacement(code);
    settings.setCompactPosition(qint32(code));
    storeGeometry();
}

void CompactStrip::hideToTray()
{
    // Repeats the menu's condition, since the item's state is refreshed just when the menu opens
    // and this method can be called without it.
    if (!tray->isRegistered())
        return;
    hide();
}

void CompactStrip::showStrip()
{
    // Shows the strip and no more; showFromTray, used by a press on the icon, also raises it and
    // gives its editor the focus.
    show();
}

void CompactStrip::showFromTray()
{
    // Shown first, since raising, activating and focusing take effect on a visible window.
    show();
    stripEditor->show();
    raise();
    activateWindow();
    stripEditor->setFocus();
}

void CompactStrip::leaveMode()
{
    host.leaveCompactMode();
}

void CompactStrip::quitProgram()
{
    // Before the host ends the program: a drag by the top or bottom frame raises no resize event,
    // so its new place may not have been stored yet.
    storeGeometry();
    host.quitFromStrip();
}
