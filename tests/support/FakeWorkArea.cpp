/*
 * Serves a settable screen geometry as the work area.
 */
#include "FakeWorkArea.h"

FakeWorkArea::FakeWorkArea(const QRect &availableArea, const QSize &screenArea)
    : available(availableArea), screen(screenArea), previous(&workArea())
{
    setWorkArea(this);
}

FakeWorkArea::~FakeWorkArea()
{
    setWorkArea(previous == this ? nullptr : previous);
}

void FakeWorkArea::change(const QRect &newAvailable, const QSize &newScreen)
{
    // Both values are set before the notice, so listeners that ask back get the new ones.
    available = newAvailable;
    screen = newScreen;
    notifyWorkAreaChanged();
}
