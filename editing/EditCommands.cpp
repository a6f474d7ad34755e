#include "editing/EditCommands.h"

#include "platform/Clipboard.h"
#include "platform/KeyCodes.h"
#include "textview/TextEdit.h"

bool undoOnce(TextEdit &editor)
{
    if (!editor.canUndo())
        return false;
    editor.undo();
    editor.clearUndo();
    return true;
}

void copySelection(const TextEdit &editor)
{
    const QString text = editor.selText();
    if (!text.isEmpty())
        setClipboardText(text);
}

bool cutSelection(TextEdit &editor)
{
    if (editor.selLength() == 0)
        return false;
    editor.cut();
    return true;
}

bool pastePlainText(TextEdit &editor)
{
    if (!clipboardHasText())
        return false;
    setClipboardText(clipboardText());
    return editor.paste();
}

void deleteByKey(TextEdit &editor)
{
    editor.sendKeyDown(vk::Delete);
}
