/*
 * Checks the translation of Qt key events into Windows virtual-key codes, and which modifiers are
 * kept beside them. Each row of a table becomes a key press in codeOf(), which hands it to
 * virtualKeyOf(). Rows without the keypad modifier are also put through virtualKeyFromQtKey(),
 * which sees only the Qt key and must agree.
 */
#include "platform/KeyCodes.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// One row of the table: the key and modifiers as Qt reports them, and the code they must give. An
// expected 0 stands for a key that has no code.
struct KeyCase
{
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    quint16 expected;
};

// The native virtual key and modifiers are passed as 0, and so is the scan code unless given, so
// the result has to come from the Qt key and its modifiers.
quint16 codeOf(const KeyCase &c, quint32 scanCode = 0)
{
    const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers, scanCode, 0, 0);
    return virtualKeyOf(event);
}

TEST(KeyCodes, KeysOfTheJapaneseKeyboardGiveTheirWindowsCodes)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
    // Qt names the character typed, the code names the key pressed. On a Japanese keyboard Shift+9
    // types ')', so Key_ParenRight gives '9', where a US layout would have it on 0. Several Qt
    // keys can therefore share one code: yen, backslash and bar all give 0xDC. Letters and digits
    // use their upper-case ASCII value.
    const KeyCase cases[] = {
        {Qt::Key_A, none, 'A'}, {Qt::Key_Z, Qt::ControlModifier, 'Z'},
        {Qt::Key_0, none, '0'}, {Qt::Key_9, none, '9'},
        {Qt::Key_Exclam, shift, '1'}, {Qt::Key_ParenRight, shift, '9'},
        {Qt::Key_F1, none, 0x70}, {Qt::Key_F3, shift, 0x72}, {Qt::Key_F12, none, 0x7B},
        {Qt::Key_Left, none, 0x25}, {Qt::Key_Up, none, 0x26}, {Qt::Key_Right, none, 0x27},
        {Qt::Key_Down, none, 0x28}, {Qt::Key_Home, none, 0x24}, {Qt::Key_End, none, 0x23},
        {Qt::Key_PageUp, none, 0x21}, {Qt::Key_PageDown, none, 0x22},
        {Qt::Key_Insert, none, 0x2D}, {Qt::Key_Delete, none, 0x2E},
        {Qt::Key_Backspace, none, 0x08}, {Qt::Key_Tab, none, 0x09}, {Qt::Key_Backtab, shift, 0x09},
        {Qt::Key_Return, none, 0x0D}, {Qt::Key_Escape, none, 0x1B}, {Qt::Key_Space, none, 0x20},
        {Qt::Key_Shift, shift, 0x10}, {Qt::Key_Control, Qt::ControlModifier, 0x11},
        {Qt::Key_Alt, Qt::AltModifier, 0x12},
        {Qt::Key_CapsLock, none, 0x14}, {Qt::Key_NumLock, none, 0x90},
        {Qt::Key_ScrollLock, none, 0x91},
        {Qt::Key_Super_L, none, 0x5B}, {Qt::Key_Super_R, none, 0x5C}, {Qt::Key_Menu, none, 0x5D},
        // Punctuation, unshifted and shifted, where it lies on the JIS keyboard.
        {Qt::Key_Colon, none, 0xBA}, {Qt::Key_Asterisk, shift, 0xBA},
        {Qt::Key_Semicolon, none, 0xBB}, {Qt::Key_Plus, shift, 0xBB},
        {Qt::Key_Minus, none, 0xBD}, {Qt::Key_Equal, shift, 0xBD},
        {Qt::Key_AsciiCircum, none, 0xDE}, {Qt::Key_AsciiTilde, shift, 0xDE},
        {Qt::Key_yen, none, 0xDC}, {Qt::Key_Backslash, none, 0xDC}, {Qt::Key_Bar, shift, 0xDC},
        {Qt::Key_At, none, 0xC0}, {Qt::Key_QuoteLeft, shift, 0xC0},
        {Qt::Key_BracketLeft, none, 0xDB}, {Qt::Key_BraceLeft, shift, 0xDB},
        {Qt::Key_BracketRight, none, 0xDD}, {Qt::Key_BraceRight, shift, 0xDD},
        {Qt::Key_Comma, none, 0xBC}, {Qt::Key_Less, shift, 0xBC},
        {Qt::Key_Period, none, 0xBE}, {Qt::Key_Greater, shift, 0xBE},
        {Qt::Key_Slash, none, 0xBF}, {Qt::Key_Question, shift, 0xBF},
        {Qt::Key_Underscore, shift, 0xE2},
        // The keypad: its own codes with Num Lock on, the navigation codes with it off.
        {Qt::Key_0, Qt::KeypadModifier, 0x60}, {Qt::Key_5, Qt::KeypadModifier, 0x65},
        {Qt::Key_9, Qt::KeypadModifier, 0x69}, {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A},
        {Qt::Key_Plus, Qt::KeypadModifier, 0x6B}, {Qt::Key_Minus, Qt::KeypadModifier, 0x6D},
        {Qt::Key_Period, Qt::KeypadModifier, 0x6E}, {Qt::Key_Slash, Qt::KeypadModifier, 0x6F},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D}, {Qt::Key_Home, Qt::KeypadModifier, 0x24},
        {Qt::Key_Clear, Qt::KeypadModifier, 0x0C}, {Qt::Key_Delete, Qt::KeypadModifier, 0x2E},
        // The Japanese keys.
        {Qt::Key_Kanji, none, 25}, {Qt::Key_Kana_Lock, none, 21}, {Qt::Key_Katakana, none, 21},
        {Qt::Key_Hiragana_Katakana, none, 21}, {Qt::Key_Henkan, none, 28},
        {Qt::Key_Muhenkan, none, 29}, {Qt::Key_Eisu_toggle, none, 240},
        {Qt::Key_Zenkaku_Hankaku, none, 243}, {Qt::Key_Hankaku, none, 243},
        {Qt::Key_Zenkaku, none, 244},
        // Keys without a code.
        {Qt::Key_unknown, none, 0}, {Qt::Key_Eacute, none, 0},
    };
    for (const KeyCase &c : cases) {
        EXPECT_EQ(codeOf(c), c.expected) << "Qt key 0x" << std::hex << c.qtKey;
        // The Qt key alone cannot tell the keypad from the main block: Key_0 is 0x30 in the row of
        // digits but 0x60 on the keypad. Keypad rows are therefore checked through the event only.
        if (!(c.modifiers & Qt::KeypadModifier)) {
            EXPECT_EQ(virtualKeyFromQtKey(c.qtKey), c.expected) << "Qt key 0x" << std::hex << c.qtKey;
        }
    }
    // No row above yields this code, so the constant is checked by itself.
    EXPECT_EQ(vk::Processkey, 229);
}

TEST(KeyCodes, TheKeyModifiersAreShiftAltAndCtrl)
{
    using M = Qt::KeyboardModifiers;
    EXPECT_EQ(keyModifiersOf(Qt::NoModifier), M());
    EXPECT_EQ(keyModifiersOf(Qt::ShiftModifier), M(Qt::ShiftModifier));
    EXPECT_EQ(keyModifiersOf(Qt::ControlModifier | Qt::AltModifier), Qt::ControlModifier | Qt::AltModifier);
    // The keypad and Meta flags are dropped, so a keypad key with Shift compares equal to plain
    // Shift.
    EXPECT_EQ(keyModifiersOf(Qt::ShiftModifier | Qt::KeypadModifier | Qt::MetaModifier), M(Qt::ShiftModifier));
}

} // namespace
