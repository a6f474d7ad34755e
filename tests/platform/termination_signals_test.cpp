/*
 * Raises each termination signal in the test's own process and checks that received() carries its
 * number, but only once the event loop runs.
 */
#include "platform/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

TEST(TerminationSignals, EachSignalArrivesInTheEventLoopNotInTheHandler)
{
    TerminationSignals termination;
    QSignalSpy spy(&termination, &TerminationSignals::received);
    for (int s : {SIGTERM, SIGHUP, SIGINT}) {
        spy.clear();
        ASSERT_EQ(::raise(s), 0);
        // raise() returns after the handler has run, so a direct emit would already be counted.
        EXPECT_EQ(spy.count(), 0) << "nothing runs in the handler";
        ASSERT_TRUE(spy.wait(5000)) << s;
        EXPECT_EQ(spy.takeFirst().value(0).toInt(), s);
    }
}
