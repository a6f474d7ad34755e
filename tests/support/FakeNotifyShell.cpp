/*
 * Stands in for the notification area while it lives, keeping icons in a map and recording each
 * add, modify and remove with its result, failures included. Clicks and the start of a tray happen
 * only when a test calls activate() or startTray().
 */
#include "FakeNotifyShell.h"

FakeNotifyShell::FakeNotifyShell()
    : previous(&notifyShell())
{
    setNotifyShell(this);
}

FakeNotifyShell::~FakeNotifyShell()
{
    // Nested fakes must end in reverse order, so that each restores the service it found.
    setNotifyShell(previous == this ? nullptr : previous);
}

bool FakeNotifyShell::activate(quint32 id, QSystemTrayIcon::ActivationReason reason)
{
    const auto it = icons.constFind(id);
    if (it == icons.constEnd())
        return false;
    const Callback callback = it->callback; // the callback may remove the icon
    if (callback)
        callback(id, reason);
    return true;
}

bool FakeNotifyShell::add(quint32 id, const QIcon &icon, const QString &tip, Callback callback)
{
    // A second add of the same id fails and keeps the first icon.
    const bool ok = trayAvailable && !icons.contains(id);
    calls.append({Op::Add, id, tip, !icon.isNull(), ok});
    if (ok)
        icons.insert(id, {icon, tip, std::move(callback)});
    return ok;
}

bool FakeNotifyShell::modify(quint32 id, const QIcon &icon, const QString &tip)
{
    const auto it = icons.find(id);
    const bool ok = it != icons.end();
    calls.append({Op::Modify, id, tip, !icon.isNull(), ok});
    if (ok) {
        it->icon = icon;
        it->tip = tip;
    }
    return ok;
}

bool FakeNotifyShell::remove(quint32 id)
{
    const bool ok = icons.remove(id) > 0;
    calls.append({Op::Delete, id, QString(), false, ok});
    return ok;
}

void FakeNotifyShell::waitForTray(QObject *context, std::function<void()> appeared)
{
    waiters.append({context, std::move(appeared)});
}

int FakeNotifyShell::waitingForTray() const
{
    int n = 0;
    for (const Waiter &w : waiters)
        n += w.context ? 1 : 0;
    return n;
}

void FakeNotifyShell::startTray()
{
    trayAvailable = true;
    // The list is emptied first, so a callback that waits again is kept for the next start.
    const QList<Waiter> now = std::exchange(waiters, {});
    for (const Waiter &w : now) {
        if (w.context && w.appeared)
            w.appeared();
    }
}
