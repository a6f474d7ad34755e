/*
 * Pushes Qt's wait cursor on construction and pops it on destruction.
 */
#include "platform/Cursor.h"

#include <QApplication>

HourglassCursor::HourglassCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

HourglassCursor::~HourglassCursor()
{
    QApplication::restoreOverrideCursor();
}
