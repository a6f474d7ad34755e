/*
 * Turns Qt keys into Windows key numbers, so that the shifted and unshifted characters listed for
 * a key share one number. virtualKeyOf is the entry for events: keypad keys go through the keypad
 * lookup, the others through the main one, after a check for a key that only its scan code tells
 * apart. Letters, digits and function keys are computed from their place in a range; the rest come
 * from constant tables, each turned into a hash at its first use and unchanged afterwards. The
 * keypad lookup falls back on the main one, and a key found in neither gives 0.
 */
#include "platform/KeyCodes.h"

#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>

namespace {

// Rows may share a virtualKey, but a qtKey may stand only once in a table: buildIndex inserts row
// by row, and a later row would replace an earlier one of the same key.
struct KeyRow
{
    int qtKey;
    quint16 virtualKey;
};

// Keys with a code of their own. The printable keys are named by the character Qt reports,
// unshifted and shifted, as they lie on the JIS keyboard.
constexpr KeyRow KeyTable[] = {
    {Qt::Key_Backspace, vk::Back},
    {Qt::Key_Tab, vk::Tab},
    {Qt::Key_Backtab, vk::Tab},
    {Qt::Key_Clear, vk::Clear},
    {Qt::Key_Return, vk::Return},
    {Qt::Key_Enter, vk::Return},
    {Qt::Key_Shift, vk::Shift},
    {Qt::Key_Control, vk::Control},
    {Qt::Key_Alt, vk::Menu},
    {Qt::Key_AltGr, vk::Menu},
    {Qt::Key_Pause, vk::Pause},
    {Qt::Key_CapsLock, vk::Capital},
    {Qt::Key_Escape, vk::Escape},
    {Qt::Key_Space, vk::Space},
    {Qt::Key_PageUp, vk::Prior},
    {Qt::Key_PageDown, vk::Next},
    {Qt::Key_End, vk::End},
    {Qt::Key_Home, vk::Home},
    {Qt::Key_Left, vk::Left},
    {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right},
    {Qt::Key_Down, vk::Down},
    {Qt::Key_Print, vk::Snapshot},
    {Qt::Key_SysReq, vk::Snapshot},
    {Qt::Key_Insert, vk::Insert},
    {Qt::Key_Delete, vk::Delete},
    {Qt::Key_Help, vk::Help},
    {Qt::Key_Meta, vk::LWin},
    {Qt::Key_Super_L, vk::LWin},
    {Qt::Key_Super_R, vk::RWin},
    {Qt::Key_Menu, vk::Apps},
    {Qt::Key_Sleep, vk::Sleep},
    {Qt::Key_NumLock, vk::NumLock},
    {Qt::Key_ScrollLock, vk::Scroll},
    // Shifted digits of the JIS keyboard (Shift+0 gives nothing there).
    {Qt::Key_Exclam, '1'},
    {Qt::Key_QuoteDbl, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_Ampersand, '6'},
    {Qt::Key_Apostrophe, '7'},
    {Qt::Key_ParenLeft, '8'},
    {Qt::Key_ParenRight, '9'},
    // Punctuation of the JIS keyboard.
    {Qt::Key_Colon, vk::Oem1},          // : *
    {Qt::Key_Asterisk, vk::Oem1},
    {Qt::Key_Semicolon, vk::OemPlus},   // ; +
    {Qt::Key_Plus, vk::OemPlus},
    {Qt::Key_Minus, vk::OemMinus},      // - =
    {Qt::Key_Equal, vk::OemMinus},
    {Qt::Key_AsciiCircum, vk::Oem7},    // ^ ~
    {Qt::Key_AsciiTilde, vk::Oem7},
    {Qt::Key_yen, vk::Oem5},            // ¥ |
    {Qt::Key_Backslash, vk::Oem5},
    {Qt::Key_Bar, vk::Oem5},
    {Qt::Key_At, vk::Oem3},             // @ `
    {Qt::Key_QuoteLeft, vk::Oem3},
    {Qt::Key_BracketLeft, vk::Oem4},    // [ {
    {Qt::Key_BraceLeft, vk::Oem4},
    {Qt::Key_BracketRight, vk::Oem6},   // ] }
    {Qt::Key_BraceRight, vk::Oem6},
    {Qt::Key_Comma, vk::OemComma},      // , <
    {Qt::Key_Less, vk::OemComma},
    {Qt::Key_Period, vk::OemPeriod},    // . >
    {Qt::Key_Greater, vk::OemPeriod},
    {Qt::Key_Slash, vk::Oem2},          // / ?
    {Qt::Key_Question, vk::Oem2},
    {Qt::Key_Underscore, vk::Oem102},   // \ _ (ろ)
    // The Japanese keys.
    {Qt::Key_Kanji, vk::Kanji},
    {Qt::Key_Kana_Lock, vk::Kana},
    {Qt::Key_Kana_Shift, vk::Kana},
    {Qt::Key_Katakana, vk::Kana},
    {Qt::Key_Hiragana, vk::Kana},
    {Qt::Key_Hiragana_Katakana, vk::Kana},
    {Qt::Key_Henkan, vk::Convert},
    {Qt::Key_Muhenkan, vk::NonConvert},
    {Qt::Key_Eisu_toggle, vk::OemAttn},
    {Qt::Key_Eisu_Shift, vk::OemAttn},
    {Qt::Key_Romaji, vk::OemCopy},
    {Qt::Key_Zenkaku_Hankaku, vk::OemAuto},
    {Qt::Key_Hankaku, vk::OemAuto},
    {Qt::Key_Zenkaku, vk::OemEnlw},
};

// Holds just the keys whose keypad code differs from the main keyboard's: Key_Plus is vk::Add here
// but vk::OemPlus in KeyTable.
constexpr KeyRow KeypadTable[] = {
    {Qt::Key_Asterisk, vk::Multiply},
    {Qt::Key_Plus, vk::Add},
    {Qt::Key_Minus, vk::Subtract},
    {Qt::Key_Period, vk::Decimal},
    {Qt::Key_Comma, vk::Decimal}, // the decimal key of a locale with a decimal comma
    {Qt::Key_Slash, vk::Divide},
};

QHash<int, quint16> buildIndex(const KeyRow *begin, const KeyRow *end)
{
    QHash<int, quint16> index;
    for (const KeyRow *row = begin; row != end; ++row)
        index.insert(row->qtKey, row->virtualKey);
    return index;
}

// The X11 key code of the ろ key (evdev AB11): it gives a backslash like the ¥ key does.
constexpr quint32 RoScanCode = 97;

} // namespace

