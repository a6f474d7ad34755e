#pragma once

#include "editing/Blanks.h"
#include "platform/KeyCodes.h"

#include <QString>
#include <QtGlobal>

// Auto-indent after Enter, shared by the main editor and the strip.
// A blank is any character of code 0x20 or below (space, tab, other control
// characters); the full-width space is not one.

// The number of blanks at the start of `line` (indentWidth, measured on
// Enter's key-down from the caret's line before the break is inserted).
qint64 leadingBlankCount(const QString &line);

// trimBlanks: `line` without its blanks at both ends.

// The rewrite of the new line: `indentWidth` spaces (one per blank of the
// previous line, a tab giving one space) before its trimmed text, and the
// caret moved past them.
struct IndentRewrite
{
    QString lineText;
    qint64 selStart = 0;
};
IndentRewrite indentRewrite(const QString &newLine, qint64 indentWidth, qint64 selStart);

// Whether the selection change that follows Enter rewrites the new line.
constexpr bool autoIndentApplies(quint16 lastKey, bool autoIndent, qint64 indentWidth,
                                 bool indentInProgress, bool indentArmed)
{
    return lastKey == vk::Return && autoIndent && indentWidth > 0 && !indentInProgress
        && indentArmed;
}

// The editor as the indent step needs it.
class IndentTarget
{
public:
    virtual ~IndentTarget() = default;
    virtual qint64 selStart() const = 0;
    virtual QString lineText(qint64 line) const = 0;
    // Replaces the text of one line; may raise change and selection-change
    // events, which may call runAutoIndentStep again.
    virtual void setLineText(qint64 line, const QString &text) = 0;
    virtual void setSelStart(qint64 position) = 0;
};

// The auto-indent step of a selection-change handler, run after the caret
// update has moved `caretLine` to the new line. `indentArmed` and
// `indentInProgress` are the window's own members: the step runs once per
// Enter and not inside the events its own line replacement raises.
// Returns true when the line was rewritten.
bool runAutoIndentStep(IndentTarget &editor, bool &indentArmed, bool &indentInProgress,
                       quint16 lastKey, bool autoIndent, qint64 indentWidth,
                       qint64 caretLine);
