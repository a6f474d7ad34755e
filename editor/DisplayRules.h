#pragma once

#include <QRect>

#include <algorithm>
#include <climits>

// The geometry decisions of the display settings, free of widgets.

// The strip's client height for a font h pixels high: one line plus four
// fifths (in 64 bits and held to the int range: h comes from the settings file).
constexpr int compactClientHeight(int h)
{
    const long long height = (long long)h + ((long long)h * 4) / 5;
    return int(std::clamp<long long>(height, INT_MIN, INT_MAX));
}

// The strip's formatting rectangle: from x 3 to the client's right edge, one
// line of a font `fontHeight` pixels high (negative: character height).
QRect compactRect(int clientWidth, int fontHeight);

// The main editor's formatting rectangle. w is the width of "H" in the
// editor's font. Below 10 columns lines wrap at the window's edge, rounded
// down to whole characters; from 10 on, with word wrap, after a fixed width
// of about `wrapColumns` characters.
QRect wrapRect(int clientWidth, int clientHeight, int w, int wrapColumns, bool wordWrap);
