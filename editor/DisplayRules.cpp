#include "editor/DisplayRules.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// The widest formatting rectangle a settings value can ask for; far wider
// than any screen, and small enough that every sum the control makes with
// its edges stays an int.
constexpr long long maxRectRight = 1 << 24;

// A rectangle from its edges, right and bottom exclusive.
QRect fromEdges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

QRect compactRect(int clientWidth, int fontHeight)
{
    const long long bottom = std::llabs(fontHeight) + 3;
    return fromEdges(3, 0, clientWidth, int(std::min<long long>(bottom, maxRectRight)));
}

QRect wrapRect(int clientWidth, int clientHeight, int w, int wrapColumns, bool wordWrap)
{
    int right;
    if (wrapColumns < 10)
        right = w > 0 ? clientWidth - clientWidth % w : clientWidth;
    else if (wordWrap)
        right = int(std::min<long long>((long long)w * ((long long)wrapColumns + 1) + 3, maxRectRight));
    else
        right = clientWidth;
    return fromEdges(3, 0, right, clientHeight);
}
