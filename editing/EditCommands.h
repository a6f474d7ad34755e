#pragma once

class TextEdit;

// The edit commands as both editors carry them out; the windows keep their
// own rules around them (focus, lastKey, marking the document modified).

// Undoes the last step and empties the undo buffer, so a second undo cannot
// redo. False when there was nothing to undo.
bool undoOnce(TextEdit &editor);
// Puts the selected text on the clipboard as plain text; nothing without a selection.
void copySelection(const TextEdit &editor);
// Moves the selection to the clipboard. False without a selection.
bool cutSelection(TextEdit &editor);
// Pastes the clipboard's text only: putting it back first drops every other
// format, so afterwards the clipboard holds just that text. False when the
// clipboard holds no text or the paste was refused (it does not fit).
bool pastePlainText(TextEdit &editor);
// Deletes the selection or the next character through the key-down path (a
// synthetic Delete), so the window's key-down handler sees it.
void deleteByKey(TextEdit &editor);
