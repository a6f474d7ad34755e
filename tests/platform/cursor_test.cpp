/*
 * Checks through the application's stack of override cursors that a HourglassCursor shows the wait
 * cursor while it lives, also when nested, and takes it back at scope exit or when an exception
 * unwinds.
 */
#include "platform/Cursor.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

Qt::CursorShape shown()
{
    const QCursor *c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

} // namespace

TEST(HourglassCursor, ShowsWhileItLivesAndNests)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        HourglassCursor outer;
        EXPECT_EQ(shown(), Qt::WaitCursor);
        {
            HourglassCursor inner;
            EXPECT_EQ(shown(), Qt::WaitCursor);
        }
        // The inner object must remove only its own entry.
        EXPECT_EQ(shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(HourglassCursor, IsRestoredWhenTheOperationFails)
{
    try {
        HourglassCursor busy;
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
