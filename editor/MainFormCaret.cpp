// The caret model, the status bar, key handling and the edit commands.
#include "editor/MainForm.h"

#include "editor/AutoIndent.h"
#include "editor/CaretRules.h"
#include "editor/EditCommands.h"
#include "editor/KeyRules.h"
#include "platform/Clipboard.h"
#include "search/ExcForm.h"
#include "search/FindForm.h"
#include "platform/MenuItem.h"
#include "platform/richedit/RichEdit.h"
#include "settings/TextConfig.h"

namespace {

// The line queries of a text control for the caret rules.
class RichEditLines : public EditorLineQueries
{
public:
    explicit RichEditLines(const TRichEdit &e) : edit(e) {}
    qint64 lineFromChar(qint64 position) const override { return edit.LineFromChar(position); }
    qint64 lineIndex(qint64 line) const override { return edit.LineIndex(line); }
    // The returned view does not own its characters, so a caller must be done with it before the
    // control's text changes.
    QStringView lineText(qint64 line) const override { return edit.Lines().lineView(line); }
    QStringView lineTextUpTo(qint64 line, qint64 units) const override
    {
        return edit.Lines().lineView(line, 0, units);
    }

private:
    // A reference, not a copy: the adapter must not outlive the control. The calls in this file
    // build it as a temporary for a single caret computation.
    const TRichEdit &edit;
};

// Gives the auto-indent step write access to the control. Lines come back as owning strings here,
// so one that was read stays valid after setLineText replaces that line.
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

} // namespace

// ---- Caret and status bar ----------------------------------------------------

void TMainForm::updateCaretStatus(TRichEdit *target)
{
    // The direction found by the previous call goes in and the new one is stored below, so each
    // result builds on the one before it.
    const CaretStatus s = computeCaretStatus(SelectionDirection, LastKey, target->SelStart(),
                                             target->SelLength(), RichEditLines(*target));
    SelectionDirection = s.selectionDirection;
    Cfg.SetCaretColumn(s.column);
    Cfg.SetCaretLine(s.line);
    // The status bar gets the visible column, while the settings keep the other column of the
    // result; the two must not be swapped.
    showCaretStatus(s.line, s.visibleColumn);
}

void TMainForm::showCaretStatus(qint64 line, qint64 column)
{
    StatusLine = line;
    StatusColumn = column;
    if (StatusPending)
        return;
    StatusPending = true;
    QMetaObject::invokeMethod(this, [this] { applyCaretStatus(); }, Qt::QueuedConnection);
}

void TMainForm::applyCaretStatus()
{
    // Cleared before the panels are written, so that a position reported from here on queues an
    // update of its own.
    StatusPending = false;
    setStatusPanel(0, lineStatusText(StatusLine));
    setStatusPanel(1, columnStatusText(StatusColumn));
}

void TMainForm::moveCaretToLine(qint64 line)
{
    RTMain->setSelStart(moveCaretTarget(line, RTMain->SelStart(), RichEditLines(*RTMain)));
}

void TMainForm::keepCaretVisible(TRichEdit *target)
{
    const QPoint caret = target->caretPos();
    const KeepVisibleAction a = keepCaretVisibleAction(caret.x(), caret.y(), target->clientWidth(),
                                                       target->clientHeight(), RTMain->fontHeight());
    // Reselecting and scrolling replaces the smaller steps; without it, a page to the right and a
    // line down may both happen in one call.
    if (a.reselectAndScroll) {
        target->setSelStart(target->SelStart());
        target->ScrollCaret();
        return;
    }
    if (a.pageRight)
        target->scrollPageRight();
    if (a.lineDown)
        target->scrollLineDown();
}

void TMainForm::RTMainSelectionChange()
{
    if (!Cfg.CompactActive) {
        // Must come before the indent step, which reads the Cfg.CaretLine stored here; in the
        // other order it would work with the previous caret line.
        updateCaretStatus(RTMain);
        RichEditIndent target(*RTMain);
        runAutoIndentStep(target, IndentArmed, IndentInProgress, LastKey, Cfg.AutoIndent,
                          Cfg.IndentWidth, Cfg.CaretLine);
    }
    keepCaretVisible(RTMain);
}

void TMainForm::RTMainMouseUp()
{
    updateCaretStatus(RTMain);
    // A click in the text makes the next search or replacement start afresh.
    if (FindForm && FindForm->ShownFromMenu)
        FindForm->setNewSearchState();
    if (ExcForm && ExcForm->ShownFromMenu)
        ExcForm->setNewSearchState();
}

void TMainForm::MM_FileTopClick()
{
    RTMain->setSelStart(0);
    RTMain->ScrollCaret();
}

void TMainForm::MM_FileBottomClick()
{
    RTMain->setSelStart(RTMain->TextLength());
    RTMain->ScrollCaret();
}

void TMainForm::FormShow()
{
    RTMain->setSelStart(qint32(Cfg.CaretColumn));
    updateCaretStatus(RTMain);
}

