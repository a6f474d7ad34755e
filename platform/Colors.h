#pragma once

#include <QColor>
#include <QtGlobal>

#include <optional>

class QPalette;

// A colour as the settings hold it: 0x00BBGGRR for an explicit colour, clSystemColor + n for
// the system colour n (0 scroll bar … 24 tool-tip background), clNone, clDefault.
using Color = quint32;

constexpr Color clSystemColor = 0x80000000u; // + the system colour index
constexpr Color clNone = 0x1FFFFFFFu;
constexpr Color clDefault = 0x20000000u;

// The system colour indexes (0x80000000 + n).
namespace syscolor {
constexpr int ScrollBar = 0, Background = 1, ActiveCaption = 2, InactiveCaption = 3, Menu = 4,
              Window = 5, WindowFrame = 6, MenuText = 7, WindowText = 8, CaptionText = 9,
              ActiveBorder = 10, InactiveBorder = 11, AppWorkSpace = 12, Highlight = 13,
              HighlightText = 14, BtnFace = 15, BtnShadow = 16, GrayText = 17, BtnText = 18,
              InactiveCaptionText = 19, BtnHighlight = 20, DkShadow3D = 21, Light3D = 22,
              InfoText = 23, InfoBk = 24;
constexpr int Count = 25;
} // namespace syscolor

constexpr Color systemColorValue(int index) { return clSystemColor + Color(index); }
constexpr bool isSystemColor(Color color) { return (color & clSystemColor) != 0; }
constexpr Color rgbColor(int red, int green, int blue)
{
    return Color(red & 0xFF) | (Color(green & 0xFF) << 8) | (Color(blue & 0xFF) << 16);
}

// The colour to paint for a system colour index, from palette (the application's palette
// when none is given). Indexes outside the table give black, as the system does.
QColor systemColor(int index);
QColor systemColor(int index, const QPalette &palette);

// The colour to paint for color: explicit colours exactly, system colours through the
// palette, clNone transparent, clDefault the control's own (controlDefault).
QColor paintColor(Color color, const QColor &controlDefault);
QColor paintColor(Color color, const QColor &controlDefault, const QPalette &palette);
// The same, with no colour (std::nullopt) for clDefault: the caller keeps the control's own.
std::optional<QColor> paintColorOrDefault(Color color);

// The explicit Color of a colour (its alpha is dropped).
Color colorFromQColor(const QColor &color);
