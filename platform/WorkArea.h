#pragma once

#include <QRect>
#include <QSize>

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
