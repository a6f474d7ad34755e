#include "editor/DisplayRules.h"

#include <cstdlib>

namespace {

// A rectangle from its edges, right and bottom exclusive.
QRect fromEdges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

QRect compactRect(int clientWidth, int fontHeight)
{
    return fromEdges(3, 0, clientWidth, std::abs(fontHeight) + 3);
}

QRect wrapRect(int clientWidth, int clientHeight, int w, int wrapColumns, bool wordWrap)
{
    int right;
    if (wrapColumns < 10)
        right = w > 0 ? clientWidth - clientWidth % w : clientWidth;
    else if (wordWrap)
        right = w * (wrapColumns + 1) + 3;
    else
        right = clientWidth;
    return fromEdges(3, 0, right, clientHeight);
}
