// The caret model, the status bar, key handling and the edit commands.
#include "editor/MainWindow.h"

#include "editing/AutoIndent.h"
#include "editing/CaretRules.h"
#include "editing/EditCommands.h"
#include "editing/KeyRules.h"
#include "platform/Clipboard.h"
#include "search/ReplaceDialog.h"
#include "search/FindDialog.h"
#include "platform/MenuItem.h"
#include "textview/TextEdit.h"
#include "settings/Settings.h"

namespace {

// The line queries of a text control for the caret rules.
class TextEditLineQueries : public EditorLineQueries
{
public:
    // Only a reference is kept, so the adapter must not outlive the control; updateCaretStatus and
    // moveCaretToLine build it as a temporary for a single call.
    explicit TextEditLineQueries(const TextEdit &e) : edit(e) {}
    qint64 lineFromChar(qint64 position) const override { return edit.lineFromChar(position); }
    qint64 lineIndex(qint64 line) const override { return edit.lineIndex(line); }
    QStringView lineText(qint64 line) const override { return edit.lines().lineView(line); }
    QStringView lineTextUpTo(qint64 line, qint64 units) const override
    {
        return edit.lines().lineView(line, 0, units);
    }

private:
    const TextEdit &edit;
};

// The auto-indent step's access to the text. Unlike the line queries above it writes as well:
// setLineText and setSelStart act on the live control, so the step edits the document the user
// sees.
class TextEditIndent : public IndentTarget
{
public:
    explicit TextEditIndent(TextEdit &e) : edit(e) {}
    qint64 selStart() const override { return edit.selStart(); }
    QString lineText(qint64 line) const override { return edit.lines().line(line); }
    void setLineText(qint64 line, const QString &text) override { edit.lines().setLine(line, text); }
    void setSelStart(qint64 position) override { edit.setSelStart(position); }

private:
    TextEdit &edit;
};

} // namespace

// ---- Caret and status bar ----------------------------------------------------

void MainWindow::updateCaretStatus(TextEdit *target)
{
    // The stored selection direction goes in and the new one comes back, so each result depends on
    // the call before it. The model takes s.column while the status bar takes s.visibleColumn; the
    // two must not be interchanged.
    const CaretStatus s = computeCaretStatus(selectionDirection, lastKey, target->selStart(),
                                             target->selLength(), TextEditLineQueries(*target));
    selectionDirection = s.selectionDirection;
    setCaretModel(s.line, s.column);
    showCaretStatus(s.line, s.visibleColumn);
}

// editorKeyDown measures the indent of caretModelLine, so a stale model would make it read the
// wrong line.
void MainWindow::setCaretModel(qint64 line, qint64 column)
{
    caretModelLine = line;
    caretModelColumn = column;
}

void MainWindow::showCaretStatus(qint64 line, qint64 column)
{
    statusLine = line;
    statusColumn = column;
    if (statusPending)
        return;
    statusPending = true;
    QMetaObject::invokeMethod(this, [this] { applyCaretStatus(); }, Qt::QueuedConnection);
}

void MainWindow::applyCaretStatus()
{
    // Cleared before the panels are set, so that a position reported from here on queues an update
    // of its own.
    statusPending = false;
    setStatusPanel(0, lineStatusText(statusLine));
    setStatusPanel(1, columnStatusText(statusColumn));
}

void MainWindow::moveCaretToLine(qint64 line)
{
    editor->setSelStart(moveCaretTarget(line, editor->selStart(), TextEditLineQueries(*editor)));
}

void MainWindow::keepCaretVisible(TextEdit *target)
{
    const QPoint caret = target->caretPos();
    const KeepVisibleAction a = keepCaretVisibleAction(caret.x(), caret.y(), target->clientWidth(),
                                                       target->clientHeight(), editor->fontHeight());
    // Reselecting excludes the other two actions, whereas a page right and a line down can both
    // happen in one call.
    if (a.reselectAndScroll) {
        target->setSelStart(target->selStart());
        target->scrollCaret();
        return;
    }
    if (a.pageRight)
        target->scrollPageRight();
    if (a.lineDown)
        target->scrollLineDown();
}

void MainWindow::editorSelectionChanged()
{
    // In compact mode the model follows the strip's caret, so the main editor must not overwrite
    // it. leaveCompactMode therefore clears compactModeOn before it needs this method to take the
    // model back.
    if (!compactModeOn) {
        updateCaretStatus(editor);
        TextEditIndent target(*editor);
        // Needs the update above first: caretModelLine must already be the line the caret has
        // moved to.
        runAutoIndentStep(target, indentArmed, indentInProgress, lastKey, settings.autoIndent,
                          settings.indentWidth, caretModelLine);
    }
    keepCaretVisible(editor);
}

