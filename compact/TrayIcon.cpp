#include "compact/TrayIcon.h"

#include "compact/TrayMessageReceiver.h"
#include "compact/SingleClickThread.h"
#include "platform/Application.h"
#include "document/CodePage.h"
#include "platform/NotifyShell.h"
#include "platform/PlatformError.h"
#include "platform/PopupMenu.h"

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

} // namespace

TrayIcon *findRegisteredIcon(quint32 id)
{
    for (const auto &entry : iconRegistry()) {
        if (entry.first == id)
            return entry.second;
    }
    return nullptr;
}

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
    TrayMessageReceiver::ensure(owner);
    notifyRecord.iconId = iconNumber;
}

TrayIcon::~TrayIcon()
{
    if (registered)
        updateNotifyIcon(Op::Delete);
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
    notifyRecord.iconPicture = iconValue;
    notifyRecord.tipText = tipHelpValue;
    notifyRecord.flags = TrayIconRecord::Message | TrayIconRecord::IconFlag
        | (tipHelpValue.isEmpty() ? 0 : TrayIconRecord::Tip);
    NotifyShellService &shell = notifyShell();
    switch (op) {
    case Op::Add: {
        if (!visibleValue)
            return;
        const quint32 id = iconNumber;
        if (!shell.add(id, iconValue, tipHelpValue, [](quint32 i, quint32 message) {
                if (TrayMessageReceiver *w = TrayMessageReceiver::instance())
                    w->notify(i, message);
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
    if (waitingForTray)
        return;
    waitingForTray = true;
    notifyShell().waitForTray(this, [this] {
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
    if (visible == visibleValue)
        return;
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
    if (!enabled)
        clickIsPending = false;
}

void TrayIcon::setAnimateRate(int rate)
{
    animateRateValue = rate >= 100 ? rate : 100;
}

void TrayIcon::setAnimateIcons(QObject *images)
{
    animateIconsValue = images;
}

void TrayIcon::handleMessage(quint32 message, QPoint p)
{
    using namespace NotifyMessage;
    switch (message) {
    case MouseMove:
        if (onMouseMove)
            onMouseMove(this, 0, p.x(), p.y());
        break;
    case LButtonDown:
        if (leftMenu && autoPopupValue)
            popupMenu(leftMenu, p);
        else if (onMouseDown)
            onMouseDown(this, Button::Left, LeftButtonDown, p.x(), p.y());
        break;
    case LButtonUp:
        if (onMouseUp)
            onMouseUp(this, Button::Left, LeftButtonDown, p.x(), p.y());
        else
            singleClickStep();
        break;
    case LButtonDblClk:
        clickIsPending = true;
        if (onDoubleClick)
            onDoubleClick(this);
        break;
    case RButtonDown:
        if (rightMenu && autoPopupValue)
            popupMenu(rightMenu, p);
        else if (onMouseDown)
            onMouseDown(this, Button::Right, RightButtonDown, p.x(), p.y());
        break;
    case RButtonUp:
        if (onMouseUp)
            onMouseUp(this, Button::Right, RightButtonDown, p.x(), p.y());
        break;
    case MButtonDown:
        if (onMouseDown)
            onMouseDown(this, Button::Middle, MiddleButtonDown, p.x(), p.y());
        break;
    case MButtonUp:
        if (onMouseUp)
            onMouseUp(this, Button::Middle, MiddleButtonDown, p.x(), p.y());
        break;
    default:
        break;
    }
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
    if (!onClick) {
        clickIsPending = false;
        return;
    }
    if (clickIsPending) {
        clickIsPending = false;
        return;
    }
    clickIsPending = true;
    auto *worker = new SingleClickThread(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // The clicked icon is kept with its worker, so that several icons never
    // answer for each other.
    QPointer<TrayIcon> clicked(this);
    connect(worker, &QThread::finished, TrayMessageReceiver::instance() ? static_cast<QObject *>(TrayMessageReceiver::instance()) : this,
            [clicked] {
                if (TrayMessageReceiver *w = TrayMessageReceiver::instance())
                    w->singleClickDone(clicked);
                else if (clicked)
                    clicked->singleClickDone();
            });
    worker->start();
}

void TrayIcon::singleClickDone()
{
    if (onClick && clickIsPending)
        onClick(this);
    clickIsPending = false;
}
