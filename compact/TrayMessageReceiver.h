#pragma once

#include <QObject>

class TrayIcon;

// The one receiver of the notification area's messages in the process: it
// finds the tray icon object by its id and hands the message on. Created by
// the first tray icon object and owned by that object's owner.
class TrayMessageReceiver : public QObject
{
    Q_OBJECT
public:
    explicit TrayMessageReceiver(QObject *owner);

    // The one that exists, or nullptr.
    static TrayMessageReceiver *instance();
    // The existing one, or a new one owned by owner.
    static TrayMessageReceiver *ensure(QObject *owner);

    // A mouse message for the icon with that id; ignored when no tray icon
    // has the id or that icon is disabled.
    void notify(quint32 id, quint32 message);
    // A single-click worker has ended: the clicked icon may raise onClick.
    void singleClickDone(TrayIcon *icon);
};