quint16 virtualKeyFromQtKey(int key)
{
    // Both numberings run without gaps over these ranges, so the distance from the first key
    // carries over: Key_F13 lies 12 past Key_F1 and gives 0x70 + 12 = 0x7C, which is vk::F13.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint16('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return quint16('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return quint16(vk::F1 + (key - Qt::Key_F1));
    static const QHash<int, quint16> index = buildIndex(std::begin(KeyTable), std::end(KeyTable));
    return index.value(key, 0);
}

quint16 virtualKeyFromKeypadKey(int key)
{
    // Digits must be settled before the fallback below: Key_5 gives 0x60 + 5 = 0x65 here, while
    // the main lookup would give '5' (0x35).
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return quint16(vk::Numpad0 + (key - Qt::Key_0));
    static const QHash<int, quint16> index =
        buildIndex(std::begin(KeypadTable), std::end(KeypadTable));
    // No row holds the code 0, so 0 can stand for "not in the keypad table".
    if (const quint16 code = index.value(key, 0))
        return code;
    return virtualKeyFromQtKey(key);
}

quint16 virtualKeyOf(const QKeyEvent &event)
{
    if (event.modifiers() & Qt::KeypadModifier)
        return virtualKeyFromKeypadKey(event.key());
    // Without this the unshifted ろ key would get vk::Oem5, the code of the ¥ key, while its
    // shifted form, Key_Underscore, gets vk::Oem102 from the table. The scan code is compared only
    // under xcb, because native scan codes are numbered differently from platform to platform.
    if (event.key() == Qt::Key_Backslash && event.nativeScanCode() == RoScanCode
        && QGuiApplication::platformName() == QLatin1String("xcb"))
        return vk::Oem102;
    return virtualKeyFromQtKey(event.key());
}

Qt::KeyboardModifiers keyModifiersOf(Qt::KeyboardModifiers m)
{
    return m & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
}
