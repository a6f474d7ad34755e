/*
 * A one-shot wait in a thread: after start() it sleeps doubleClickTime plus 50 ms, then frees
 * itself.
 */
#include "compact/SingleClick.h"

TSingleClick::TSingleClick(int doubleClickTime, QObject *parent)
    : QThread(parent)
    , Delay(doubleClickTime + 50)
{
    setObjectName(QStringLiteral("SingleClick"));
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TSingleClick::run()
{
    QThread::msleep(unsigned(Delay));
}
