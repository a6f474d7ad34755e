#pragma once

#include <QObject>

class QSocketNotifier;

// The signals that ask the program to end (SIGTERM, SIGHUP, SIGINT), brought
// into the event loop: the handler only writes the signal's number to a
// pipe, which the loop reads, so that nothing runs in the handler that is
// not safe there. One object per process; it restores the default handlers
// when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Ends the process by the signal, as it would have ended without a
    // handler (after the program has done what it must).
    [[noreturn]] static void endBy(int signal);

signals:
    // In the event loop, after a signal arrived.
    void received(int signal);

private:
    void readPipe();
    QSocketNotifier *notifier = nullptr;
};
