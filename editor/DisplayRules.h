#pragma once

#include <QRect>

// The geometry decisions of the display settings, free of widgets.

// The strip's client height for a font h pixels high: one line plus four fifths.
constexpr int compactClientHeight(int h) { return h + (h * 4) / 5; }

// The strip's formatting rectangle: from x 3 to the client's right edge, one
// line of a font `fontHeight` pixels high (negative: character height).
QRect compactRect(int clientWidth, int fontHeight);

// The main editor's formatting rectangle. w is the width of "H" in the
// editor's font. Below 10 columns lines wrap at the window's edge, rounded
// down to whole characters; from 10 on, with word wrap, after a fixed width
// of about `wrapColumns` characters.
QRect wrapRect(int clientWidth, int clientHeight, int w, int wrapColumns, bool wordWrap);
