#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// The caret model shared by both editors: which end of a keyboard selection
// is the active one, the caret's line and column, and the texts that show them.
// Everything here works on plain numbers; the windows feed in their editor's
// selection and line queries and apply the result.

// The line queries of a text control, as the control itself counts lines
// (with word wrap on, every wrapped screen line is a line of its own).
class EditorLineQueries
{
public:
    virtual ~EditorLineQueries() = default;
    // The line that holds `position`.
    virtual qint64 lineFromChar(qint64 position) const = 0;
    // The first position of `line`, for line >= 0; -1 when the
    // control has no such line. The empty line after a final line break is a
    // line here: the caret can stand on it.
    virtual qint64 lineIndex(qint64 line) const = 0;
    // The text of `line` (without its break), for the column the user sees;
    // valid until the next change. Empty: every position counts one.
    virtual QStringView lineText(qint64) const { return {}; }
    // The first `units` units of that text: all the column needs, and cheap
    // on a line of megabytes.
    virtual QStringView lineTextUpTo(qint64 line, qint64 units) const { return lineText(line).left(units); }
};

// The column the user sees for `column` positions into a line: characters,
// a surrogate pair (a character outside the BMP, two positions) counting one.
// Positions past the end of lineText count one each.
qint64 visibleColumn(QStringView lineText, qint64 column);

// Selection-direction states: which end of a keyboard selection moves.
enum class SelectionDirection {
    None,          // no keyboard selection
    Right,         // extended rightwards
    Left,          // extended leftwards
    LeftThenRight, // extended leftwards, then shrunk with Right
    RightThenLeft, // extended rightwards, then shrunk with Left
    Down,          // extended downwards
    Up,            // extended upwards
    UpThenDown,    // extended upwards, then Down
    DownThenUp,    // extended downwards, then Up
};

// The new selection-direction state from the previous one, the last key
// pressed in the main editor (0 = none) and whether the editor has a selection.
SelectionDirection nextSelectionDirection(SelectionDirection state, quint16 lastKey, bool hasSelection);

// True when the state makes the selection's end (selStart + selLength) the
// active end; otherwise its start is.
bool activeEndIsSelectionEnd(SelectionDirection state);

// The active position for a state and a selection.
qint64 activePosition(SelectionDirection state, qint64 selStart, qint64 selLength);

// "12行目" for the zero-based line 11, "5文字目" for the zero-based column 4.
QString lineStatusText(qint64 line);
QString columnStatusText(qint64 column);
// The strip's tooltip "12行目:5文字目" and its popup's caption "12行目 5文字目".
QString caretHintText(qint64 line, qint64 column);
QString caretLineViewText(qint64 line, qint64 column);

// The outcome of one caret update.
struct CaretStatus
{
    SelectionDirection selectionDirection = SelectionDirection::None;
    qint64 line = 0;   // zero-based, stored sign-extended from 32 bits
    qint64 column = 0; // active position minus the first position of its line
    // The column as the user sees it (characters before the caret on its
    // line); the status shows it, while column stays a position offset,
    // which the search and the line jumps work with.
    qint64 visibleColumn = 0;
    QString lineText() const { return lineStatusText(line); }            // status panel 0
    QString columnText() const { return columnStatusText(visibleColumn); } // status panel 1
};

// The whole caret update for either editor: `state` and `lastKey` are always
// the main window's, the selection and line queries those of the editor passed.
CaretStatus computeCaretStatus(SelectionDirection state, quint16 lastKey, qint64 selStart,
                               qint64 selLength, const EditorLineQueries &lines);

// The selStart that moves the main editor's caret to the one-based `line`
// (only its low 32 bits count). Line 0 asks for the line before the first,
// which the control answers with the start of the line that holds the caret
// (`caretPosition`); a line that does not exist gives -1, the control's answer
// for a missing line.
qint64 moveCaretTarget(qint64 line, qint64 caretPosition, const EditorLineQueries &lines);

// What keepCaretVisible does, from the caret's position in the editor's
// client area, the client size, and the height of the main editor's font
// (negative for a character height): a caret outside the window (x or y
// negative) is set again and scrolled into view, and nothing else happens;
// otherwise a caret right of the client area pages right, and one within a
// font height of the bottom scrolls one line down (both can happen).
struct KeepVisibleAction
{
    bool reselectAndScroll = false; // selStart := selStart; scroll-caret request
    bool pageRight = false;         // one client width to the right
    bool lineDown = false;          // one screen line down
};
KeepVisibleAction keepCaretVisibleAction(qint64 caretX, qint64 caretY, qint64 clientWidth,
                                         qint64 clientHeight, qint64 mainFontHeight);
