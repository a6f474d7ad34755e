#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The Windows font names the settings and windows use ("ＭＳ 明朝", "ＭＳ ゴシック", ...)
// stay the names of the fonts; Qt's font substitutions map them to the installed faces.
// Heights and sizes follow the Windows rules at 96 logical pixels per inch:
// Height = −MulDiv(Size, 96, 72), a negative height being the character height.

// The installed faces that stand in for a Windows font name, best first; empty for any
// other name.
QStringList fontSubstitutesOf(const QString &windowsName);
// Installs the substitutions once, at start (further calls do nothing).
void installFontSubstitutions();

// The installed face a font name stands for, spelled as the font lists (and
// the font dialog) show it in the present locale ("IPA明朝" under a Japanese
// one, "IPAMincho" otherwise): the face of that name itself, else its first
// installed substitute; an empty text for a name of no installed face.
QString listedFaceOf(const QString &name);
// The name under which a face chosen from the lists is kept in the settings:
// one that names it in every locale, the face's own Latin name where the
// substitutions know it ("IPAMincho" for "IPA明朝"); else the listed name.
QString faceNameForSettings(const QString &listedFace);

// MulDiv: a × b / c rounded to the nearest, halves away from zero; −1 when c is 0
// or the result does not fit in an int.
int mulDiv(int a, int b, int c);
// The font height in pixels (negative: character height) of a size in points, and back.
int fontHeightFromSize(int points);
int fontSizeFromHeight(int height);

// The font for a name (kept as given), a size in points and the fixed-pitch flag.
QFont makeFont(const QString &name, int sizeInPoints, bool fixedPitch);
// The same from a height in pixels (negative: character height; positive: cell height),
// held to 1..maxFontPixelSize pixels.
constexpr int maxFontPixelSize = 1000;
QFont makeFontFromHeight(const QString &name, int height, bool fixedPitch);
// The height in pixels of a font built here (negative, the character height).
int fontPixelHeight(const QFont &font);
// Its size in points.
int fontPointSize(const QFont &font);
