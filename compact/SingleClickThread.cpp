/*
 * Waits out a possible second click: 400 ms given means 450 ms asleep, then finished fires and
 * deleteLater follows.
 */
#include "compact/SingleClickThread.h"

SingleClickThread::SingleClickThread(int doubleClickTime, QObject *parent)
    : QThread(parent)
    , delay(doubleClickTime + 50)
{
    setObjectName(QStringLiteral("SingleClickThread"));
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void SingleClickThread::run()
{
    QThread::msleep(unsigned(delay));
}
