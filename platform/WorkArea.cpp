/*
 * Reports the primary screen's geometry and tells registered listeners when it changes. The first
 * registration made while the application object exists connects the screens' signals to a relay
 * object, and those signals end in notifyWorkAreaChanged(), which calls the listeners. A service
 * given to setWorkArea() replaces the geometry source but shares the same listener list.
 */
#include "platform/WorkArea.h"

#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QScreen>

namespace {

class QtWorkArea final : public WorkAreaService
{
public:
    QRect availableGeometry() const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Without a screen the empty rectangle makes all four edges 0.
        return screen ? screen->availableGeometry() : QRect();
    }
    QSize screenSize() const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().size() : QSize();
    }
};

WorkAreaService *installed = nullptr;

struct WorkAreaListener
{
    QPointer<QObject> context;
    std::function<void()> changed;
};

QList<WorkAreaListener> &listeners()
{
    static QList<WorkAreaListener> list;
    return list;
}

// The screens' signals reach the listeners through one relay, connected to
// whichever screen is the primary one.
void watchScreens()
{
    // Stays false while there is no application object, so a later registration tries again.
    static bool watching = false;
    if (watching || !qGuiApp)
        return;
    watching = true;
    // As a child of the application it dies with it, which also drops its connections.
    static QPointer<QObject> relay = new QObject(qGuiApp);
    auto connectPrimary = [](QScreen *screen) {
        if (!screen || !relay)
            return;
        // Each screen is connected and the primary one is checked when the signal arrives, so a
        // new primary needs no reconnecting.
        QObject::connect(screen, &QScreen::availableGeometryChanged, relay, [screen] {
            if (screen == QGuiApplication::primaryScreen())
                notifyWorkAreaChanged();
        });
        QObject::connect(screen, &QScreen::geometryChanged, relay, [screen] {
            if (screen == QGuiApplication::primaryScreen())
                notifyWorkAreaChanged();
        });
    };
    for (QScreen *screen : QGuiApplication::screens())
        connectPrimary(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, relay, connectPrimary);
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, relay, [] { notifyWorkAreaChanged(); });
}

} // namespace

WorkAreaService &workArea()
{
    static QtWorkArea qtWorkArea;
    return installed ? *installed : qtWorkArea;
}

void setWorkArea(WorkAreaService *service)
{
    installed = service;
}

void onWorkAreaChanged(QObject *context, std::function<void()> changed)
{
    watchScreens();
    listeners().append({context, std::move(changed)});
}

void notifyWorkAreaChanged()
{
    QList<WorkAreaListener> &list = listeners();
    list.removeIf([](const WorkAreaListener &l) { return !l.context; });
    // A listener may add another while it runs: call those known now.
    const QList<WorkAreaListener> now = list;
    for (const WorkAreaListener &l : now) {
        // Checked again because an earlier listener in this round may have destroyed this context.
        if (l.context && l.changed)
            l.changed();
    }
}
