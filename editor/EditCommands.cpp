/*
 * Performs single edit steps on a TRichEdit and leaves focus, last key and modified state to the
 * caller, which learns from the bool results whether undo, cut or paste acted.
 */
#include "editor/EditCommands.h"

#include "platform/Clipboard.h"
#include "platform/KeyCodes.h"
#include "platform/richedit/RichEdit.h"

bool undoOnce(TRichEdit &editor)
{
    if (!editor.CanUndo())
        return false;
    editor.Undo();
    editor.ClearUndo();
    return true;
}

void copySelection(const TRichEdit &editor)
{
    const QString text = editor.SelText();
    if (!text.isEmpty())
        setClipboardText(text);
}

bool cutSelection(TRichEdit &editor)
{
    if (editor.SelLength() == 0)
        return false;
    editor.cut();
    return true;
}

bool pastePlainText(TRichEdit &editor)
{
    if (!clipboardHasText())
        return false;
    // Must precede the paste, which would otherwise see the other formats.
    setClipboardText(clipboardText());
    return editor.paste();
}

void deleteByKey(TRichEdit &editor)
{
    editor.sendKeyDown(vk::Delete, 0);
}
