#pragma once

#include <QRect>
#include <QSize>

#include <functional>

class QObject;

// The work area of the primary screen (the screen less the panels) and the
// screen's size. The program uses workArea(); tests install a fake with
// setWorkArea().
class WorkAreaService
{
public:
    virtual ~WorkAreaService() = default;
    // The primary screen's available geometry.
    virtual QRect availableGeometry() const = 0;
    virtual QSize screenSize() const = 0;

    // The edges as the system's rectangles give them: right and bottom are
    // the first pixel outside the area (left + width, top + height).
    int left() const { return availableGeometry().x(); }
    int top() const { return availableGeometry().y(); }
    int right() const { return availableGeometry().x() + availableGeometry().width(); }
    int bottom() const { return availableGeometry().y() + availableGeometry().height(); }
};

// The process-wide service. Passing nullptr restores the Qt implementation.
WorkAreaService &workArea();
void setWorkArea(WorkAreaService *service);

// Calls `changed` whenever the primary screen's work area or size changes
// (a panel moved, restarted or resized, the screen resized, another screen
// made the primary one), for as long as `context` lives.
void onWorkAreaChanged(QObject *context, std::function<void()> changed);
// Tells those listeners that the work area changed: the Qt implementation
// calls it on the screens' signals; a fake calls it after changing its area.
void notifyWorkAreaChanged();
