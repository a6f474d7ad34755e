/*
 * Keeps tray icons in a hash keyed by id, which adding, changing, removing and click delivery all
 * share. A click is looked up again by id when it arrives, so the entry, not the signal
 * connection, decides whether a callback runs. The application object owns the tray icons, and the
 * hash holds guarded pointers that turn null if an icon is destroyed first.
 */
#include "platform/NotifyShell.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

class QtNotifyShell final : public NotifyShellService
{
public:
    bool add(quint32 id, const QIcon &icon, const QString &tip, Callback callback) override
    {
        // An id stays taken until remove() erases its entry, even if the tray object behind it is
        // already gone.
        if (icons.contains(id) || !QSystemTrayIcon::isSystemTrayAvailable())
            return false;
        // Owned by the application, so that no icon outlives it.
        auto *tray = new QSystemTrayIcon(icon, QCoreApplication::instance());
        tray->setObjectName(QStringLiteral("NotifyIcon%1").arg(id));
        tray->setToolTip(tip);
        icons.insert(id, {tray, std::move(callback)});
        // The tray as context object ends the connection together with the icon.
        QObject::connect(tray, &QSystemTrayIcon::activated, tray,
                         [this, id](QSystemTrayIcon::ActivationReason reason) {
                             const auto it = icons.constFind(id);
                             if (it == icons.constEnd() || !it->callback)
                                 return;
                             // A copy: the handler may remove the icon.
                             const Callback callback = it->callback;
                             callback(id, reason);
                         });
        tray->show();
        return true;
    }

    bool modify(quint32 id, const QIcon &icon, const QString &tip) override
    {
        const auto it = icons.find(id);
        if (it == icons.end() || !it->tray)
            return false;
        it->tray->setIcon(icon);
        it->tray->setToolTip(tip);
        return true;
    }

    bool remove(quint32 id) override
    {
        const auto it = icons.find(id);
        if (it == icons.end())
            return false;
        QSystemTrayIcon *tray = it->tray;
        // Erased before the icon is hidden, so a late click finds no entry and the id is free
        // again at once.
        icons.erase(it);
        if (tray) {
            tray->hide();
            tray->deleteLater(); // may be inside its own activated signal
        }
        return true;
    }

    void waitForTray(QObject *context, std::function<void()> appeared) override
    {
        // Qt tells of no tray that comes later, so its presence is asked
        // for now and then; the check is one query of the X server.
        auto *poll = new QTimer(context);
        poll->setInterval(TrayPollMilliseconds);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, appeared = std::move(appeared)] {
            if (!QSystemTrayIcon::isSystemTrayAvailable())
                return;
            // Stopped first, so that an event loop run inside appeared() cannot trigger a second
            // call. The timer owns the lambda that holds appeared, hence the deferred delete.
            poll->stop();
            poll->deleteLater();
            appeared();
        });
        poll->start();
    }

private:
    static constexpr int TrayPollMilliseconds = 500;

    struct Entry
    {
        QPointer<QSystemTrayIcon> tray;
        Callback callback;
    };
    QHash<quint32, Entry> icons;
};

NotifyShellService *installed = nullptr;

} // namespace

NotifyShellService &notifyShell()
{
    static QtNotifyShell qtShell;
    return installed ? *installed : qtShell;
}

// Only the pointer is stored: the caller keeps ownership and must keep the service alive while it
// is installed.
void setNotifyShell(NotifyShellService *service)
{
    installed = service;
}
