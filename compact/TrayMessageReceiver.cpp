/*
 * Passes the shell's mouse messages and the ends of click waits on to the TrayIcon concerned,
 * through a single object that ensure creates on first need.
 */
#include "compact/TrayMessageReceiver.h"

#include "compact/TrayIcon.h"

#include <QCursor>
#include <QPointer>

namespace {
// Turns null when the owner destroys the receiver, so ensure can then create another.
QPointer<TrayMessageReceiver> theWindow;
} // namespace

// Defined beside the registry.
TrayIcon *findRegisteredIcon(quint32 id);

TrayMessageReceiver::TrayMessageReceiver(QObject *owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("TrayMessageReceiver"));
}

TrayMessageReceiver *TrayMessageReceiver::instance()
{
    return theWindow;
}

TrayMessageReceiver *TrayMessageReceiver::ensure(QObject *owner)
{
    if (!theWindow)
        theWindow = new TrayMessageReceiver(owner);
    return theWindow;
}

void TrayMessageReceiver::notify(quint32 id, quint32 message)
{
    TrayIcon *icon = findRegisteredIcon(id);
    if (!icon || !icon->isEnabled())
        return;
    // The pointer's place now, as the menus and events want it.
    icon->handleMessage(message, QCursor::pos());
}

void TrayMessageReceiver::singleClickDone(TrayIcon *icon)
{
    // Null when the icon was destroyed while its worker slept.
    if (icon)
        icon->singleClickDone();
}
