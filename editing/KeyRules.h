#pragma once

#include "platform/KeyCodes.h"

#include <QString>
#include <QtGlobal>

// Key handling of both editors (the main editor and the strip): what a key
// release means for the document's modified state, the insert/overwrite
// indicator, and the enabling of the edit commands. Plain decisions; the
// window applies them.

// How a released key counts, when it is the key last pressed in the editor.
enum class KeyUpGroup {
    Deletion, // Backspace, Delete: modified, and the line count is refreshed
    Enter,    // modified unless the find dialog is visible
    Ignored,  // moving, modifier, function and input-method keys: nothing
    Typing,   // every other key: modified
};
KeyUpGroup keyUpGroup(quint16 key);

// What a key release asks the window to do, in this order: show the
// control's insert/overwrite mode in the indicator, refresh lineCount, set Modified and show the modified title,
// reset lastKey to 0.
struct KeyUpDecision
{
    bool showInsertMode = false; // main editor only: the indicator := the control's mode
    bool refreshLineCount = false; // lineCount := the editor's number of lines
    bool markModified = false;     // Modified := true; showModifiedTitle
    bool clearLastKey = false;     // lastKey := 0
};

// The facts a key release is judged on.
struct KeyUpInput
{
    quint16 key = 0;                 // the released key
    Qt::KeyboardModifiers shift;              // Shift, Ctrl and Alt held at the release
    quint16 lastKey = 0;             // the editor's lastKey
    bool controlModified = false;    // the control's own modified flag
    bool findDialogVisible = false;  // the find dialog is shown
};

// The main editor's key release (editorKeyUp): the strip's rules plus the
// insert/overwrite indicator, which is set from the control's mode at every
// Insert release without Ctrl.
KeyUpDecision mainKeyUpDecision(const KeyUpInput &in);
// The strip's key release (stripEditorKeyUp): no indicator.
KeyUpDecision compactKeyUpDecision(const KeyUpInput &in);

// Status panel 2: "挿入" in insert mode, "上書き" in overwrite mode.
QString insertModeText(bool insertMode);

// A key-down of Enter measures the indentation of the caret's line.
constexpr bool keyDownMeasuresIndent(quint16 key) { return key == vk::Return; }

// The text-change handler's rule: a change marks the document modified unless
// a file is being loaded, it is modified already, or the compact mode is on
// (then key releases and the edit commands mark it).
constexpr bool changeMarksModified(bool loading, bool modified, bool compactActive)
{
    return !loading && !modified && !compactActive;
}

// Enabled states of the edit commands (Edit menu, the main popup and the strip's popup).
struct EditMenuState
{
    bool undo = false;
    bool copy = false;
    bool cut = false;
    bool paste = false;
    bool deleteSelection = false;
    bool selectAll = false;
};
EditMenuState editMenuState(bool canUndo, qint64 selLength, qint64 textLength,
                            bool clipboardHasText);
