#pragma once

class QWidget;
class TextEdit;

// What the search dialogs need of the main window, which implements it: the
// two editors, the owner window and the caret-model operations.
class SearchHost
{
public:
    virtual ~SearchHost() = default;
    // The window that owns the dialogs.
    virtual QWidget *mainWindow() = 0;
    // editor, and the compact window's stripEditor (which holds the document
    // while the compact mode is on).
    virtual TextEdit *mainEditor() = 0;
    virtual TextEdit *compactEditor() = 0;
    // lastKey := 0, so that the next selection counts as no keyboard selection.
    virtual void resetLastKey() = 0;
    // The compact mode is on: the strip's editor holds the document.
    virtual bool compactActive() const = 0;
    // The caret model: the caret's line and column in the control's lines
    // (screen lines with word wrap on) of the editor that holds the document.
    virtual qint64 caretLine() const = 0;
    virtual qint64 caretColumn() const = 0;
    virtual void setCaretModel(qint64 line, qint64 column) = 0;
    // updateCaretStatus(editor): the caret model from editor, and the status bar.
    virtual void updateCaretStatus(TextEdit *editor) = 0;
    // keepCaretVisible(editor).
    virtual void keepCaretVisible(TextEdit *editor) = 0;
    // Modified := true and showModifiedTitle. Called after a replacement in
    // the compact mode, where the strip's change handler leaves Modified alone.
    virtual void markModified() = 0;
};
