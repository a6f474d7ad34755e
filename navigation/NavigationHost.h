#pragma once

#include <QtGlobal>

class QWidget;
class TRichEdit;

// What the mark and go-to-line dialogs need of the main window, which
// implements it.
class NavigationHost
{
public:
    virtual ~NavigationHost() = default;
    // The window that owns the dialogs and receives the focus after a jump.
    virtual QWidget *mainWindow() = 0;
    // RTMain.
    virtual TRichEdit *mainEditor() = 0;
    // MoveCaretToLine: the caret to the first character of a one-based line.
    virtual void moveCaretToLine(qint64 line) = 0;
};
