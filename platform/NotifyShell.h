#pragma once

#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>

class QObject;

// Icons in the desktop's notification area (add, modify, delete), each known
// by an id, and the user's clicks on them delivered to a callback as (id,
// Qt's activation reason).
// The program uses notifyShell(); tests install a fake with setNotifyShell().
class NotifyShellService
{
public:
    using Callback = std::function<void(quint32 id, QSystemTrayIcon::ActivationReason reason)>;
    virtual ~NotifyShellService() = default;

    // Puts the icon into the area; false when the desktop has no tray or
    // the id is already there.
    virtual bool add(quint32 id, const QIcon &icon, const QString &tip, Callback callback) = 0;
    // Changes an added icon's picture and tip; false when the id is not there.
    virtual bool modify(quint32 id, const QIcon &icon, const QString &tip) = 0;
    // Takes the icon out of the area; false when the id was not there.
    virtual bool remove(quint32 id) = 0;
    // Calls `appeared` once, when the desktop has a notification area again
    // (a panel with a tray started after the icon was refused), unless
    // `context` has gone by then.
    virtual void waitForTray(QObject *context, std::function<void()> appeared) = 0;
};

// The process-wide service. Passing nullptr restores the Qt implementation.
NotifyShellService &notifyShell();
void setNotifyShell(NotifyShellService *service);
