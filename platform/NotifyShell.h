#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>

class QObject;

// Mouse messages of a notification-area icon, as the system's tray sends them.
namespace NotifyMessage {
constexpr quint32 MouseMove = 0x200;
constexpr quint32 LButtonDown = 0x201;
constexpr quint32 LButtonUp = 0x202;
constexpr quint32 LButtonDblClk = 0x203;
constexpr quint32 RButtonDown = 0x204;
constexpr quint32 RButtonUp = 0x205;
constexpr quint32 RButtonDblClk = 0x206;
constexpr quint32 MButtonDown = 0x207;
constexpr quint32 MButtonUp = 0x208;
} // namespace NotifyMessage

// Icons in the desktop's notification area (add, modify, delete), each known
// by an id, and their mouse messages delivered to a callback as (id, message).
// The program uses notifyShell(); tests install a fake with setNotifyShell().
class NotifyShellService
{
public:
    using Callback = std::function<void(quint32 id, quint32 message)>;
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

// The messages a Windows tray sends for what Qt reports, in their order:
// Trigger (left press) → LButtonDown, LButtonUp; DoubleClick (the second
// left press) → LButtonDblClk, LButtonUp; Context (right press) →
// RButtonDown, RButtonUp; MiddleClick → MButtonDown, MButtonUp. Qt reports
// no moves, so MouseMove is never delivered; nothing for anything else.
QList<quint32> notifyMessagesFor(QSystemTrayIcon::ActivationReason reason);
