#include "editing/KeyRules.h"

KeyUpGroup keyUpGroup(quint16 key)
{
    switch (key) {
    case vk::Back:
    case vk::Delete:
        return KeyUpGroup::Deletion;
    case vk::Return:
        return KeyUpGroup::Enter;
    case vk::Tab:
    case vk::Shift:
    case vk::Control:
    case vk::Menu:
    case vk::Capital:
    case vk::Kanji:
    case vk::Escape:
    case vk::Convert:
    case vk::NonConvert:
    case vk::Scroll:
    case vk::Processkey:
    case vk::OemAttn: // 英数
    case vk::OemAuto: // 半角/全角, both of its codes
    case vk::OemEnlw:
        return KeyUpGroup::Ignored;
    default:
        break;
    }
    if (key >= vk::Prior && key <= vk::Down) // Page Up .. Down arrow
        return KeyUpGroup::Ignored;
    if (key >= vk::F1 && key <= vk::F12)
        return KeyUpGroup::Ignored;
    return KeyUpGroup::Typing;
}

KeyUpDecision compactKeyUpDecision(const KeyUpInput &in)
{
    KeyUpDecision d;
    // A release with Ctrl held belongs to a shortcut; lastKey 0 means the key
    // was pressed elsewhere or a command has consumed it.
    if ((in.shift & Qt::ControlModifier) || in.lastKey == 0)
        return d;
    if (!in.controlModified || in.key != in.lastKey) {
        d.clearLastKey = true;
        return d;
    }
    switch (keyUpGroup(in.lastKey)) {
    case KeyUpGroup::Deletion:
        d.refreshLineCount = true;
        d.markModified = true;
        d.clearLastKey = true;
        break;
    case KeyUpGroup::Enter:
        // While the find dialog is shown, an Enter release is its search's.
        if (!in.findDialogVisible) {
            d.markModified = true;
            d.clearLastKey = true;
        }
        break;
    case KeyUpGroup::Ignored:
        break;
    case KeyUpGroup::Typing:
        d.markModified = true;
        d.clearLastKey = true;
        break;
    }
    return d;
}

KeyUpDecision mainKeyUpDecision(const KeyUpInput &in)
{
    KeyUpDecision d = compactKeyUpDecision(in);
    // The indicator is looked at on the release of Insert itself, before the
    // modified flag is; it then shows the control's own mode, so a key that
    // did not switch the control (Shift+Insert pastes) does not switch it
    // either. A Ctrl let go after Ctrl+Insert finds Insert as the last key.
    if (!(in.shift & Qt::ControlModifier) && in.lastKey == vk::Insert && in.key == vk::Insert)
        d.showInsertMode = true;
    return d;
}

QString insertModeText(bool insertMode)
{
    return insertMode ? QStringLiteral("挿入") : QStringLiteral("上書き");
}

EditMenuState editMenuState(bool canUndo, qint64 selLength, qint64 textLength,
                            bool clipboardHasText)
{
    EditMenuState s;
    s.undo = canUndo;
    s.copy = s.cut = s.deleteSelection = selLength != 0;
    s.selectAll = textLength != 0;
    s.paste = clipboardHasText;
    return s;
}
