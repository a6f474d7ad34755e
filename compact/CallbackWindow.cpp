/*
 * Passes notification-area messages from one shared object to the icon registered under their id,
 * dropping those whose icon is unknown or disabled.
 */
#include "compact/CallbackWindow.h"

#include "compact/TrayIcon.h"

#include <QCursor>
#include <QPointer>

namespace {
// The QPointer turns null when the owner deletes the object, so ensure() can then make a new one;
// otherwise a later caller's owner is ignored.
QPointer<TCallbackWindow> theWindow;
} // namespace

// Defined beside the registry.
TTrayIcon *findRegisteredIcon(quint32 id);

TCallbackWindow::TCallbackWindow(QObject *owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("CallbackWindow"));
}

TCallbackWindow *TCallbackWindow::instance()
{
    return theWindow;
}

TCallbackWindow *TCallbackWindow::ensure(QObject *owner)
{
    if (!theWindow)
        theWindow = new TCallbackWindow(owner);
    return theWindow;
}

void TCallbackWindow::notify(quint32 id, quint32 message)
{
    TTrayIcon *icon = findRegisteredIcon(id);
    if (!icon || !icon->Enabled())
        return;
    // The pointer's place now, as the menus and events want it.
    icon->handleMessage(message, QCursor::pos());
}

void TCallbackWindow::SingleClickDone(TTrayIcon *icon)
{
    if (icon)
        icon->SingleClickDone();
}
