/*
 * Carries out edit commands on a TextEdit while sharing the window's last-key variable by
 * reference, so editor and variable must both outlive the object. Copy, cut and paste check the
 * focus first, then clear the key, then test for something to do. Commands that change the text
 * call the callback last.
 */
#include "editing/EditCommands.h"

#include "platform/Clipboard.h"
#include "platform/KeyCodes.h"
#include "textview/TextEdit.h"

EditCommands::EditCommands(TextEdit &editor, quint16 &lastKey, LastKeyRule rule, MarkModified markModified)
    : editor(editor), lastKey(lastKey), rule(rule), markModified(std::move(markModified))
{
}

void EditCommands::forgetLastKey(bool always)
{
    // With lastKey at 0, compactKeyUpDecision returns an empty decision, so releasing the
    // shortcut's key does not mark the document again.
    if (always || rule == LastKeyRule::ClearedByEveryCommand)
        lastKey = 0;
}

void EditCommands::undo()
{
    forgetLastKey(false);
    if (!editor.canUndo())
        return;
    editor.undo();
    editor.clearUndo();
    markModified(false);
}

void EditCommands::copy()
{
    if (!editor.hasFocus())
        return;
    forgetLastKey(true);
    const QString text = editor.selText();
    if (!text.isEmpty())
        setClipboardText(text);
}

void EditCommands::cut()
{
    if (!editor.hasFocus())
        return;
    forgetLastKey(false);
    if (editor.selLength() == 0)
        return;
    editor.cut();
    markModified(true);
}

void EditCommands::paste()
{
    if (!editor.hasFocus())
        return;
    forgetLastKey(false);
    if (!clipboardHasText())
        return;
    setClipboardText(clipboardText());
    if (editor.paste())
        markModified(true);
}

void EditCommands::deleteSelection()
{
    // Runs before the key is sent, so it cannot wipe a value the key-down handling stores.
    forgetLastKey(false);
    editor.sendKeyDown(vk::Delete);
    markModified(true);
}

void EditCommands::selectAll()
{
    forgetLastKey(true);
    editor.selectAll();
}

void EditCommands::goToStart()
{
    editor.setSelStart(0);
    editor.scrollCaret();
}

void EditCommands::goToEnd()
{
    editor.setSelStart(editor.textLength());
    editor.scrollCaret();
}