void MainWindow::editorMouseUp()
{
    updateCaretStatus(editor);
    // A click in the text makes the next search or replacement start afresh.
    if (findDialog && findDialog->isShownFromMenu())
        findDialog->setNewSearchState();
    if (replaceDialog && replaceDialog->isShownFromMenu())
        replaceDialog->setNewSearchState();
}

void MainWindow::onShown()
{
    editor->setSelStart(qint32(caretModelColumn));
    updateCaretStatus(editor);
}

void MainWindow::onResized()
{
    // Once confirmClose has agreed to the closing, a resize leaves the caret model and the status
    // panels alone.
    if (!closing)
        updateCaretStatus(editor);
    // Wrapping can move the caret on the screen, so its visibility is checked only afterwards.
    applyWrapRect();
    keepCaretVisible(editor);
}

void MainWindow::onActivated()
{
    titleLocked = true;
    applyWrapRect();
    titleLocked = false;
    // Runs once. leaveCompactMode calls this method itself while the flag is still set, so a later
    // activation does not pull the caret back to jumpLine.
    if (firstActivation) {
        moveCaretToLine(jumpLine);
        // The line asked for on the command line is the one to show.
        editor->scrollCaret();
        firstActivation = false;
    }
    editor->viewport()->repaint();
}

// ---- Keys --------------------------------------------------------------------

void MainWindow::editorKeyDown(quint16 &key, Qt::KeyboardModifiers)
{
    // Stored before anything else, because the caret status, the auto-indent and the key-up
    // decision all read it later.
    lastKey = key;
    if (keyDownMeasuresIndent(key)) {
        // Measured on the way down, while the model still holds the line the caret is leaving; the
        // indent step later receives this width through the settings.
        settings.setIndentWidth(leadingBlankCount(editor->lines().line(caretModelLine)));
        indentArmed = true;
    }
}

void MainWindow::editorKeyUp(quint16 &key, Qt::KeyboardModifiers shift)
{
    KeyUpInput in;
    in.key = key;
    in.shift = shift;
    // This can differ from the released key: with A pressed, then B, then A let go, key is A and
    // lastKey is B.
    in.lastKey = lastKey;
    in.controlModified = editor->modified();
    in.findDialogVisible = findDialogVisible();
    const KeyUpDecision d = mainKeyUpDecision(in);
    if (d.showInsertMode) {
        // Read back from the control instead of being toggled here, so the panel cannot drift from
        // the mode in force.
        insertMode = !editor->overwriteMode();
        setStatusPanel(2, insertModeText(insertMode));
    }
    if (d.refreshLineCount)
        setLineCount(editor->lines().count());
    if (d.markModified) {
        document().setMarkedModified(true);
        showModifiedTitle();
    }
    if (d.clearLastKey)
        lastKey = 0;
}

void MainWindow::editorChanged()
{
    setLineCount(editor->lines().count());
    showEncodingStatus(); // the first line break may have come or gone
    // loadDocument replaces the text with loading set, which lets the rule tell a load from an
    // edit.
    if (changeMarksModified(loading, document().markedModified(), compactModeOn)) {
        document().setMarkedModified(true);
        showModifiedTitle();
    }
}

// ---- Edit commands -----------------------------------------------------------

namespace {

// The enabled states of one set of edit items (the Edit menu's or the popup's).
void enableEditItems(const TextEdit &e, MenuItem *undo, MenuItem *copy, MenuItem *cut,
                     MenuItem *del, MenuItem *selectAll, MenuItem *paste)
{
    // The six items share one type, so the compiler will not notice two swapped arguments; both
    // callers must keep the order undo, copy, cut, delete, select all, paste.
    const EditMenuState s = editMenuState(e.canUndo(), e.selLength(), e.textLength(), clipboardHasText());
    undo->setEnabled(s.undo);
    copy->setEnabled(s.copy);
    cut->setEnabled(s.cut);
    del->setEnabled(s.deleteSelection);
    selectAll->setEnabled(s.selectAll);
    paste->setEnabled(s.paste);
}

} // namespace

// The states are computed afresh from the selection, the text and the clipboard at each call, and
// nothing here keeps them current in between.
void MainWindow::updateEditMenu()
{
    enableEditItems(*editor, menus.undoItem, menus.copyItem, menus.cutItem, menus.deleteItem, menus.selectAllItem, menus.pasteItem);
}

void MainWindow::updatePopupMenu()
{
    enableEditItems(*editor, menus.popupUndoItem, menus.popupCopyItem, menus.popupCutItem, menus.popupDeleteItem, menus.popupSelectAllItem, menus.popupPasteItem);
}

