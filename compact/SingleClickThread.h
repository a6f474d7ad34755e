#pragma once

#include <QThread>

// Tells a single left click from a double click: sleeps for the double-click
// time plus 50 ms and ends. It shares no data; its end (QThread::finished)
// is delivered on the thread that started it, and it frees itself then.
class SingleClickThread : public QThread
{
    Q_OBJECT
public:
    // doubleClickTime in milliseconds, read on the starting thread.
    explicit SingleClickThread(int doubleClickTime, QObject *parent = nullptr);

protected:
    void run() override;

private:
    int delay;
};
