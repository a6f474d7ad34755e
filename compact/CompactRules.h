#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

class QString;

// The strip's geometry decisions, free of widgets: where each placement code
// puts it, and what a press on its frame does.

// Placement codes (compactPosition, the 再配置 menu, the settings dialog).
namespace placement {
constexpr quint32 Bottom = 0;
constexpr quint32 Top = 1;
constexpr quint32 LeftBottom = 2;
constexpr quint32 LeftTop = 3;
constexpr quint32 RightBottom = 4;
constexpr quint32 RightTop = 5;
constexpr quint32 Free = 6;
} // namespace placement

// The work area's edges as the system gives them: right and bottom are the
// first pixel outside.
struct WorkAreaEdges
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The stored geometry the placements read.
struct StoredStrip
{
    int top = 0;    // compactTop
    int left = 0;   // compactLeft
    int width = 0;  // compactWidth
};

// The outer left, top and width of the strip for a code; the height H is
// the strip's current outer height and never changes. The top-edge codes
// (1, 3, 5) put the top on the work area's top, as the bottom codes put the
// bottom on its bottom, so a panel at the top of the screen never covers
// the strip; every code above 6 counts as 0. The corners keep the stored
// width up to the work area's width; the free placement keeps the stored
// place, moved only as far as needed to lie inside the work area.
struct StripPlace
{
    int left = 0;
    int top = 0;
    int width = 0;
};
StripPlace stripPlacement(quint32 code, const WorkAreaEdges &area, int height,
                          const StoredStrip &stored);

// A strip of `height` at `place`, no wider than the work area and moved only
// as far as needed to lie inside it.
StripPlace stripInsideWorkArea(const StripPlace &place, const WorkAreaEdges &area, int height);

// Where the strip goes when the work area or the screen changes under it:
// its placement in the new work area; the free placement keeps the strip
// where it is (`current`), moved only as far as needed to lie inside the
// screen (and no wider than it).
StripPlace stripPlacementAfterChange(quint32 code, const WorkAreaEdges &area, QSize screen,
                                     int height, const StoredStrip &stored,
                                     const StripPlace &current);

// Whether a window of the program is listed in the desktop's task list.
// The strip never is. While it holds the document with the main window
// hidden, no other window is either (a dialog opened from the strip would
// otherwise stand alone for the program there); the main window always is.
enum class ProgramWindow { Strip, MainWindow, Other };
bool listedOnTaskList(ProgramWindow window, bool compactActive, bool mainWindowVisible);

// What a point of a window with a sizing frame is: outside it, inside it,
// its caption (the part that moves the window), or an edge or corner that
// sizes it.
enum class FrameHit { Nowhere, Client, Caption, Left, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

// The usual answer for a point of a window of `size` with a sizing frame
// `border` pixels thick: an edge, or a corner when the point lies on the
// frame within `corner` pixels of one; Client inside the frame; Nowhere
// outside the window.
FrameHit usualHitTest(QPoint pos, QSize size, int border, int corner);

// The strip's remap: top and bottom move it (Caption), the corners size
// only its width (Left, Right); every other answer stays.
FrameHit stripHitTest(FrameHit usual);
