#include "platform/WindowFrame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

QMargins windowFrameMargins(const QWidget *window)
{
    // The platform window's answer is fresh; the widget's own frame strut is
    // updated only when the window moves or is resized.
    if (const QWindow *handle = window ? window->windowHandle() : nullptr)
        return handle->frameMargins();
    return {};
}

void whenFramed(QWidget *window, std::function<void(const QMargins &)> framed, int timeoutMs)
{
    if (!window)
        return;
    const QMargins now = windowFrameMargins(window);
    // Platforms without a window manager (the tests' offscreen one) never frame.
    const QString platform = QGuiApplication::platformName();
    const bool framesNever = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")
                             || window->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (!now.isNull() || framesNever) {
        framed(now);
        return;
    }
    // The window manager tells of its frame by a property, not by an event
    // that reaches the widget: look again at every turn of the event loop,
    // a few milliseconds apart, until it is there.
    auto *timer = new QTimer(window);
    timer->setInterval(10);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QPointer<QWidget> guard(window);
    QObject::connect(timer, &QTimer::timeout, window, [timer, clock, guard, framed, timeoutMs] {
        if (!guard)
            return;
        const QMargins m = windowFrameMargins(guard);
        if (m.isNull() && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        framed(m);
    });
    timer->start();
}

void setOuterGeometry(QWidget *window, const QRect &outer, const QMargins &frame)
{
    if (!frame.isNull()) {
        // A known frame: the client's own geometry, which the window manager
        // takes as it is given.
        window->setGeometry(clientForOuter(outer, frame));
        return;
    }
    // No frame yet: the window manager is asked to put its frame's corner
    // where the window's corner is asked for.
    window->resize(outer.size());
    if (QWindow *handle = window->windowHandle())
        handle->setFramePosition(outer.topLeft());
    else
        window->move(outer.topLeft());
}
