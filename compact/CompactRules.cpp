/*
 * Decides, from the values passed in alone, where the compact strip goes, which windows the task
 * list shows and what a press on the strip's frame means. The placement functions return left, top
 * and width in the coordinates of the edges given. The hit tests work in two steps, the usual
 * answer first and the strip's reading of it second.
 */
#include "compact/CompactRules.h"

#include <QString>

StripPlace stripInsideWorkArea(const StripPlace &p, const WorkAreaEdges &a, int height)
{
    StripPlace inside = p;
    // The width is limited first because the left bound depends on it. With edges 0 to 1920 and a
    // strip 300 wide stored at 1800, left becomes 1920 - 300 = 1620. A strip higher than the area
    // is put at its top edge.
    inside.width = qMin(p.width, a.right - a.left);
    inside.left = qBound(a.left, p.left, a.right - inside.width);
    inside.top = qBound(a.top, p.top, qMax(a.top, a.bottom - height));
    return inside;
}

StripPlace stripPlacement(quint32 code, const WorkAreaEdges &a, int height, const StoredStrip &s)
{
    const int fullWidth = a.right - a.left;
    // A corner keeps the stored width, but never one wider than the work area.
    const int width = qMin(s.width, fullWidth);
    switch (code) {
    case placement::Top: return {a.left, a.top, fullWidth};
    case placement::LeftBottom: return {a.left, a.bottom - height, width};
    case placement::LeftTop: return {a.left, a.top, width};
    case placement::RightBottom: return {a.right - width, a.bottom - height, width};
    case placement::RightTop: return {a.right - width, a.top, width};
    case placement::Free: return stripInsideWorkArea({s.left, s.top, s.width}, a, height);
    // Also takes placement::Bottom, which has no case of its own, and any unknown code.
    default: return {a.left, a.bottom - height, fullWidth};
    }
}

StripPlace stripPlacementAfterChange(quint32 code, const WorkAreaEdges &area, QSize screen,
                                     int height, const StoredStrip &stored,
                                     const StripPlace &current)
{
    if (code != placement::Free)
        return stripPlacement(code, area, height, stored);
    // Unlike the stored free placement, this one is held to the whole screen, so the strip may lie
    // outside the work area.
    StripPlace p = current;
    p.width = qMin(p.width, screen.width());
    p.left = qBound(0, p.left, screen.width() - p.width);
    p.top = qBound(0, p.top, qMax(0, screen.height() - height));
    return p;
}

bool listedOnTaskList(ProgramWindow window, bool compactActive, bool mainWindowVisible)
{
    switch (window) {
    case ProgramWindow::Strip: return false;
    case ProgramWindow::MainWindow: return true;
    case ProgramWindow::Other: return !compactActive || mainWindowVisible;
    }
    return true;
}

FrameHit usualHitTest(QPoint pos, QSize size, int border, int corner)
{
    const int x = pos.x(), y = pos.y(), w = size.width(), h = size.height();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return FrameHit::Nowhere;
    const bool onLeft = x < border, onRight = x >= w - border;
    const bool onTop = y < border, onBottom = y >= h - border;
    if (!onLeft && !onRight && !onTop && !onBottom)
        return FrameHit::Client;
    // Near a corner the frame sizes both ways, as the system's frames do.
    const bool nearLeft = x < corner, nearRight = x >= w - corner;
    const bool nearTop = y < corner, nearBottom = y >= h - corner;
    if (onTop || onBottom) {
        if (nearLeft)
            return onTop ? FrameHit::TopLeft : FrameHit::BottomLeft;
        if (nearRight)
            return onTop ? FrameHit::TopRight : FrameHit::BottomRight;
        return onTop ? FrameHit::Top : FrameHit::Bottom;
    }
    if (nearTop)
        return onLeft ? FrameHit::TopLeft : FrameHit::TopRight;
    if (nearBottom)
        return onLeft ? FrameHit::BottomLeft : FrameHit::BottomRight;
    return onLeft ? FrameHit::Left : FrameHit::Right;
}

FrameHit stripHitTest(FrameHit usual)
{
    // On a strip 26 high with 16-pixel corners, every point of the side frames is near the top or
    // the bottom, so usualHitTest never answers plain Left or Right there. Folding the corners
    // into the sides is what lets the width be dragged.
    switch (usual) {
    case FrameHit::Top:
    case FrameHit::Bottom: return FrameHit::Caption;
    case FrameHit::TopLeft:
    case FrameHit::BottomLeft: return FrameHit::Left;
    case FrameHit::TopRight:
    case FrameHit::BottomRight: return FrameHit::Right;
    default: return usual;
    }
}
