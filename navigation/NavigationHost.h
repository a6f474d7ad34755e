#pragma once

#include <QtGlobal>

class QWidget;
class TextEdit;

// What the mark and go-to-line dialogs need of the main window, which
// implements it.
class NavigationHost
{
public:
    virtual ~NavigationHost() = default;
    // The window that owns the dialogs and receives the focus after a jump.
    virtual QWidget *mainWindow() = 0;
    // editor.
    virtual TextEdit *mainEditor() = 0;
    // The caret model's line (zero-based) in editor.
    virtual qint64 caretLine() const = 0;
    // moveCaretToLine: the caret to the first character of a one-based line.
    virtual void moveCaretToLine(qint64 line) = 0;
};
