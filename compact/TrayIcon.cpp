#include "compact/TrayIcon.h"

#include "document/CodePage.h"
#include "platform/Application.h"
#include "platform/NotifyShell.h"
#include "platform/PlatformError.h"
#include "platform/PopupMenu.h"

#include <QCursor>
#include <QGuiApplication>
#include <QList>
#include <QPair>
#include <QStyleHints>
#include <QWidget>

namespace {

const QString CannotRegister = QStringLiteral("タスクトレイにアイコンを登録できません。");
constexpr int MaxIcons = 100;
constexpr qsizetype MaxTipBytes = 62;

// Every tray icon object of the process with its id, in the order of creation.
QList<QPair<quint32, TrayIcon *>> &iconRegistry()
{
    static QList<QPair<quint32, TrayIcon *>> registry;
    return registry;
}

TrayIcon *findRegisteredIcon(quint32 id)
{
    for (const auto &entry : iconRegistry()) {
        if (entry.first == id)
            return entry.second;
    }
    return nullptr;
}

} // namespace

TrayIcon::TrayIcon(QObject *owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("TrayIcon"));
    auto &registry = iconRegistry();
    if (registry.isEmpty()) {
        iconNumber = 1;
    } else {
        iconNumber = registry.last().first + 1;
        if (registry.size() >= MaxIcons)
            throw PlatformError(CannotRegister);
    }
    registry.append({iconNumber, this});
    singleClickTimer.setSingleShot(true);
    // A coarse timer may fire a little early, before a second click could
    // have come.
    singleClickTimer.setTimerType(Qt::PreciseTimer);
    connect(&singleClickTimer, &QTimer::timeout, this, &TrayIcon::singleClickDone);
}

TrayIcon::~TrayIcon()
{
    if (registered)
        updateNotifyIcon(Op::Delete);
    // The entry must go with the object, or findRegisteredIcon would hand out a destroyed icon.
    auto &registry = iconRegistry();
    for (qsizetype i = 0; i < registry.size(); ++i) {
        if (registry[i].second == this) {
            registry.removeAt(i);
            break;
        }
    }
}

int TrayIcon::count()
{
    return int(iconRegistry().size());
}

void TrayIcon::updateNotifyIcon(Op op)
{
    NotifyShellService &shell = notifyShell();
    switch (op) {
    case Op::Add: {
        if (!visibleValue)
            return;
        const quint32 id = iconNumber;
        // Looked up by id when the click comes: the icon may be gone by then.
        if (!shell.add(id, iconValue, tipHelpValue, [](quint32 i, QSystemTrayIcon::ActivationReason reason) {
                TrayIcon *icon = findRegisteredIcon(i);
                if (icon && icon->isEnabled())
                    icon->handleActivation(reason, QCursor::pos());
            })) {
            waitForTray();
            throw PlatformError(CannotRegister);
        }
        registered = true;
        break;
    }
    case Op::Modify:
        if (!shell.modify(iconNumber, iconValue, tipHelpValue))
            throw PlatformError(CannotRegister);
        break;
    case Op::Delete:
        shell.remove(iconNumber);
        registered = false;
        break;
    }
}

void TrayIcon::waitForTray()
{
    // One wait at a time, so repeated refusals don't pile up callbacks.
    if (waitingForTray)
        return;
    waitingForTray = true;
    notifyShell().waitForTray(this, [this] {
        // Cleared before the retry, so that another refusal inside updateNotifyIcon can start a
        // new wait.
        waitingForTray = false;
        // The icon is still wanted: it goes into the tray that has come. The
        // refusal was reported when it happened; a tray gone again at once
        // is waited for again, silently.
        if (visibleValue && !registered) {
            try {
                updateNotifyIcon(Op::Add);
            } catch (const PlatformError &) {
            }
        }
    });
}

void TrayIcon::setVisible(bool visible)
{
    // After a refused add visibleValue is already true, so a second setVisible(true) ends here and
    // leaves the retry to waitForTray.
    if (visible == visibleValue)
        return;
    // Without a picture the wish is not remembered: setVisible(true) has to be called again after
    // setIcon.
    visibleValue = visible && !iconValue.isNull();
    if (visibleValue)
        updateNotifyIcon(Op::Add);
    else if (registered)
        updateNotifyIcon(Op::Delete);
}

void TrayIcon::setIcon(const QIcon &icon)
{
    if (icon.isNull()) {
        iconValue = QIcon();
        setVisible(false);
        return;
    }
    iconValue = icon;
    iconChanged();
}

void TrayIcon::iconChanged()
{
    if (registered)
        updateNotifyIcon(Op::Modify);
}

void TrayIcon::setTipHelp(const QString &tip)
{
    // The cut text is what gets compared, so two long tips that differ only after the cut count as
    // equal and cause no Modify. 31 two-byte characters fill the 62 bytes.
    const QString cut = cp932::cutToBytes(tip, MaxTipBytes).toString();
    if (cut == tipHelpValue)
        return;
    tipHelpValue = cut;
    if (registered)
        updateNotifyIcon(Op::Modify);
}

void TrayIcon::setEnabled(bool enabled)
{
    if (enabled == enabledValue)
        return;
    enabledValue = enabled;
    if (!enabled) {
        clickIsPending = false;
        singleClickTimer.stop();
    }
}

void TrayIcon::setAnimateRate(int rate)
{
    animateRateValue = rate >= 100 ? rate : 100;
}

void TrayIcon::setAnimateIcons(QObject *images)
{
    animateIconsValue = images;
}

void TrayIcon::handleActivation(QSystemTrayIcon::ActivationReason reason, QPoint p)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        press(Qt::LeftButton, p);
        release(Qt::LeftButton, p);
        break;
    case QSystemTrayIcon::DoubleClick:
        // The first click of the two came as a Trigger; its pending single
        // click is ended by the release below.
        clickIsPending = true;
        if (onDoubleClick)
            onDoubleClick(this);
        release(Qt::LeftButton, p);
        break;
    case QSystemTrayIcon::Context:
        press(Qt::RightButton, p);
        release(Qt::RightButton, p);
        break;
    case QSystemTrayIcon::MiddleClick:
        press(Qt::MiddleButton, p);
        release(Qt::MiddleButton, p);
        break;
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void TrayIcon::press(Qt::MouseButton button, QPoint p)
{
    PopupMenu *menu = button == Qt::LeftButton ? leftMenu.data() : button == Qt::RightButton ? rightMenu.data() : nullptr;
    if (menu && autoPopupValue)
        popupMenu(menu, p);
    else if (onMouseDown)
        onMouseDown(this, button, p);
}

void TrayIcon::release(Qt::MouseButton button, QPoint p)
{
    if (onMouseUp)
        onMouseUp(this, button, p);
    else if (button == Qt::LeftButton)
        singleClickStep();
}

void TrayIcon::popupMenu(PopupMenu *menu, QPoint at)
{
    // The owner comes forward first, so the menu closes when the user
    // clicks elsewhere.
    if (auto *window = qobject_cast<QWidget *>(parent()); window && window->isVisible()) {
        window->raise();
        window->activateWindow();
    }
    Application::handlePendingEvents();
    if (menu)
        menu->popup(at);
}

void TrayIcon::singleClickStep()
{
    if (!onClick || clickIsPending) {
        // No click handler, or the release that ends a double click.
        clickIsPending = false;
        singleClickTimer.stop();
        return;
    }
    clickIsPending = true;
    singleClickTimer.start(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
}

void TrayIcon::singleClickDone()
{
    if (onClick && clickIsPending)
        onClick(this);
    clickIsPending = false;
}