void TMainForm::FormResize()
{
    // FormClose sets Closing once it accepts the close; from then on a resize leaves the stored
    // caret line and column alone.
    if (!Closing)
        updateCaretStatus(RTMain);
    // Wrapping at the new width can move the caret on the screen, so its visibility is checked
    // after the rectangle is set.
    ApplyWrapRect();
    keepCaretVisible(RTMain);
}

void TMainForm::FormActivate()
{
    TitleLocked = true;
    ApplyWrapRect();
    TitleLocked = false;
    // The jump happens once; later activations leave the caret where the user put it.
    if (FirstActivation) {
        moveCaretToLine(JumpLine);
        // The line asked for on the command line is the one to show.
        RTMain->ScrollCaret();
        FirstActivation = false;
    }
    RTMain->viewport()->repaint();
}

// ---- Keys --------------------------------------------------------------------

void TMainForm::RTMainKeyDown(quint16 &key, unsigned)
{
    // Kept for the selection change this key may cause: both the caret status and the indent step
    // read it there.
    LastKey = key;
    if (keyDownMeasuresIndent(key)) {
        // Measured while Cfg.CaretLine still names the line the caret is on before the key acts.
        // The selection change that follows uses this width.
        Cfg.SetIndentWidth(leadingBlankCount(RTMain->Lines().line(Cfg.CaretLine)));
        IndentArmed = true;
    }
}

void TMainForm::RTMainKeyUp(quint16 &key, unsigned shift)
{
    KeyUpInput in;
    in.key = key;
    in.shift = shift;
    // May differ from the released key: the press may have gone to another window, or a command
    // may have reset LastKey since.
    in.lastKey = LastKey;
    in.controlModified = RTMain->Modified();
    in.findDialogVisible = findDialogVisible();
    const KeyUpDecision d = mainKeyUpDecision(in);
    if (d.showInsertMode) {
        // Read back from the control rather than toggled, so the panel cannot drift from the real
        // mode.
        InsertMode = !RTMain->overwriteMode();
        setStatusPanel(2, insertModeText(InsertMode));
    }
    if (d.refreshLineCount)
        Cfg.SetLineCount(RTMain->Lines().Count());
    if (d.markModified) {
        Cfg.SetModified(true);
        ShowModifiedTitle();
    }
    if (d.clearLastKey)
        LastKey = 0;
}

void TMainForm::RTMainChange()
{
    Cfg.SetLineCount(RTMain->Lines().Count());
    // The line count above follows loads as well, but Loading, which OpenDocument holds while it
    // sets the text, lets the rule tell a load from an edit.
    if (changeMarksModified(Loading, Cfg.Modified, Cfg.CompactActive)) {
        Cfg.SetModified(true);
        ShowModifiedTitle();
    }
}

// ---- Edit commands -----------------------------------------------------------

namespace {

// The enabled states of one set of edit items (the Edit menu's or the popup's).
void enableEditItems(const TRichEdit &e, TMenuItem *undo, TMenuItem *copy, TMenuItem *cut,
                     TMenuItem *del, TMenuItem *selectAll, TMenuItem *paste)
{
    const EditMenuState s = editMenuState(e.CanUndo(), e.SelLength(), e.TextLength(), clipboardHasText());
    undo->setEnabled(s.undo);
    copy->setEnabled(s.copy);
    cut->setEnabled(s.cut);
    del->setEnabled(s.deleteSelection);
    selectAll->setEnabled(s.selectAll);
    paste->setEnabled(s.paste);
}

} // namespace

void TMainForm::MEditClick()
{
    // The states are worked out as the menu opens, so they reflect the selection and clipboard of
    // that moment.
    enableEditItems(*RTMain, MMUndo, MMCopy, MMCut, MMDelete, MMSelectAll, MMPaste);
}

void TMainForm::PMMainPopup()
{
    enableEditItems(*RTMain, PM_Undo, PM_Copy, PM_Cut, PM_Delete, PM_SelectAll, PM_Paste);
}

void TMainForm::MMUndoClick()
{
    // An undo counts as a change in its own right, even if it brings back the text last saved.
    if (undoOnce(*RTMain))
        Cfg.SetModified(true);
}

void TMainForm::MMCopyClick()
{
    if (!RTMain->hasFocus())
        return;
    LastKey = 0;
    copySelection(*RTMain);
}

void TMainForm::MMCutClick()
{
    // The focus is tested first, so without it nothing is cut; the document is marked only when
    // the cut reports success.
    if (RTMain->hasFocus() && cutSelection(*RTMain)) {
        Cfg.SetModified(true);
        ShowModifiedTitle();
    }
}

void TMainForm::MMPasteClick()
{
    if (RTMain->hasFocus() && pastePlainText(*RTMain)) {
        Cfg.SetModified(true);
        ShowModifiedTitle();
    }
}

void TMainForm::MMDeleteClick()
{
    deleteByKey(*RTMain);
    Cfg.SetModified(true);
    ShowModifiedTitle();
}

void TMainForm::MMSelectAllClick()
{
    // Reset before selecting, because the selection change would otherwise be judged by the last
    // key pressed.
    LastKey = 0;
    RTMain->SelectAll();
}
