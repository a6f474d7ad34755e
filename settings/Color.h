/*
 * Gives compile-time names to two kinds of value that share one type. Those with the top bit set
 * carry the number of a system colour in their low bits, and those with a zero top byte carry the
 * colour itself. A system value must be resolved to a real colour before its bytes can be read as
 * blue, green and red.
 */
#pragma once

#include "platform/Colors.h"

// The named colours of the colour table. Color (0x00BBGGRR, 0x80000000 + n
// for system colour n), clNone and clDefault come from the platform layer,
// which paints them.

inline constexpr Color clScrollBar = 0x80000000;
inline constexpr Color clBackground = 0x80000001;
inline constexpr Color clActiveCaption = 0x80000002;
inline constexpr Color clInactiveCaption = 0x80000003;
inline constexpr Color clMenu = 0x80000004;
inline constexpr Color clWindow = 0x80000005;
inline constexpr Color clWindowFrame = 0x80000006;
inline constexpr Color clMenuText = 0x80000007;
inline constexpr Color clWindowText = 0x80000008;
inline constexpr Color clCaptionText = 0x80000009;
// The number is hexadecimal: 0x8000000A is system colour 10, and 0x80000010 further down is 16.
inline constexpr Color clActiveBorder = 0x8000000A;
inline constexpr Color clInactiveBorder = 0x8000000B;
inline constexpr Color clAppWorkSpace = 0x8000000C;
inline constexpr Color clHighlight = 0x8000000D;
inline constexpr Color clHighlightText = 0x8000000E;
inline constexpr Color clBtnFace = 0x8000000F;
inline constexpr Color clBtnShadow = 0x80000010;
inline constexpr Color clGrayText = 0x80000011;
inline constexpr Color clBtnText = 0x80000012;
inline constexpr Color clInactiveCaptionText = 0x80000013;
inline constexpr Color clBtnHighlight = 0x80000014;
inline constexpr Color cl3DDkShadow = 0x80000015;
inline constexpr Color cl3DLight = 0x80000016;
inline constexpr Color clInfoText = 0x80000017;
inline constexpr Color clInfoBk = 0x80000018;
inline constexpr Color clBlack = 0x00000000;
inline constexpr Color clMaroon = 0x00000080;
inline constexpr Color clGreen = 0x00008000;
inline constexpr Color clOlive = 0x00008080;
inline constexpr Color clNavy = 0x00800000;
inline constexpr Color clPurple = 0x00800080;
inline constexpr Color clTeal = 0x00808000;
inline constexpr Color clGray = 0x00808080;
inline constexpr Color clSilver = 0x00C0C0C0;
// Red sits in the lowest byte, the reverse of the RRGGBB order of HTML, so 0x000000FF is red and
// 0x00FF0000 below is blue.
inline constexpr Color clRed = 0x000000FF;
inline constexpr Color clLime = 0x0000FF00;
inline constexpr Color clYellow = 0x0000FFFF;
inline constexpr Color clBlue = 0x00FF0000;
inline constexpr Color clFuchsia = 0x00FF00FF;
inline constexpr Color clAqua = 0x00FFFF00;
// Same value as clSilver, as clDkGray equals clGray: a comparison cannot tell the two names apart,
// and a switch cannot have a case for both.
inline constexpr Color clLtGray = 0x00C0C0C0;
inline constexpr Color clDkGray = 0x00808080;
inline constexpr Color clWhite = 0x00FFFFFF;
