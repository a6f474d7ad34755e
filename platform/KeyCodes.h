#pragma once

#include <QtGlobal>
#include <Qt>

class QKeyEvent;

// Key codes that name a key of the keyboard, as Windows numbers them: the
// editors' key rules are stated in these numbers, and they compare the key
// of a release with the key last pressed. A key's code is the same at its
// press and its release whatever the modifiers, which Qt's key is not
// (Shift+1 may go down as Key_Exclam and come up as Key_1).
namespace vk {
constexpr quint16 Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D, Shift = 0x10,
                  Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14, Kana = 0x15,
                  Kanji = 0x19, Escape = 0x1B, Convert = 0x1C, NonConvert = 0x1D,
                  Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
                  Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Snapshot = 0x2C,
                  Insert = 0x2D, Delete = 0x2E, Help = 0x2F, LWin = 0x5B, RWin = 0x5C,
                  Apps = 0x5D, F1 = 0x70, F2 = 0x71, F3 = 0x72, F4 = 0x73, F5 = 0x74,
                  F6 = 0x75, F7 = 0x76, F8 = 0x77, F9 = 0x78, F10 = 0x79, F11 = 0x7A,
                  F12 = 0x7B, NumLock = 0x90, Scroll = 0x91, Oem1 = 0xBA, OemPlus = 0xBB,
                  OemComma = 0xBC, OemMinus = 0xBD, OemPeriod = 0xBE, Oem2 = 0xBF,
                  Oem3 = 0xC0, Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD, Oem7 = 0xDE,
                  Oem102 = 0xE2, Processkey = 0xE5, OemAttn = 0xF0, OemCopy = 0xF2,
                  OemAuto = 0xF3, OemEnlw = 0xF4;
// The numeric keypad (with Num Lock on) and the function keys beyond F12.
constexpr quint16 Numpad0 = 0x60, Numpad9 = 0x69, Multiply = 0x6A, Add = 0x6B,
                  Separator = 0x6C, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F,
                  F13 = 0x7C, F24 = 0x87, Sleep = 0x5F;
} // namespace vk


// The virtual-key code of a Qt key event, as a Japanese (JIS) keyboard gives it on Windows;
// 0 when the key has none. Keypad keys (Qt::KeypadModifier) give the numeric-keypad codes. While
// an input method composes, keys reach the control as input-method text, not as key events;
// a control that reports them to its key handlers uses vk::Processkey (229), as Windows does.
quint16 virtualKeyOf(const QKeyEvent &event);
// The virtual-key code of a Qt key (Qt::Key) as a plain table lookup (main keyboard).
quint16 virtualKeyFromQtKey(int qtKey);
// The same for a key of the numeric keypad: the keypad codes where the keypad has its
// own, else the code of the main keyboard's key (Enter, the arrows with Num Lock off, ...).
quint16 virtualKeyFromKeypadKey(int qtKey);
// The modifiers the key handlers judge a key by: Shift, Ctrl and Alt (not
// the keypad's flag, nor the Windows key).
Qt::KeyboardModifiers keyModifiersOf(Qt::KeyboardModifiers modifiers);
