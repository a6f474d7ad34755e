#pragma once

#include <QMargins>
#include <QRect>

#include <algorithm>
#include <functional>

class QWidget;

// The frame a window manager draws around a top-level window. A window is
// framed only some time after it is first shown: until then its frame is
// unknown and reads as none.

// The frame around `window` as the window system reports it now.
QMargins windowFrameMargins(const QWidget *window);

// Calls `framed` once the window system has framed `window` (shown and its
// frame known), with the frame's margins. Where no frame comes (a platform
// without window manager, a frameless window) it is called with empty
// margins at the latest after `timeoutMs`. Called at most once; never after
// the window is gone.
void whenFramed(QWidget *window, std::function<void(const QMargins &)> framed, int timeoutMs = 3000);

// The client geometry that gives a window with frame `frame` the outer
// geometry `outer`.
constexpr QRect clientForOuter(const QRect &outer, const QMargins &frame)
{
    return QRect(outer.x() + frame.left(), outer.y() + frame.top(),
                 outer.width() - frame.left() - frame.right(),
                 outer.height() - frame.top() - frame.bottom());
}

// Places `window` so that its outer frame, frame included, is `outer`. An
// empty `frame` stands for one not known yet: the window's corner is put at
// outer's corner and its client takes outer's size.
void setOuterGeometry(QWidget *window, const QRect &outer, const QMargins &frame);

// The top-left that centres a frame of `outerSize` in `area`.
constexpr QPoint centredIn(const QRect &area, const QSize &outerSize)
{
    return QPoint(area.x() + (area.width() - outerSize.width()) / 2,
                  area.y() + (area.height() - outerSize.height()) / 2);
}

// The frame `outer` moved, and where it is larger shrunk, so that it lies
// inside `area` (a window of a scaled desktop that would reach under a panel).
constexpr QRect fittedInto(const QRect &area, const QRect &outer)
{
    const int width = std::min(outer.width(), area.width());
    const int height = std::min(outer.height(), area.height());
    return QRect(std::clamp(outer.x(), area.x(), area.x() + area.width() - width),
                 std::clamp(outer.y(), area.y(), area.y() + area.height() - height), width, height);
}
