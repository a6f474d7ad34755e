#pragma once

class QWidget;
class TRichEdit;

// What the search dialogs need of the main window, which implements it: the
// two editors, the owner window and the caret-model operations.
class SearchHost
{
public:
    virtual ~SearchHost() = default;
    // The window that owns the dialogs.
    virtual QWidget *mainWindow() = 0;
    // RTMain, and the compact window's Edt_Comd (which holds the document
    // while TextConfig.CompactActive is set).
    virtual TRichEdit *mainEditor() = 0;
    virtual TRichEdit *compactEditor() = 0;
    // LastKey := 0, so that the next selection counts as no keyboard selection.
    virtual void resetLastKey() = 0;
    // UpdateCaretStatus(editor): CaretLine, CaretColumn and the status bar.
    virtual void updateCaretStatus(TRichEdit *editor) = 0;
    // KeepCaretVisible(editor).
    virtual void keepCaretVisible(TRichEdit *editor) = 0;
    // Modified := true and ShowModifiedTitle. Called after a replacement in
    // the compact mode, where the strip's change handler leaves Modified alone.
    virtual void markModified() = 0;
};
