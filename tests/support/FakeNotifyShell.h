#pragma once

#include "platform/NotifyShell.h"

#include <QList>
#include <QMap>
#include <QPointer>

// A notification area for tests (installed as notifyShell() while it lives):
// records every add, modify and delete, keeps the icons that are in, and
// delivers clicks to their callbacks on request.
class FakeNotifyShell : public NotifyShellService
{
public:
    enum class Op { Add, Modify, Delete };
    struct Call
    {
        Op op;
        quint32 id;
        QString tip;
        bool hasIcon;
        bool succeeded;
    };
    struct Icon
    {
        QIcon icon;
        QString tip;
        Callback callback;
    };

    FakeNotifyShell();
    ~FakeNotifyShell() override;

    // When false, every add fails, as on a desktop without a tray.
    bool trayAvailable = true;

    QList<Call> calls;
    QMap<quint32, Icon> icons; // the icons now in the area

    // A tray starts: trayAvailable := true, and those waiting for one hear of it.
    void startTray();
    int waitingForTray() const;

    // Delivers one click to the icon's callback; false when the id is not in.
    bool activate(quint32 id, QSystemTrayIcon::ActivationReason reason);

    bool add(quint32 id, const QIcon &icon, const QString &tip, Callback callback) override;
    bool modify(quint32 id, const QIcon &icon, const QString &tip) override;
    bool remove(quint32 id) override;
    void waitForTray(QObject *context, std::function<void()> appeared) override;

private:
    NotifyShellService *previous;
    struct Waiter
    {
        QPointer<QObject> context;
        std::function<void()> appeared;
    };
    QList<Waiter> waiters;
};
