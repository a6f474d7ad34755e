#pragma once

#include <QtGlobal>

#include <functional>

class TextEdit;

// The edit commands of an editor window — undo, copy, cut, paste, delete,
// select all and the jumps to the text's ends — carried out the same way
// for the main editor and the strip. The two windows differ only in what
// they have always differed in: the strip forgets its last key before every
// command, the main editor only before copy and select all; and each marks
// the document modified in its own way (the main editor shows the modified
// title after a cut, a paste or a delete, not after an undo).
class EditCommands
{
public:
    enum class LastKeyRule {
        ClearedByEveryCommand,     // the strip
        ClearedByCopyAndSelectAll, // the main editor
    };
    // showTitle: the command is one after which the main window shows its
    // modified title.
    using MarkModified = std::function<void(bool showTitle)>;

    EditCommands(TextEdit &editor, quint16 &lastKey, LastKeyRule rule, MarkModified markModified);

    // Undoes the last step and empties the undo buffer, so a second undo
    // cannot redo.
    void undo();
    // With the focus in the editor: the selected text onto the clipboard as
    // plain text; nothing without a selection.
    void copy();
    // With the focus in the editor and a selection: copy, then delete it.
    void cut();
    // With the focus in the editor and text on the clipboard: the clipboard's
    // text only (putting it back first drops every other format); a paste
    // that does not fit the length limit is refused and marks nothing.
    void paste();
    // Deletes the selection or the next character through the key-down path
    // (a Delete key sent to the editor), so the window's key handler sees it;
    // no focus needed.
    void deleteSelection();
    void selectAll();
    void goToStart();
    void goToEnd();

private:
    void forgetLastKey(bool always);

    TextEdit &editor;
    quint16 &lastKey;
    LastKeyRule rule;
    MarkModified markModified;
};
